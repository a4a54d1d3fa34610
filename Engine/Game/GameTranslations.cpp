// The Game's language and text services: choosing and loading the translation, looking keys up,
// formatted translations for scripts, drawing and measuring text with fonts, web addresses and
// the pictures folder.
#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/ConfigScript.h"
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Core/SystemInfo.h"
#include "Engine/Foundation/Core/TextConversion.h"
#include "Engine/Foundation/Resources/ResourceFont.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/GameTranslationScript.h"
#include "Engine/Game/Social/SocialRegistry.h"
#include "Engine/Scene/Drawables/TextFormat.h"
#include "Platform/System/Process.h"

extern "C" {
#include <lua5.2/lua.h>
}

#include <cstring>

namespace ZYL {

namespace {

// Text shown for a key with no record, both from GetTranslation and for a format argument whose
// key has no text.
const char16_t* const NoText = u"#NOTEXT#";
const char* const EmptiedLabelKey = "#";

// A font resource loaded at once; null without a resource manager.
ResourcePtr<Resource::Font> ReadyFont(ResourceManager* resources, const char* name) {
    // A null font name is looked up as the empty name.
    if (!resources) return {};
    ResourcePtr<Resource::Font> font = resources->GetFont(String(name ? name : ""));
    if (font) font->Request(Resource::LevelSynchronous);
    return font;
}

// The identity module's languages in order ("fr-CA"). Before the social configuration is read the
// slot is empty; the system's list is then what the default module would answer.
std::vector<std::string> UserLanguages() {
    Social::IIdentityModule* identity = Social::GetIdentityModule();
    return identity ? identity->GetUserLanguages() : GetPreferredUILanguages();
}

// A language names a file in "Translations/"; it comes from the environment and the identity
// module, so it may not lead anywhere else.
const char* WhyLanguageIsRefused(const std::string& language) {
    // The check runs on the file name (language plus ".csv"). A non-null result is the reason,
    // which LoadTranslation puts into its warning.
    return FS::WhyNameLeavesFolder(language + ".csv");
}

bool TranslationFileExists(ResourceManager* resources, const std::string& language) {
    // A refused language counts as having no file without asking the file system.
    return !WhyLanguageIsRefused(language) &&
           FS::FileExists(resources->ResolvePath(String("translations/" + language + ".csv")));
}

void DrawLine(Resource::Font& font, const WideString& text, Point position, Color tint, float scale,
              int32_t blend) {
    // Push and pop keep the scale and translation confined to this one line of text. The font
    // itself draws at scale 1.0.
    PushMatrix();
    MultMatrix(Matrix3::Scale(scale, scale).Multiply(Matrix3::Translation(position.x, position.y)));
    font.DrawText(text.c_str(), text.c_str() + text.size(), 1.0f, RenderColor{tint.r, tint.g, tint.b, tint.a},
                  static_cast<uint32_t>(blend));
    PopMatrix();
}

} // namespace

// --- Language -------------------------------------------------------------------------------------

void Game::SelectLanguage() {
    // Starts from cvDefaultLanguage. Unless cvNoSystemLanguage is set, it takes the first
    // preferred language that has a file, trying the exact code before its base. The default is
    // loaded without checking that its file exists.
    std::string language = cvDefaultLanguage.Get();
    if (!cvNoSystemLanguage.Get()) {
        const std::vector<std::string> preferred = UserLanguages();
        for (const std::string& code : preferred) {
            if (code.empty()) continue;
            if (TranslationFileExists(Resources, code)) {
                language = code;
                break;
            }
            // For example, "fr-CA" with no fr-CA.csv but an fr.csv gives "fr". For "de", find
            // returns npos, the base equals the code, and the same file is not tested twice.
            const std::string base = code.substr(0, code.find('-'));
            if (base != code && TranslationFileExists(Resources, base)) {
                language = base;
                break;
            }
        }
    }
    LoadTranslation(language);
}

void Game::LoadTranslation(const std::string& language) {
    // A refused language leaves CurrentLanguage and CurrentTranslation unchanged.
    if (const char* why = WhyLanguageIsRefused(language)) {
        LogWarning("Language `%s` %s and was refused", language.c_str(), why);
        return;
    }
    CurrentLanguage = language;
    CurrentTranslation = Resources->GetTranslation("Translations/" + language + ".csv");
    // When GetTranslation finds nothing, CurrentTranslation is null, and every key lookup then
    // returns null without a log.
    if (CurrentTranslation) CurrentTranslation->Request(Resource::LevelSynchronous);
}

// --- Keys -----------------------------------------------------------------------------------------

const TranslationRow* Game::FindTranslationRecord(const char* key) const {
    if (!key) {
        LogError("Translation key must not be null!");
        return nullptr;
    }
    // Keys take the form "[group]rest". For example, "[menu]start" looks up "start" in group
    // "menu". A key without a leading '[' or a closing ']' is logged as malformed.
    const char* close = key[0] == '[' ? std::strchr(key, ']') : nullptr;
    if (!close) {
        LogError("Translation key ('%s') must start with a [group]", key);
        return nullptr;
    }
    if (!CurrentTranslation) return nullptr;
    const String group(key + 1, close);
    return CurrentTranslation->Find(group.c_str(), close + 1);
}

// There are four outcomes. A null, empty or "#" key gives empty text. A key without a record gives
// NoText. A record without text gives nullopt. Otherwise the record's text is returned.
std::optional<WideString> Game::GetTranslation(const char* key) const {
    // "#" is the key of a label whose key was emptied: no text, and no key to complain about.
    if (!key || !*key || std::strcmp(key, EmptiedLabelKey) == 0) return WideString();
    const TranslationRow* record = FindTranslationRecord(key);
    if (!record) return WideString(NoText);
    if (!record->Text()) return std::nullopt;
    return WideString(record->Text());
}

bool Game::HasTranslationRecord(const char* key) const {
    // Also false, with an error logged, for a null or malformed key.
    return FindTranslationRecord(key) != nullptr;
}

String Game::GetTranslationUTF8Text(const char* key) const {
    const TranslationRow* record = FindTranslationRecord(key);
    // No record and no text both give the empty string; only a malformed key is logged.
    return record && record->Text() ? Utf16ToUtf8(record->Text()) : String();
}

String Game::GetTranslationMetadata(const char* key) const {
    const TranslationRow* record = FindTranslationRecord(key);
    if (!record) {
        LogWarning("No translation for `%s`", key ? key : "");
        return {};
    }
    // A record without metadata gives the empty string without a warning.
    return record->Metadata() ? Utf16ToUtf8(record->Metadata()) : String();
}

// --- Formatted translations -----------------------------------------------------------------------

String Game::FormatTranslation(const char* key, const std::vector<TranslationArgument>& values) {
    if (!key) {
        LogError("Could not create format string, first argument must be translation key");
        return {};
    }
    // An empty key gives the empty string without any log.
    if (!*key) return {};
    const std::optional<WideString> text = GetTranslation(key);
    // Only a record without text fails here. A key with no record formats the NoText string
    // itself.
    if (!text) {
        LogWarning("No translation for key `%s`", key);
        return {};
    }
    // Items count from the first value after the key, which scripts pass third.
    auto append = [&](int32_t item, std::string_view modifier, WideString& out) {
        // Item is a zero-based index into values. An index out of range is logged as item + 1 and
        // adds nothing to the output.
        if (item < 0 || static_cast<size_t>(item) >= values.size()) {
            LogWarning("There is no %ith argument provided", item + 1);
            return;
        }
        const TranslationArgument& value = values[static_cast<size_t>(item)];
        // Only the modifier's first character selects the behaviour.
        const char kind = modifier.empty() ? '\0' : modifier[0];
        switch (value.Type) {
        case TranslationArgument::Kind::Number:
            // "i" takes the value as an integer argument of a script function would arrive:
            // rounded to the nearest, ties to even, 32 bits (labels truncate instead).
            AppendFormattedNumber(kind == 'i' ? static_cast<double>(RoundScriptNumber(value.Number)) : value.Number,
                                  modifier, item + 3, out);
            return;
        case TranslationArgument::Kind::String:
            // With no modifier or "t", the string is taken as a key and its translation is
            // inserted. "s" inserts the string as is, "p" inserts the text of the game property it
            // names, and any other modifier inserts nothing.
            if (kind == '\0' || kind == 't') {
                const std::optional<WideString> translated = GetTranslation(value.Text.c_str());
                if (translated) {
                    out += *translated;
                } else {
                    LogWarning("No translation for key `%s`", value.Text.c_str());
                    out += NoText;
                }
            } else if (kind == 's') {
                out += Utf8ToUtf16(value.Text);
            } else if (kind == 'p') {
                out += Utf8ToUtf16(GetProperty(value.Text.c_str()).ToString());
            }
            return;
        case TranslationArgument::Kind::Other:
            LogWarning("%ith argument to format string should be either a string or a number", item + 1);
            return;
        }
    };
    WideString result;
    // A failed expansion drops the whole result, not just the bad item.
    if (!ExpandFormatItems(*text, append, result)) return {};
    return Utf16ToUtf8(result);
}

int LuaGetTranslationFormatted(lua_State* state) {
    // Position 1 is not read and no count is tested: the values are whatever follows the key.
    const int count = lua_gettop(state);
    std::vector<TranslationArgument> values;
    // Every position from 3 to the top becomes one argument, including unsupported types left
    // default-constructed, so item numbers keep matching stack positions.
    for (int index = 3; index <= count; ++index) {
        TranslationArgument value;
        switch (lua_type(state, index)) {
        case LUA_TNUMBER:
            value.Type = TranslationArgument::Kind::Number;
            value.Number = lua_tonumber(state, index);
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(state, index, &length);
            value.Type = TranslationArgument::Kind::String;
            // Copying with the length keeps any zero bytes inside the Lua string.
            value.Text.assign(text, length);
            break;
        }
        default: break;
        }
        values.push_back(std::move(value));
    }
    String result;
    // An absent or nil key is a script error. Without a running Game, nothing is formatted. Either
    // way, one empty string is pushed.
    if (lua_isnoneornil(state, 2)) {
        LogScriptError(state, "Could not create format string, first argument must be translation key");
    } else if (TheGame) {
        // A number key is converted to text by lua_tostring. A key of another type gives null here
        // and then the empty key, which formats to nothing.
        const char* key = lua_tostring(state, 2);
        result = TheGame->FormatTranslation(key ? key : "", values);
    }
    lua_pushlstring(state, result.data(), result.size());
    return 1;
}

