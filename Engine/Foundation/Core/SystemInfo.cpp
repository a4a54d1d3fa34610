// Memory figures, preferred languages, the system and hardware reports, touch snapshots, locks.
#include "Engine/Foundation/Core/SystemInfo.h"

#include "Engine/Foundation/Core/Log.h"

#include <algorithm>

namespace ZYL {

namespace {

bool IsCLocale(std::string_view locale) {
    // Only the part before the first "_", ".", "@" or "-" counts: "C.UTF-8" and "" both count as
    // the C locale.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@-"));
    return language.empty() || language == "C" || language == "POSIX";
}

// "en_US.UTF-8@euro" gives "en-US".
std::string FullLanguageName(std::string_view locale) {
    // Cuts the encoding and modifier, then turns "_" into "-".
    std::string name(locale.substr(0, locale.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

// The locale that chooses message languages, as the C library picks it.
std::string_view MessagesLocale(const Platform::LocaleSettings& settings) {
    // An empty setting counts as unset; LC_ALL beats LC_MESSAGES, which beats LANG.
    if (!settings.lcAll.empty()) return settings.lcAll;
    if (!settings.lcMessages.empty()) return settings.lcMessages;
    return settings.lang;
}

} // namespace

uint64_t QueryMemoryStatusI(int which) {
    switch (which) {
    case 1:
        // Each case queries the figures afresh and returns one field.
        return Platform::QueryMemoryFigures().totalPhysical;
    case 2:
        return Platform::QueryMemoryFigures().availablePhysical;
    case 3:
        return Platform::QueryMemoryFigures().committed;
    case 4:
        return Platform::QueryMemoryFigures().commitLimit;
    case 5:
        return Platform::QueryProcessPrivateBytes();
    case 6:
        LogError("Not implemented");
        return 0;
    default:
        LogWarning("Incorrect param %i for QueryMemoryStatusI (requested float)", which);
        return 0;
    }
}

std::string LocaleLanguageName(std::string_view locale) {
    if (IsCLocale(locale)) return "en";
    // The language part, capped at 9 characters; without a separator, find gives npos and the cap
    // applies: "en_US.UTF-8" gives "en".
    return std::string(locale.substr(0, std::min<size_t>(locale.find_first_of("_.@-"), 9)));
}

std::vector<std::string> GetPreferredUILanguages(const Platform::LocaleSettings& settings) {
    std::vector<std::string> preferred;
    const std::string_view messages = MessagesLocale(settings);
    // As in the C library, LANGUAGE only counts when messages are not in the C locale.
    if (!IsCLocale(messages)) {
        std::string_view list = settings.language;
        while (!list.empty()) {
            // LANGUAGE is colon-separated, and C-locale or empty entries are skipped: "fr_FR:C:de"
            // gives "fr-FR" and "de".
            const std::string_view entry = list.substr(0, list.find(':'));
            if (!IsCLocale(entry)) preferred.push_back(FullLanguageName(entry));
            // The min stops the last entry, which has no colon after it, from running past the
            // end.
            list.remove_prefix(std::min(list.size(), entry.size() + 1));
        }
        if (preferred.empty()) preferred.push_back(FullLanguageName(messages));
    }
    std::vector<std::string> languages;
    // The result is never empty; it starts with the short name of the first preference, or "en"
    // when there is none: ["fr", "fr-FR", "de"].
    languages.push_back(LocaleLanguageName(preferred.empty() ? "C" : preferred.front()));
    languages.insert(languages.end(), preferred.begin(), preferred.end());
    return languages;
}

std::vector<std::string> GetPreferredUILanguages() {
    return GetPreferredUILanguages(Platform::QueryLocaleSettings());
}

void LogSystemInfo(const std::optional<Platform::KernelVersion>& version) {
    LogMessage("System information: ");
    // The pointer width of this build, not of the system.
    LogMessage("\tSystem bits: %i", int(sizeof(void*) * 8));
    if (!version) {
        LogMessage("\tCan't get system version information.");
        return;
    }
    // The patch number is printed as the build.
    LogMessage("\tSystem version: %i.%i %s (build %i)", version->major, version->minor,
               version->description.c_str(), version->patch);
}

void LogSystemInfo() {
    LogSystemInfo(Platform::QueryKernelVersion());
}

void LogHardwareInfo(const Platform::CpuName& cpu, int systemMegabytes) {
    LogMessage("Hardware information: ");
    // There is no default, so a status not listed logs no CPU line.
    switch (cpu.status) {
    case Platform::CpuNameStatus::Found:
        LogMessage("\tCPU: %s", cpu.name.c_str());
        break;
    case Platform::CpuNameStatus::NoSource:
        LogMessage("\tCan't read cpu name.");
        break;
    case Platform::CpuNameStatus::NoName:
        LogMessage("\tCan't Read cpu name");
        break;
    }
    LogMessage("\tTotal system memory: %i MB", systemMegabytes);
}

void LogHardwareInfo() {
    LogHardwareInfo(Platform::QueryCpuName(), SDL_GetSystemRAM());
}

void GetTouchFingers(const TouchSource& source, std::vector<TouchFinger>& fingers) {
    // Only the first touch device is read; with none, `fingers` is left as it was.
    if (source.numDevices() < 1) return;
    const SDL_TouchID device = source.device(0);
    if (device == 0) return;
    // A negative count from the source gives an empty list.
    fingers.resize(size_t(std::max(0, source.numFingers(device))));
    for (size_t i = 0; i < fingers.size(); ++i) {
        const SDL_Finger* finger = source.finger(device, int(i));
        if (!finger) {
            // The other fields keep whatever the vector held before.
            fingers[i].id = -1;
            continue;
        }
        // Only the low 32 bits of the SDL finger id are kept, read as signed.
        fingers[i].id = int32_t(uint32_t(uint64_t(finger->id)));
        fingers[i].x = finger->x;
        fingers[i].y = finger->y;
        fingers[i].pressure = finger->pressure;
    }
}

void GetTouchFingers(std::vector<TouchFinger>& fingers) {
    GetTouchFingers(TouchSource{}, fingers);
}

Lock* CreateLock() {
    // The caller owns the lock and must release it with DeleteLock.
    return new Lock();
}

void DeleteLock(Lock* lock) {
    delete lock;
}

} // namespace ZYL
