// The social registry: reading "data/socials.json", the slots, the pump and the lookups.
#include "Engine/Game/Social/SocialRegistry.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Social/SocialScrambling.h"

#include <rapidjson/error/error.h>

#include <array>
#include <cstring>
#include <memory>

namespace ZYL::Social {

namespace {

// The registry owns every module and API in it: DeleteEverything deletes each module in
// modulesByKind and each API in apis.
struct Registry {
    std::map<std::string, std::vector<ISocialModule*>> modulesByKind;
    std::map<std::string, SocialAPI*> apis;
    // Indexed by the Slot constants; index 3 has no kind and is never filled.
    std::array<ISocialModule*, SocialSlotCount> slotStorage{};
    // Null until the configuration has been read.
    std::array<ISocialModule*, SocialSlotCount>* slots = nullptr;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Slot index to the kind a module's GetKind must match; index 3 is null and UsedSlots leaves it
// out, so no lookup compares against it.
constexpr const char* SlotKinds[SocialSlotCount] = {"Identity", "SocialOverlays", "Achievements", nullptr,
                                                    "Analytics", "Cloud"};
constexpr int UsedSlots[] = {SlotIdentity, SlotSocialOverlays, SlotAchievements, SlotAnalytics, SlotCloud};

// How much of the stored file a parse-error report quotes.
constexpr size_t ExcerptLength = 32;

// The file as the parser sees it: each stored byte combined with the key byte of its position.
class DescramblingStream {
public:
    using Ch = char;

    // Holds the key by reference; LoadSocialConfig keeps its copy alive for the whole parse.
    DescramblingStream(const char* bytes, size_t size, const SocialsKey& key) : bytes(bytes), size(size), key(key) {}

