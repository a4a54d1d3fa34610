// Achievement: a named goal of the game with optional progress, a secret flag and a failed state;
// the definition's records and the profile's copies are kept by the Game.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/Typeable.h"

#include <cstdint>
#include <vector>

namespace ZYL {

class Serializer;

constexpr uint32_t TAG_ACHIEVEMENT = FourCC("ACHI");

class Achievement : public Typeable {
public:
    uint32_t GetTypeTag() const override { return TAG_ACHIEVEMENT; }

    // The record's operations; each raises its global event on the Game with the name as argument.
    // A failed record ignores Start, Fail, AddProgress, SetProgress and Achieve until Reset.
    void Start();
    void Reset();
    void ResetProgress();
    void Fail();
    // Only a secret record that is not revealed yet.
    void Reveal();
    // A negative amount takes progress back, never below 0 and without achieving; a sum past
    // the largest progress stops there.
    void AddProgress(int64_t amount);
    // With `incrementOnly`, a value not above the current progress changes nothing. A negative
    // value warns and changes nothing.
    void SetProgress(int64_t value, bool incrementOnly);
    void Achieve();

    // The `Achievement` element with every field, defaults included; reading leaves a missing
    // field as it was.
    void Write(Serializer& serializer) const;
    void Read(Serializer& serializer);

    String Name;
    bool IsSecret = false;
    bool RevealedOnProgress = false;
    bool Failable = false;
    bool ShowProgress = true;
    uint32_t MaxProgress = 0;
    int32_t Difficulty = 2;
    bool Revealed = false;
    bool Failed = false;
    bool Achieved = false;
    uint64_t StartedTime = 0;
    uint32_t CurrentProgress = 0;
    ZYL::PropertyList PropertyList;
    // The platform achievement's handle; 0 when not bound. Not saved.
    uint64_t Handle = 0;
};

// A list of records as the game record and "profile.xml" hold it: the field element wrapping an
// "elements" list of `Achievement` elements.
void WriteAchievementList(Serializer& serializer, const char* field, const std::vector<Achievement>& list);
// Replaces the list when the field is present; false (the list kept) otherwise.
bool ReadAchievementList(Serializer& serializer, const char* field, std::vector<Achievement>& list);

} // namespace ZYL
