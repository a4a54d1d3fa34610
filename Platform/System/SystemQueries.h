// What the machine tells about itself: memory figures, kernel version, CPU name, locale settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZYL::Platform {

// The whole of a small text file such as those under /proc; nullopt when it cannot be read.
std::optional<std::string> ReadSmallTextFile(const char* path, size_t maxBytes = 1 << 20);

// Bytes of a "Name:   1234 kB" line of /proc/meminfo or /proc/self/status.
std::optional<uint64_t> FindKilobyteField(std::string_view text, std::string_view name);
// The trimmed value of the first "name<blanks>: value" line (the form of /proc/cpuinfo).
std::optional<std::string> FindColonField(std::string_view text, std::string_view name);

struct MemoryFigures {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t committed = 0;
    uint64_t commitLimit = 0;
};
// Physical figures from sysinfo and /proc/meminfo, commit figures from /proc/meminfo.
// Figures that cannot be read stay 0.
MemoryFigures QueryMemoryFigures();
MemoryFigures ParseMemoryFigures(std::string_view meminfo, uint64_t sysinfoTotal, uint64_t sysinfoFree);

// Private memory in use by this process: resident anonymous pages plus swapped-out ones.
uint64_t QueryProcessPrivateBytes();
uint64_t ParseProcessPrivateBytes(std::string_view status);

struct KernelVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    std::string description; // system name and release, e.g. "Linux 6.1.0-18-amd64"
};
std::optional<KernelVersion> QueryKernelVersion();
// "6.1.0-18-amd64" gives 6, 1, 0; nullopt when the release does not start with major.minor.
std::optional<KernelVersion> ParseKernelRelease(std::string_view systemName, std::string_view release);

enum class CpuNameStatus { Found, NoSource, NoName };
struct CpuName {
    CpuNameStatus status = CpuNameStatus::NoSource;
    std::string name;
};
// The "model name" of the first processor in /proc/cpuinfo (or the given file).
CpuName QueryCpuName(const char* cpuinfoPath = "/proc/cpuinfo");

// The locale variables that choose the language of messages, empty when unset.
struct LocaleSettings {
    std::string language;   // LANGUAGE: a colon-separated list of preferences
    std::string lcAll;      // LC_ALL
    std::string lcMessages; // LC_MESSAGES
    std::string lang;       // LANG
};
LocaleSettings QueryLocaleSettings();

} // namespace ZYL::Platform