    Ch Peek() const {
        // Each byte is XORed with the key byte at keyIndex; past the end it yields '\0', which the
        // parser takes as the end of input.
        return position < size ? static_cast<Ch>(static_cast<uint8_t>(bytes[position]) ^ key[keyIndex]) : '\0';
    }
    Ch Take() {
        const Ch c = Peek();
        if (position < size) {
            ++position;
            // The key wraps around, so keyIndex always equals position modulo SocialsKeySize: the
            // byte at position SocialsKeySize uses key[0] again.
            keyIndex = (keyIndex + 1) % SocialsKeySize;
        }
        return c;
    }
    // One stored byte per parsed char, so the parser's error offset is also an offset into the
    // stored bytes, which StoredExcerpt relies on.
    size_t Tell() const { return position; }
    // Reading only.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

private:
    const char* bytes;
    size_t size;
    const SocialsKey& key;
    size_t position = 0;
    size_t keyIndex = 0;
};

// The stored bytes from the offset on, at most ExcerptLength of them, with anything but printable
// ASCII written as \xHH so that the log stays text.
std::string StoredExcerpt(const char* bytes, size_t size, size_t offset) {
    std::string excerpt;
    for (size_t i = offset; i < size && i < offset + ExcerptLength; ++i) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        // The backslash is escaped too, so \x in the excerpt always starts an escape: byte 0x0A
        // gives \x0A and a stored backslash gives \x5C; an offset at or past size gives an empty
        // excerpt.
        if (c >= 0x20 && c < 0x7F && c != '\\')
            excerpt += static_cast<char>(c);
        else
            excerpt += FormatPrintf("\\x%02X", static_cast<unsigned>(c));
    }
    return excerpt;
}

// The default module for a used slot; index 3 and slots out of range give null.
std::unique_ptr<ISocialModule> MakeDefaultModule(int slot) {
    switch (slot) {
    case SlotIdentity:
        return std::make_unique<DummyIdentityModule>();
    case SlotSocialOverlays:
        return std::make_unique<DummySocialOverlaysModule>();
    case SlotAchievements:
        return std::make_unique<DummyAchievementsModule>();
    case SlotAnalytics:
        return std::make_unique<DummyAnalyticsModule>();
    case SlotCloud:
        return std::make_unique<DummyCloudModule>();
    default:
        return nullptr;
    }
}

// A configuration key's slot, or -1 for any key that is not exactly one of the five used kinds.
int SlotOfKind(const std::string& kind) {
    for (int slot : UsedSlots)
        if (kind == SlotKinds[slot]) return slot;
    return -1;
}

// Modules go before APIs and the slot table ends empty; callers null `slots` first so no lookup
// sees the deleted modules.
void DeleteEverything(Registry& registry) {
    for (auto& [kind, modules] : registry.modulesByKind)
        for (ISocialModule* module : modules)
            delete module;
    registry.modulesByKind.clear();
    for (auto& [name, api] : registry.apis)
        delete api;
    registry.apis.clear();
    registry.slotStorage.fill(nullptr);
}

// Creates the API from its registered factory, configures it, stores it under its name, then asks
// it for one module per member of "Modules".
void ReadAPI(Registry& registry, const std::string& name, const rapidjson::Value& configuration) {
    auto found = SocialAPIRegistry().find(name);
    if (found == SocialAPIRegistry().end()) {
        LogWarning("Could not find social API `%s`", name.c_str());
        return;
    }
    // A factory without Create counts as one that failed.
    SocialAPI* api = found->second.Create ? found->second.Create() : nullptr;
    if (!api) {
        LogWarning("Could not create social API `%s`", name.c_str());
        return;
    }
    // Configure receives the value even when it is not an object; only the module step below needs
    // an object.
    if (found->second.Configure) found->second.Configure(api, configuration);
    // A name listed twice replaces the earlier API, which must not be left behind.
    SocialAPI*& stored = registry.apis[name];
    delete stored;
    stored = api;
    NoOp("\t-%s", name.c_str());
    if (!configuration.IsObject()) return;
    const auto modules = configuration.FindMember("Modules");
    if (modules == configuration.MemberEnd() || !modules->value.IsObject()) return;
    for (const auto& member : modules->value.GetObject()) {
        const std::string kind(member.name.GetString(), member.name.GetStringLength());
        ISocialModule* module = api->CreateModule(member.value, kind.c_str());
        if (!module) {
            LogWarning("Could not create social module `%s`", kind.c_str());
            continue;
        }
        // An owner the API already set is kept; otherwise the reading API becomes the owner, which
        // IsModuleAvailable and GetAPIName depend on.
        if (!module->GetOwner()) module->SetOwner(api);
        // Every created module is filed and owned by the registry, whether or not it takes a slot.
        registry.modulesByKind[kind].push_back(module);
        NoOp("\t  %s", kind.c_str());
        if (!module->IsDefault()) continue;
        const int slot = SlotOfKind(kind);
        // A module goes into a slot only when it is of the slot's interface.
        if (slot >= 0 && std::strcmp(module->GetKind(), SlotKinds[slot]) == 0)
            registry.slotStorage[slot] = module;
        else
            LogWarning("This social module (%s) is not currently handled by the game (Reports API %s)", kind.c_str(),
                       module->GetAPIName());
    }
}

} // namespace

// Factories keyed by API name, in a function-local static so they can be registered before
// LoadSocialConfig runs.
std::map<std::string, SocialAPIFactory>& SocialAPIRegistry() {
    static std::map<std::string, SocialAPIFactory> registry;
    return registry;
}

const char* SocialSlotKind(int slot) {
    // Null for index 3 and for anything outside 0 to SocialSlotCount - 1.
    return slot >= 0 && slot < SocialSlotCount ? SlotKinds[slot] : nullptr;
}

ISocialModule* GetSocialModule(int slot) {
    const auto* slots = TheRegistry().slots;
    // Null while no configuration is loaded, so callers must cope with null between loads.
    return slots && slot >= 0 && slot < SocialSlotCount ? (*slots)[slot] : nullptr;
}

IIdentityModule* GetIdentityModule() {
    return dynamic_cast<IIdentityModule*>(GetSocialModule(SlotIdentity));
}
ISocialOverlaysModule* GetSocialOverlaysModule() {
    return dynamic_cast<ISocialOverlaysModule*>(GetSocialModule(SlotSocialOverlays));
}
IAchievementsModule* GetAchievementsModule() {
    return dynamic_cast<IAchievementsModule*>(GetSocialModule(SlotAchievements));
}
IAnalyticsModule* GetAnalyticsModule() {
    return dynamic_cast<IAnalyticsModule*>(GetSocialModule(SlotAnalytics));
}
ICloudModule* GetCloudModule() {
    return dynamic_cast<ICloudModule*>(GetSocialModule(SlotCloud));
}

// A rapidjson parse error code as its enumerator's name for the log; codes whose entry is null and
// codes past the table give "<<unknown>>".
const char* ParseErrorName(int code) {
    static const char* const names[] = {
        nullptr,
        "kParseErrorDocumentEmpty",
        "kParseErrorDocumentRootNotSingular",
        "kParseErrorValueInvalid",
        "kParseErrorObjectMissName",
        "kParseErrorObjectMissColon",
        "kParseErrorObjectMissCommaOrCurlyBracket",
        "kParseErrorArrayMissCommaOrSquareBracket",
        "kParseErrorStringUnicodeEscapeInvalidHex",
        "kParseErrorStringUnicodeSurrogateInvalid",
        "kParseErrorStringEscapeInvalid",
        "kParseErrorStringMissQuotationMark",
        nullptr,
        "kParseErrorNumberTooBig",
        "kParseErrorNumberMissFraction",
        "kParseErrorNumberMissExponent",
        "kParseErrorTermination",
        "kParseErrorUnspecificSyntaxError",
    };
    const char* name = code >= 0 && code < static_cast<int>(std::size(names)) ? names[code] : nullptr;
    return name ? name : "<<unknown>>";
}

// Rebuilds the registry from the stored bytes: nothing from an earlier load survives, and
// afterwards every used slot holds a module even when parsing failed.
void LoadSocialConfig(const char* bytes, size_t size) {
    Registry& registry = TheRegistry();
    // Unpublished before the deletion so GetSocialModule answers null rather than a deleted module
    // while loading.
    registry.slots = nullptr;
    DeleteEverything(registry);
    for (const auto& [name, factory] : SocialAPIRegistry())
        NoOp("\t%s", name.c_str());

    const SocialsKey key = CurrentSocialsKey();
    // Null bytes are read as empty input, which fails as an empty document and leaves every slot
    // to its default.
    DescramblingStream stream(bytes ? bytes : "", bytes ? size : 0, key);
    rapidjson::Document document;
    // Iterative: nesting depth in the file cannot exhaust the stack.
    document.ParseStream<rapidjson::kParseIterativeFlag>(stream);
    if (document.HasParseError()) {
        const size_t offset = document.GetErrorOffset();
        // The excerpt quotes the stored bytes as they are, not as parsed, from the error offset
        // on.
        LogError("Error parsing json file. Error %s at %llu starting `%s`",
                 ParseErrorName(static_cast<int>(document.GetParseError())), static_cast<unsigned long long>(offset),
                 StoredExcerpt(bytes, bytes ? size : 0, offset).c_str());
    } else if (!document.IsObject()) {
        // A valid document that is an array, string or number reads no API; the slots still get
        // modules below.
        LogWarning("The social configuration is not a JSON object; no social API is configured");
    } else {
        for (const auto& member : document.GetObject())
            ReadAPI(registry, std::string(member.name.GetString(), member.name.GetStringLength()), member.value);
    }

    // First fallback for a slot no default module claimed: the first module filed under its kind
    // whose GetKind matches; with two non-default "Cloud" modules, the first one read fills the
    // Cloud slot.
    for (int slot : UsedSlots) {
        if (registry.slotStorage[slot]) continue;
        for (ISocialModule* module : registry.modulesByKind[SlotKinds[slot]]) {
            // A module filed under a kind it does not report is skipped, so a slot only ever holds
            // a module whose GetKind matches.
            if (std::strcmp(module->GetKind(), SlotKinds[slot]) != 0) continue;
            registry.slotStorage[slot] = module;
            break;
        }
    }
    for (int slot : UsedSlots) {
        if (registry.slotStorage[slot]) continue;
        // Second fallback: a default module made here and filed like the others so
        // DeleteEverything frees it; it has no owner and reports API "Dummy".
        ISocialModule* module = MakeDefaultModule(slot).release();
        registry.modulesByKind[SlotKinds[slot]].push_back(module);
        registry.slotStorage[slot] = module;
    }
    // Published last so lookups only ever see a complete slot table.
    registry.slots = &registry.slotStorage;
}

// Only APIs flagged ConnectAtStart, and with no callback, so their outcome reaches no script.
void ConnectSocialAPIsAtStart() {
    for (auto& [name, api] : TheRegistry().apis)
        if (api->ConnectAtStart) api->Connect(nullptr);
}

void ShutdownSocials() {
    Registry& registry = TheRegistry();
    // Every API is told to disconnect, connected or not, before anything is deleted.
    for (auto& [name, api] : registry.apis)
        api->Disconnect();
    registry.slots = nullptr;
    DeleteEverything(registry);
}

// Updates every API once, in name order, and returns the sum of what their Update calls return.
int UpdateSocialAPIs() {
    int sum = 0;
    for (auto& [name, api] : TheRegistry().apis)
        sum += api->Update();
    return sum;
}

void HandleSocialEngineEvent(AppEvent event) {
    for (auto& [name, api] : TheRegistry().apis)
        api->HandleEngineEvent(event);
}

SocialAPI* FindSocialAPI(const char* name) {
    if (!name) return nullptr;
    auto& apis = TheRegistry().apis;
    auto found = apis.find(name);
    return found != apis.end() ? found->second : nullptr;
}

// A reference to the stored list, or to a static empty list for a null or unknown kind.
const std::vector<ISocialModule*>& GetModulesOfKind(const char* kind) {
    static const std::vector<ISocialModule*> none;
    if (!kind) return none;
    auto& modules = TheRegistry().modulesByKind;
    auto found = modules.find(kind);
    return found != modules.end() ? found->second : none;
}

std::vector<ISocialModule*> GetAllSocialModules() {
    std::vector<ISocialModule*> all;
    for (const auto& [kind, modules] : TheRegistry().modulesByKind)
        all.insert(all.end(), modules.begin(), modules.end());
    return all;
}

// The first module of the kind whose API name equals api exactly; a null api is compared as "",
// and "Dummy" matches the default modules.
ISocialModule* FindModuleOfAPI(const char* api, const char* kind) {
    for (ISocialModule* module : GetModulesOfKind(kind))
        if (std::strcmp(module->GetAPIName(), api ? api : "") == 0) return module;
    return nullptr;
}

// With a name this is FindModuleOfAPI; without, the first module flagged default, else the first
// of the kind, else null.
ISocialModule* FindSocialModule(const char* kind, const char* api) {
    if (api && *api) return FindModuleOfAPI(api, kind);
    const std::vector<ISocialModule*>& modules = GetModulesOfKind(kind);
    for (ISocialModule* module : modules)
        if (module->IsDefault()) return module;
    return modules.empty() ? nullptr : modules.front();
}

void ClearGlobalCallbacks() {
    for (ISocialModule* module : GetAllSocialModules())
        module->SetGlobalCallback(nullptr);
}

// An unknown API gives false; an already connected one gives true with no new connection attempt
// and no callback.
bool StartConnectingAPI(const char* name, Scriptable* callback) {
    SocialAPI* api = FindSocialAPI(name);
    if (!api) return false;
    if (api->IsConnected()) return true;
    // The proxy goes to Connect, which reports the outcome to it; it is null when there is no
    // target or no free pool slot.
    ScriptCallback proxy(callback);
    api->Connect(proxy.Get());
    return true;
}

// True for any loaded API, whether or not it was connected.
bool DisconnectAPI(const char* name) {
    SocialAPI* api = FindSocialAPI(name);
    if (!api) return false;
    if (api->IsConnected()) api->Disconnect();
    return true;
}

bool IsAPIConnected(const char* name) {
    SocialAPI* api = FindSocialAPI(name);
    return api && api->IsConnected();
}

bool IsAPILoaded(const char* name) {
    return FindSocialAPI(name) != nullptr;
}

} // namespace ZYL::Social