// --- Fonts ----------------------------------------------------------------------------------------

float Game::GetTranslationWidth(const char* key, const char* font) {
    ResourcePtr<Resource::Font> resource = ReadyFont(Resources, font);
    const TranslationRow* record = FindTranslationRecord(key);
    // A key without a record has no width.
    if (!resource || !record || !record->Text()) return 0.0f;
    const char16_t* text = record->Text();
    return resource->GetTextWidth(text, text + std::char_traits<char16_t>::length(text));
}

void Game::DrawText(const char* font, const char* key, Point position, Color tint, float scale, int32_t blend) {
    ResourcePtr<Resource::Font> resource = ReadyFont(Resources, font);
    if (!resource) return;
    // A key without a record draws "#NOTEXT#"; a record without text draws nothing.
    const WideString text = GetTranslation(key).value_or(WideString());
    DrawLine(*resource, text, position, tint, scale, blend);
}

void Game::DrawTextDirect(const char* font, const char* text, Point position, Color tint, float scale,
                          int32_t blend, int32_t alignment) {
    ResourcePtr<Resource::Font> resource = ReadyFont(Resources, font);
    if (!resource) return;
    const WideString wide = Utf8ToUtf16(text ? text : "");
    const float width = resource->GetTextWidth(wide.c_str(), wide.c_str() + wide.size());
    // Alignment 2 is right-aligned, 1 is centred and any other value is left-aligned. For example,
    // a width of 100 with alignment 1 moves x left by 50. The width is measured at font scale 1.
    if (alignment == 2) position.x -= width;
    if (alignment == 1) position.x -= width * 0.5f;
    DrawLine(*resource, wide, position, tint, scale, blend);
}

