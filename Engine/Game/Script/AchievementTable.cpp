// The script table Achievement: functions that work on one achievement record of the Game.
#include "Engine/Game/Script/ScriptEntityClasses.h"
#include "Engine/Game/Script/ScriptTables.h"

namespace ZYL {

namespace {

// There are 24 entries. Each pairs a script name with a function on one Achievement record, with
// FindAchievementByName given to Bind as the way to reach the record.
constexpr ScriptFunction AchievementFunctions[] = {
    Bind<"GetName", +[](Achievement& record) { return record.Name; }, FindAchievementByName>(),
    Bind<"GetIsSecret", +[](Achievement& record) { return record.IsSecret; }, FindAchievementByName>(),
    Bind<"GetRevealedOnProgress", +[](Achievement& record) { return record.RevealedOnProgress; },
         FindAchievementByName>(),
    Bind<"GetFailable", +[](Achievement& record) { return record.Failable; }, FindAchievementByName>(),
    Bind<"GetShowProgress", +[](Achievement& record) { return record.ShowProgress; }, FindAchievementByName>(),
    Bind<"GetMaxProgress", +[](Achievement& record) { return record.MaxProgress; }, FindAchievementByName>(),
    Bind<"GetDifficulty", +[](Achievement& record) { return record.Difficulty; }, FindAchievementByName>(),
    Bind<"GetRevealed", +[](Achievement& record) { return record.Revealed; }, FindAchievementByName>(),
    Bind<"GetFailed", +[](Achievement& record) { return record.Failed; }, FindAchievementByName>(),
    Bind<"GetAchieved", +[](Achievement& record) { return record.Achieved; }, FindAchievementByName>(),
    Bind<"GetStartedTime", +[](Achievement& record) { return record.StartedTime; }, FindAchievementByName>(),
    Bind<"GetCurrentProgress", +[](Achievement& record) { return record.CurrentProgress; },
         FindAchievementByName>(),
    Bind<"GetPropertyList", +[](Achievement& record) { return record.PropertyList.Entries(); },
         FindAchievementByName>(),
    Bind<"SetProperty", +[](Achievement& record, const char* name, Property value) {
        // Stores the property value under the given name in the record's property list.
        record.PropertyList.Set(name, value);
    }, FindAchievementByName>(),
    Bind<"GetProperty", +[](Achievement& record, const char* name) { return record.PropertyList.Get(name); },
         FindAchievementByName>(),
    Bind<"GetPropertyNames", +[](Achievement& record) {
        // Names come back in the order Entries() yields the properties.
        std::vector<Symbol> names;
        for (const Property& property : record.PropertyList.Entries())
            names.push_back(property.GetName());
        return names;
    }, FindAchievementByName>(),
    Bind<"Start", &Achievement::Start, FindAchievementByName>(),
    Bind<"Reset", &Achievement::Reset, FindAchievementByName>(),
    Bind<"ResetProgress", &Achievement::ResetProgress, FindAchievementByName>(),
    Bind<"Fail", &Achievement::Fail, FindAchievementByName>(),
    Bind<"Reveal", &Achievement::Reveal, FindAchievementByName>(),
    // Signed, so that a script's negative amount takes progress back instead of wrapping round
    // to a huge one.
    Bind<"AddProgress", +[](Achievement& record, int64_t amount) { record.AddProgress(amount); },
         FindAchievementByName>(),
    Bind<"SetProgress", +[](Achievement& record, int64_t value, bool incrementOnly) {
        // The value and the incrementOnly flag are passed on to SetProgress unchanged; a negative
        // value is not rejected here.
        record.SetProgress(value, incrementOnly);
    }, FindAchievementByName>(),
    Bind<"Achieve", &Achievement::Achieve, FindAchievementByName>(),
};

} // namespace

// The span views a namespace-scope constexpr array, so it stays valid for the whole run of the
// program.
std::span<const ScriptFunction> AchievementScriptFunctions() {
    return AchievementFunctions;
}

} // namespace ZYL
