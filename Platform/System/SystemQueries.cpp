// Linux sources of the system figures: /proc, sysinfo, uname and the environment.
#include "Platform/System/SystemQueries.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace ZYL::Platform {

namespace {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    // Leading blanks and newlines are dropped, and the end also drops "\r", so CRLF lines trim
    // cleanly.
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Calls `visit` with each line until it returns true.
template <class Visit> void ForEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // When no newline is left, npos makes substr return the whole rest as the last line.
        const std::string_view line = text.substr(0, end);
        if (visit(line)) return;
        // Stopping here avoids npos + 1 wrapping to 0 in the remove_prefix below.
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// Leading decimal digits of the text; nullopt without any or on overflow.
std::optional<uint64_t> LeadingNumber(std::string_view text) {
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = uint64_t(text[i] - '0');
        // This rejects any digit that would push value * 10 + digit past UINT64_MAX, so 20 nines
        // overflow and give nullopt.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (i == 0) return std::nullopt;
    return value;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and a variable set to an empty value both give "".
    return value ? value : "";
}

} // namespace

std::optional<std::string> ReadSmallTextFile(const char* path, size_t maxBytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    // Files under /proc report a size of 0, so the loop reads 4096-byte chunks until read returns
    // 0 or maxBytes is reached.
    while (text.size() < maxBytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    // The last chunk can overshoot: with maxBytes 5000, two reads bring 8192 bytes, which are cut
    // back to 5000.
    if (text.size() > maxBytes) text.resize(maxBytes);
    return text;
}

std::optional<uint64_t> FindKilobyteField(std::string_view text, std::string_view name) {
    std::optional<uint64_t> result;
    ForEachLine(text, [&](std::string_view line) {
        // The name must be followed directly by ':', so "MemTotal" matches neither "MemTotalX:"
        // nor a line that merely starts with "Mem"; returning false moves on to the next line.
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':')
            return false;
        std::string_view rest = line.substr(name.size() + 1);
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
        const auto kilobytes = LeadingNumber(rest);
        // "MemTotal:  16384 kB" gives 16777216; a value too large for bytes leaves the result
        // empty, yet the search still stops at this line.
        if (kilobytes && *kilobytes <= UINT64_MAX / 1024) result = *kilobytes * 1024;
        return true;
    });
    return result;
}

std::optional<std::string> FindColonField(std::string_view text, std::string_view name) {
    std::optional<std::string> result;
    ForEachLine(text, [&](std::string_view line) {
        const size_t colon = line.find(':');
        // The key is trimmed before comparing, so "model name\t: X" matches the name "model name".
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != name) return false;
        result = std::string(Trim(line.substr(colon + 1)));
        return true;
    });
    return result;
}

MemoryFigures ParseMemoryFigures(std::string_view meminfo, uint64_t sysinfoTotal, uint64_t sysinfoFree) {
    MemoryFigures figures;
    // A nonzero sysinfo total wins; a zero total means sysinfo failed, and MemTotal is used
    // instead.
    figures.totalPhysical = sysinfoTotal ? sysinfoTotal : FindKilobyteField(meminfo, "MemTotal").value_or(0);
    // MemAvailable counts reclaimable caches as available; kernels before 3.14 lack it.
    figures.availablePhysical = FindKilobyteField(meminfo, "MemAvailable").value_or(sysinfoFree);
    figures.committed = FindKilobyteField(meminfo, "Committed_AS").value_or(0);
    figures.commitLimit = FindKilobyteField(meminfo, "CommitLimit").value_or(0);
    return figures;
}

MemoryFigures QueryMemoryFigures() {
    struct sysinfo info {};
    uint64_t total = 0;
    uint64_t free = 0;
    if (::sysinfo(&info) == 0) {
        // Widening to 64 bits before multiplying by mem_unit keeps large counts from overflowing
        // the narrower field type.
        total = uint64_t(info.totalram) * info.mem_unit;
        free = (uint64_t(info.freeram) + info.bufferram) * info.mem_unit;
    }
    // An unreadable file becomes empty text, so every figure falls back to the sysinfo values or
    // 0.
    return ParseMemoryFigures(ReadSmallTextFile("/proc/meminfo").value_or(""), total, free);
}

uint64_t ParseProcessPrivateBytes(std::string_view status) {
    const auto anonymous = FindKilobyteField(status, "RssAnon");
    if (!anonymous) return FindKilobyteField(status, "VmRSS").value_or(0); // kernels before 4.5
    // Anonymous pages resident in memory plus those swapped out; VmSwap counts as 0 when it is
    // absent.
    return *anonymous + FindKilobyteField(status, "VmSwap").value_or(0);
}

uint64_t QueryProcessPrivateBytes() {
    return ParseProcessPrivateBytes(ReadSmallTextFile("/proc/self/status").value_or(""));
}

std::optional<KernelVersion> ParseKernelRelease(std::string_view systemName, std::string_view release) {
    int numbers[3] = {0, 0, 0};
    int count = 0;
    size_t i = 0;
    while (count < 3) {
        const size_t start = i;
        int value = 0;
        // Each part is capped near a million digits' worth; a longer run of digits leaves a digit,
        // not '.', at i, which ends the scan.
        while (i < release.size() && release[i] >= '0' && release[i] <= '9' && value < 1000000)
            value = value * 10 + (release[i++] - '0');
        if (i == start) break;
        numbers[count++] = value;
        // Parsing ends after three parts or at the first character that is not a dot:
        // "6.1.0-18-amd64" stops at '-' with 6, 1, 0.
        if (i >= release.size() || release[i] != '.') break;
        ++i;
    }
    // "6" alone gives nullopt, while "6.1" gives patch 0.
    if (count < 2) return std::nullopt;
    KernelVersion version;
    version.major = numbers[0];
    version.minor = numbers[1];
    version.patch = numbers[2];
    version.description = std::string(systemName) + " " + std::string(release);
    return version;
}

std::optional<KernelVersion> QueryKernelVersion() {
    struct utsname names {};
    if (::uname(&names) != 0) return std::nullopt;
    return ParseKernelRelease(names.sysname, names.release);
}

CpuName QueryCpuName(const char* cpuinfoPath) {
    CpuName result;
    const auto text = ReadSmallTextFile(cpuinfoPath);
    // An unreadable file keeps the status NoSource.
    if (!text) return result;
    const auto name = FindColonField(*text, "model name");
    // A readable file with no "model name" line gives NoName and an empty name.
    result.status = name ? CpuNameStatus::Found : CpuNameStatus::NoName;
    if (name) result.name = *name;
    return result;
}

LocaleSettings QueryLocaleSettings() {
    // The values are listed in the order of the LocaleSettings fields: language, lcAll,
    // lcMessages, lang.
    return {EnvironmentValue("LANGUAGE"), EnvironmentValue("LC_ALL"), EnvironmentValue("LC_MESSAGES"),
            EnvironmentValue("LANG")};
}

} // namespace ZYL::Platform