float Game::GetFontHeight(const char* font) {
    ResourcePtr<Resource::Font> resource = ReadyFont(Resources, font);
    return resource ? resource->GetLineHeight() : 0.0f;
}

bool Game::IsValidTextForFont(const char* font, const char* text) {
    ResourcePtr<Resource::Font> resource = ReadyFont(Resources, font);
    if (!resource) return false;
    const auto& glyphs = resource->GetMetrics().glyphs;
    // Each UTF-16 unit is checked on its own, so a surrogate pair needs both halves in the glyph
    // table. Empty text passes whenever the font exists.
    for (const char16_t unit : Utf8ToUtf16(text ? text : ""))
        if (!glyphs.contains(static_cast<uint16_t>(unit))) return false;
    return true;
}

// --- Outside the game -----------------------------------------------------------------------------

bool Game::OpenWebsite(const char* address) {
    // Never a shell: the opener gets the address as its one argument, web addresses only.
    if (OpenWebAddress(address ? address : "")) return true;
    LogWarning("Refused to open the address `%s`", address ? address : "");
    return false;
}

bool Game::CopyToMyPictures(const char* source, const char* fileName, bool overwrite) {
    const std::string_view name = fileName ? fileName : "";
    // The name stays inside the pictures folder.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        LogWarning("Refused to copy to the pictures folder under the name `%s`", String(name).c_str());
        return false;
    }
    // The game name is passed with its whitespace removed.
    return FS::CopyFileToMyPictures(source ? source : "", String(name), RemoveWhitespace(cvGameName.Get()), overwrite);
}

} // namespace ZYL
