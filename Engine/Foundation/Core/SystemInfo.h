// The engine's view of the machine: memory figures, UI languages, start-up reports, touch, locks.
#pragma once

#include "Platform/System/SystemQueries.h"

#include <SDL.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ZYL {

// 1 total physical memory, 2 available physical memory, 3 committed memory, 4 commit limit,
// 5 the process's private memory in use (all in bytes). 6 is a fatal error; anything else warns.
// Any result that cannot be read is 0.
uint64_t QueryMemoryStatusI(int which);

// The ISO 639 language of a locale name ("en_US.UTF-8" and "en-US" give "en"), at most
// 9 characters. The C locale speaks English.
std::string LocaleLanguageName(std::string_view locale);
// The language of the user's default interface language first, then the full names ("en-US")
// of the user's preferences in order, without removing duplicates.
std::vector<std::string> GetPreferredUILanguages();
std::vector<std::string> GetPreferredUILanguages(const Platform::LocaleSettings& settings);

// Start-up reports into the log; the argument forms report given facts.
void LogSystemInfo();
void LogSystemInfo(const std::optional<Platform::KernelVersion>& version);
void LogHardwareInfo();
void LogHardwareInfo(const Platform::CpuName& cpu, int systemMegabytes);

struct TouchFinger {
    int32_t id = 0; // low 32 bits of the device's finger id; -1 when no finger was given
    float x = 0;    // 0-1
    float y = 0;    // 0-1
    float pressure = 0;
};

// The touch functions of SDL, replaceable so that fingers can be simulated.
struct TouchSource {
    int (*numDevices)() = SDL_GetNumTouchDevices;
    SDL_TouchID (*device)(int index) = SDL_GetTouchDevice;
    int (*numFingers)(SDL_TouchID device) = SDL_GetNumTouchFingers;
    SDL_Finger* (*finger)(SDL_TouchID device, int index) = SDL_GetTouchFinger;
};

// One entry per finger on the first touch device; without a device `fingers` is left as it was.
void GetTouchFingers(std::vector<TouchFinger>& fingers);
void GetTouchFingers(const TouchSource& source, std::vector<TouchFinger>& fingers);

// A lock that its owner may take again while holding it.
using Lock = std::recursive_mutex;
Lock* CreateLock();
// Null does nothing.
void DeleteLock(Lock* lock);

} // namespace ZYL
