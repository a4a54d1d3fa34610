// The engine constants scripts name through the enum tables.
#include "Engine/Game/Script/EnumTables.h"

extern "C" {
#include <lua.h>
}

namespace ZYL {

namespace {

// Each array below pairs a script-visible name with its value. The Tables list further down gives
// each array its global name, and CreateEnumTables turns every pair into one field of that global
// table. Difficulty values run from 0 to 5 in order of difficulty.
constexpr EnumEntry AchievementDifficulty[] = {{"VeryEasy", 0}, {"Easy", 1},     {"Normal", 2},
                                               {"Hard", 3},     {"VeryHard", 4}, {"Impossible", 5}};
constexpr EnumEntry GameVersion[] = {
    {"DemoVersion", 0}, {"StandardEdition", 1}, {"CollectorsEdition", 2}, {"InternalVersion", 3}};
// The cursor values are not contiguous: 3 to 9 have no name here, and Invalid and Hand sit at 10
// and 11.
constexpr EnumEntry SystemCursorType[] = {
    {"Arrow", 0}, {"TextInput", 1}, {"Wait", 2}, {"Invalid", 10}, {"Hand", 11}};
constexpr EnumEntry AchievementsSynchronizationDirection[] = {
    {"None", 0}, {"FromServer", 1}, {"ToServer", 2}};
// These are single bits, so scripts combine them with bitwise or. PauseAll is 255, every bit from
// 1 to 128 set at once, and PauseNone is 0, no bit set.
constexpr EnumEntry ObjectPause[] = {{"PauseNone", 0},       {"PauseUpdate", 1},  {"PauseGraphics", 2},
                                     {"PauseParticles", 4},  {"PauseEffects", 8}, {"PauseTimers", 16},
                                     {"PauseSequences", 32}, {"PauseFade", 64},   {"PauseFreeze", 128},
                                     {"PauseAll", 255}};
// Each of these small tables counts up from 0, one value per name, in the order the names are
// listed.
constexpr EnumEntry ObjectLoadingBehavior[] = {{"Automatic", 0}, {"Manual", 1}, {"WhenShown", 2}};
constexpr EnumEntry GraphicTypes[] = {{"AnimationList", 0}, {"ParticlesList", 1}, {"Label", 2}, {"All", 3}};
constexpr EnumEntry PickingType[] = {{"None", 0}, {"Object", 1}, {"Frames", 2}, {"ObjectAndFrames", 3}};
constexpr EnumEntry ObjectShape[] = {{"Rectangle", 0}, {"Ellipse", 1}, {"Polygon", 2}};
// Top 1, Bottom 2, Left 4 and Right 8 are single bits. Vertical is 3 (Top or Bottom) and
// Horizontal is 12 (Left or Right), so a combined value carries both sides of an axis.
constexpr EnumEntry ObjectDocking[] = {{"None", 0},  {"Top", 1},         {"Bottom", 2},  {"Left", 4},
                                       {"Right", 8}, {"Horizontal", 12}, {"Vertical", 3}};
constexpr EnumEntry PropertyType[] = {{"Null", 0},           {"Bool", 1},  {"Number", 2}, {"String", 3},
                                      {"Scriptable", 4},     {"Point", 5}, {"Color", 6},  {"Rect", 6},
                                      {"TranslationKey", 3}, {"Angle", 2}};
// Three request kinds, numbered 0 to 2 in the order listed.
constexpr EnumEntry ResourceLoadRequestType[] = {{"Normal", 0}, {"Prioritized", 1}, {"Synchronous", 2}};
constexpr EnumEntry PauseType[] = {{"NoPause", 0}, {"PauseSelf", 1}, {"PauseSelfAndSubscenes", 2}};
constexpr EnumEntry LoadingBehavior[] = {{"Normal", 0}, {"AlwaysLoaded", 1}, {"NeverLoaded", 2}};
constexpr EnumEntry SaveBehaviorTypes[] = {{"Default", 0}, {"NoSave", 1}, {"SaveAlways", 2}};
// Each event owns one bit, from 1 up to 256. OperationOR is INT32_MIN, only the sign bit of a
// 32-bit value, so it can be or'ed onto any set of event bits without overlapping them. It reaches
// Lua as the number -2147483648.
constexpr EnumEntry TimeEvents[] = {
    {"Immediate", 1}, {"Time", 2},       {"AnimationEnd", 4}, {"EffectEnd", 8}, {"FadeEnd", 16},
    {"SoundEnd", 32}, {"UserInput", 64}, {"TimerEnd", 128},   {"Pause", 256},   {"OperationOR", INT32_MIN}};
// All is -1, below Default at 0, and the numbered systems take 1 to 4.
constexpr EnumEntry InterstitialSystems[] = {{"All", -1},    {"Default", 0}, {"System1", 1},
                                             {"System2", 2}, {"System3", 3}, {"System4", 4}};
constexpr EnumEntry TaskListNodeState[] = {
    {"NotStarted", 0}, {"Started", 1}, {"InProgress", 2}, {"Completed", 3}};
// Bit numbers, not masks.
constexpr EnumEntry TaskListFlags[] = {{"Optional", 0}, {"Locked", 1}, {"Hidden", 2}};
// Three levels numbered 0 to 2, apart from the AchievementDifficulty scale above.
constexpr EnumEntry DifficultyLevel[] = {{"Easy", 0}, {"Normal", 1}, {"Hard", 2}};
// Top and Bottom reuse the values of Left and Right (0 and 2), and Center (1) serves both axes, so
// one number means the same place on either axis.
constexpr EnumEntry Align[] = {{"Left", 0}, {"Center", 1}, {"Right", 2}, {"Top", 0}, {"Bottom", 2}};
// The corners run 0 to 3, top row first, left before right.
constexpr EnumEntry Corner[] = {{"TopLeft", 0}, {"TopRight", 1}, {"BottomLeft", 2}, {"BottomRight", 3}};
// Interpolation curves numbered 0 to 7 in the order listed.
constexpr EnumEntry InterpolationFunction[] = {{"Linear", 0},           {"Quadratic", 1},  {"Cubic", 2},
                                               {"InverseQuadratic", 3}, {"Smoothstep", 4}, {"Smoothstep2", 5},
                                               {"Smoothstep3", 6},      {"Overshoot", 7}};
// Keyboard scancodes as SDL numbers them.
// clang-format off
constexpr EnumEntry Key[] = {
    {"A", 4}, {"B", 5}, {"C", 6}, {"D", 7}, {"E", 8}, {"F", 9}, {"G", 10}, {"H", 11}, {"I", 12},
    {"J", 13}, {"K", 14}, {"L", 15}, {"M", 16}, {"N", 17}, {"O", 18}, {"P", 19}, {"Q", 20}, {"R", 21},
    {"S", 22}, {"T", 23}, {"U", 24}, {"V", 25}, {"W", 26}, {"X", 27}, {"Y", 28}, {"Z", 29},
    {"N1", 30}, {"N2", 31}, {"N3", 32}, {"N4", 33}, {"N5", 34}, {"N6", 35}, {"N7", 36}, {"N8", 37},
    {"N9", 38}, {"N0", 39},
    {"Return", 40}, {"Escape", 41}, {"Backspace", 42}, {"Tab", 43}, {"Space", 44},
    {"MINUS", 45}, {"EQUALS", 46}, {"LEFTBRACKET", 47}, {"RIGHTBRACKET", 48}, {"BACKSLASH", 49},
    {"NONUSHASH", 50}, {"SEMICOLON", 51}, {"APOSTROPHE", 52}, {"GRAVE", 53}, {"COMMA", 54},
    {"PERIOD", 55}, {"SLASH", 56}, {"CAPSLOCK", 57},
    {"F1", 58}, {"F2", 59}, {"F3", 60}, {"F4", 61}, {"F5", 62}, {"F6", 63}, {"F7", 64}, {"F8", 65},
    {"F9", 66}, {"F10", 67}, {"F11", 68}, {"F12", 69},
    {"PRINTSCREEN", 70}, {"SCROLLLOCK", 71}, {"PAUSE", 72}, {"INSERT", 73}, {"HOME", 74}, {"PAGEUP", 75},
    {"DELETE", 76}, {"END", 77}, {"PAGEDOWN", 78}, {"RIGHT", 79}, {"LEFT", 80}, {"DOWN", 81}, {"UP", 82},
    {"NUMLOCKCLEAR", 83},
    {"KP_DIVIDE", 84}, {"KP_MULTIPLY", 85}, {"KP_MINUS", 86}, {"KP_PLUS", 87}, {"KP_ENTER", 88},
    {"KP_1", 89}, {"KP_2", 90}, {"KP_3", 91}, {"KP_4", 92}, {"KP_5", 93}, {"KP_6", 94}, {"KP_7", 95},
    {"KP_8", 96}, {"KP_9", 97}, {"KP_0", 98}, {"KP_PERIOD", 99},
    {"NONUSBACKSLASH", 100},
    {"AC_BACK", 270}};
// clang-format on
constexpr EnumEntry StreamingBehavior[] = {{"Normal", 0}, {"AlwaysStream", 1}, {"NeverStream", 2}};
// Two kinds only: frames at 0 and video at 1.
constexpr EnumEntry AnimationType[] = {{"Frame", 0}, {"Video", 1}};
// What an animation does when it ends, numbered 0 to 5 in the order listed.
constexpr EnumEntry OnEndAnim[] = {{"Loop", 0},
                                   {"Stop", 1},
                                   {"BackToStart", 2},
                                   {"Reverse", 3},
                                   {"GoToNextAnimation", 4},
                                   {"GoToPrevAnimation", 5}};
constexpr EnumEntry InstancingType[] = {{"Auto", 0}, {"None", 1}, {"Software", 2}, {"Hardware", 3}};
constexpr EnumEntry NPOTSupport[] = {{"Auto", 0}, {"Disable", 1}, {"Enable", 2}};
// Only three modes are named here; the values between 1 and 7 have no name in this table.
constexpr EnumEntry BlendMode[] = {{"Replace", 0}, {"Alpha", 1}, {"Additive", 7}};
// Overlay pages numbered 0 to 9, with All as the last value.
constexpr EnumEntry SocialOverlayPage[] = {
    {"Default", 0},   {"Friends", 1}, {"Community", 2},    {"Players", 3},  {"Settings", 4},
    {"GameGroup", 5}, {"Stats", 6},   {"Achievements", 7}, {"MoreApps", 8}, {"All", 9}};

// The order of this list is the order in which CreateEnumTables makes the globals and the order
// EnumTables reports. Each entry's span takes its size from its array, so adding a name to an
// array needs no count kept by hand. If two entries had the same global name, the later one would
// replace the earlier.
constexpr EnumTable Tables[] = {
    {"AchievementDifficulty", AchievementDifficulty},
    {"GameVersion", GameVersion},
    {"SystemCursorType", SystemCursorType},
    // The script interface spells it this way.
    {"AchivementsSynchronizationDirection", AchievementsSynchronizationDirection},
    {"ObjectPause", ObjectPause},
    {"ObjectLoadingBehavior", ObjectLoadingBehavior},
    {"GraphicTypes", GraphicTypes},
    {"PickingType", PickingType},
    {"ObjectShape", ObjectShape},
    {"ObjectDocking", ObjectDocking},
    {"PropertyType", PropertyType},
    {"ResourceLoadRequestType", ResourceLoadRequestType},
    {"PauseType", PauseType},
    {"LoadingBehavior", LoadingBehavior},
    {"SaveBehaviorTypes", SaveBehaviorTypes},
    {"TimeEvents", TimeEvents},
    {"InterstitialSystems", InterstitialSystems},
    {"TaskListNodeState", TaskListNodeState},
    {"TaskListFlags", TaskListFlags},
    {"DifficultyLevel", DifficultyLevel},
    {"Align", Align},
    {"Corner", Corner},
    {"InterpolationFunction", InterpolationFunction},
    {"Key", Key},
    {"StreamingBehavior", StreamingBehavior},
    {"AnimationType", AnimationType},
    {"OnEndAnim", OnEndAnim},
    {"InstancingType", InstancingType},
    {"NPOTSupport", NPOTSupport},
    {"BlendMode", BlendMode},
    {"SocialOverlayPage", SocialOverlayPage},
};

} // namespace

// Returns a view over the static list, which lives for the whole program, so callers may keep the
// span.
std::span<const EnumTable> EnumTables() {
    return Tables;
}

// Builds one fresh global table per entry of Tables, each time it is called; existing globals with
// those names are replaced, not merged.
void CreateEnumTables(lua_State* state) {
    // The globals table comes from the registry and stays at the bottom of everything this
    // function pushes.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    for (const EnumTable& table : Tables) {
        // The global's name is pushed before its table, so the later outer rawset finds the
        // globals table at -3.
        lua_pushstring(state, table.Name);
        // The keys are strings, so only the hash part is presized, to the entry count.
        lua_createtable(state, 0, static_cast<int>(table.Entries.size()));
        for (const EnumEntry& entry : table.Entries) {
            lua_pushstring(state, entry.Name);
            lua_pushnumber(state, entry.Value);
            // The stack is globals, name, table, key, value, so the table under construction is at
            // -3. rawset pops the key and value and ignores any metatable.
            lua_rawset(state, -3);
        }
        // Now the stack is globals, name, table, so this stores the table into globals, bypassing
        // any __newindex on the globals table.
        lua_rawset(state, -3);
    }
    // Pops the globals table, leaving the stack as it was on entry.
    lua_pop(state, 1);
}

} // namespace ZYL
