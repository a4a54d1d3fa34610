// The operations of one achievement record: its state changes and the global events they raise.
// Records talk to the platform only once the achievements module has given them a handle; until
// then (Handle 0) nothing but the record and the events change. The platform calls pass no
// callback: their answers are not used.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Game/Achievement.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/Social/SocialRegistry.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

namespace ZYL {

namespace {

void Raise(const char* event, const Achievement& record) {
    if (TheGame) TheGame->CallGlobalEvent(event, Property(record.Name));
}

// The achievements module, for a record bound to a platform achievement; null otherwise.
Social::IAchievementsModule* PlatformOf(const Achievement& record) {
    return record.Handle != 0 ? Social::GetAchievementsModule() : nullptr;
}

} // namespace

void Achievement::Start() {
    if (Failed) return;
    StartedTime = SDL_GetTicks64();
    Raise("AchievementStarted", *this);
}

void Achievement::Reset() {
    Failed = false;
    if (IsSecret) Revealed = false;
    StartedTime = 0;
    CurrentProgress = 0;
    Achieved = false;
    Raise("AchievementReset", *this);
    if (Social::IAchievementsModule* module = PlatformOf(*this)) module->Reset(Handle, nullptr);
}

void Achievement::ResetProgress() {
    CurrentProgress = 0;
    Raise("AchievementResetProgress", *this);
    if (MaxProgress == 0) return;
    if (Social::IAchievementsModule* module = PlatformOf(*this)) module->SetProgress(Handle, 0, MaxProgress, false);
}

void Achievement::Fail() {
    if (Failed) return;
    if (!Failable) LogWarning("Trying to fail achievement `%s` which is not marked as failable.", Name.c_str());
    Failed = true;
    Raise("AchievementFailed", *this);
}

void Achievement::Reveal() {
    if (!IsSecret || Revealed) return;
    Revealed = true;
    Raise("AchievementRevealed", *this);
}

void Achievement::AddProgress(int64_t amount) {
    if (Failed) return;
    if (MaxProgress == 0)
        LogWarning("Trying to add progress (%lld) to achievement `%s` which has 0 maximum progress.",
                   static_cast<long long>(amount), Name.c_str());
    if (amount < 0) {
        // Taking progress back stops at 0 and never achieves.
        const uint64_t drop = uint64_t(-(amount + 1)) + 1;
        CurrentProgress = drop >= CurrentProgress ? 0 : CurrentProgress - static_cast<uint32_t>(drop);
    } else {
        // Summed in 64 bits and clamped: progress never wraps round to a small value.
        CurrentProgress = static_cast<uint32_t>(
            std::min<uint64_t>(uint64_t(CurrentProgress) + uint64_t(amount), std::numeric_limits<uint32_t>::max()));
    }
    if (RevealedOnProgress) Reveal();
    Raise("AchievementProgress", *this);
    if (Social::IAchievementsModule* module = PlatformOf(*this))
        module->SetProgress(Handle, CurrentProgress, MaxProgress, ShowProgress);
    if (amount >= 0 && CurrentProgress >= MaxProgress) {
        CurrentProgress = MaxProgress;
        Achieve();
    }
}

void Achievement::SetProgress(int64_t value, bool incrementOnly) {
    if (Failed) return;
    if (value < 0) {
        LogWarning("Trying to set negative progress (%lld) to achievement `%s`; it is left as it was.",
                   static_cast<long long>(value), Name.c_str());
        return;
    }
    const uint32_t progress =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t(value), std::numeric_limits<uint32_t>::max()));
    if (MaxProgress == 0)
        LogWarning("Trying to set progress (%u) to achievement `%s` which has 0 maximum progress.", progress,
                   Name.c_str());
    if (incrementOnly && CurrentProgress >= progress) return;
    CurrentProgress = progress;
    if (progress < MaxProgress) {
        Raise("AchievementProgress", *this);
        if (RevealedOnProgress) Reveal();
        if (Social::IAchievementsModule* module = PlatformOf(*this))
            module->SetProgress(Handle, CurrentProgress, MaxProgress, ShowProgress);
    } else {
        CurrentProgress = MaxProgress;
        Achieve();
    }
}

void Achievement::Achieve() {
    if (Failed || Achieved) return;
    Achieved = true;
    // A secret record is revealed by its achievement, without an event of its own.
    if (IsSecret) Revealed = true;
    Raise("AchievementAchieved", *this);
    if (Social::IAchievementsModule* module = PlatformOf(*this)) {
        module->Unlock(Handle, nullptr);
        module->Store(nullptr);
    }
}

} // namespace ZYL
