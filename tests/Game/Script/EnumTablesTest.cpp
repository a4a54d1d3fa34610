// The enum tables as scripts see them after registration, and the key names against SDL's scancodes.
#include "ScriptTestSupport.h"

#include "Engine/Game/Script/EnumTables.h"

#include <SDL_scancode.h>

#include <map>

namespace ZYL::Testing {

namespace {

using Entries = std::map<std::string, double>;

// Every entry the scripts can read from the global table `name`, and nothing else.
Entries ReadTable(lua_State* state, const char* name) {
    // A global that is missing or is not a table gives an empty map, which is the same answer an
    // empty table gives.
    Entries entries;
    lua_getglobal(state, name);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return entries;
    }
    // A nil key starts lua_next's walk. Each step pops the previous key and pushes the next key
    // and its value.
    lua_pushnil(state);
    // The table sits at -2 because the key is on top of the stack between steps.
    while (lua_next(state, -2)) {
        // Values are read with lua_tonumber, so a value that is not a number reads as 0.
        entries[lua_tostring(state, -2)] = lua_tonumber(state, -1);
        // Only the value is popped; the key stays for the next lua_next.
        lua_pop(state, 1);
    }
    // Pops the table itself, leaving the stack as it was on entry.
    lua_pop(state, 1);
    return entries;
}

class EnumTablesTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Before registration, this script defines its own one-entry BlendMode and sets Key to a
        // string. The tests can then see that registration replaces globals a script made earlier.
        Register(std::string(StandardGlobalScript) + "BlendMode = { Mine = 1 }; Key = 'mine'");
    }
};

TEST_F(EnumTablesTest, EveryTableHoldsExactlyItsEntries) {
    // Several tables hold aliases: PropertyType's Color and Rect are both 6, and Align's Top
    // shares 0 with Left. Flag tables combine their bits: PauseAll is 1+2+4+...+128 = 255, and
    // Docking's Horizontal is Left 4 | Right 8 = 12 while Vertical is Top 1 | Bottom 2 = 3.
    // OperationOR is -2^31, the lowest 32-bit signed value.
    const std::map<std::string, Entries> expected = {
        {"AchievementDifficulty",
         {{"VeryEasy", 0}, {"Easy", 1}, {"Normal", 2}, {"Hard", 3}, {"VeryHard", 4}, {"Impossible", 5}}},
        {"GameVersion",
         {{"DemoVersion", 0}, {"StandardEdition", 1}, {"CollectorsEdition", 2}, {"InternalVersion", 3}}},
        {"SystemCursorType", {{"Arrow", 0}, {"TextInput", 1}, {"Wait", 2}, {"Invalid", 10}, {"Hand", 11}}},
        {"AchivementsSynchronizationDirection", {{"None", 0}, {"FromServer", 1}, {"ToServer", 2}}},
        {"ObjectPause",
         {{"PauseNone", 0},
          {"PauseUpdate", 1},
          {"PauseGraphics", 2},
          {"PauseParticles", 4},
          {"PauseEffects", 8},
          {"PauseTimers", 16},
          {"PauseSequences", 32},
          {"PauseFade", 64},
          {"PauseFreeze", 128},
          {"PauseAll", 255}}},
        {"ObjectLoadingBehavior", {{"Automatic", 0}, {"Manual", 1}, {"WhenShown", 2}}},
        {"GraphicTypes", {{"AnimationList", 0}, {"ParticlesList", 1}, {"Label", 2}, {"All", 3}}},
        {"PickingType", {{"None", 0}, {"Object", 1}, {"Frames", 2}, {"ObjectAndFrames", 3}}},
        {"ObjectShape", {{"Rectangle", 0}, {"Ellipse", 1}, {"Polygon", 2}}},
        {"ObjectDocking",
         {{"None", 0},
          {"Top", 1},
          {"Bottom", 2},
          {"Left", 4},
          {"Right", 8},
          {"Horizontal", 12},
          {"Vertical", 3}}},
        {"PropertyType",
         {{"Null", 0},
          {"Bool", 1},
          {"Number", 2},
          {"String", 3},
          {"Scriptable", 4},
          {"Point", 5},
          {"Color", 6},
          {"Rect", 6},
          {"TranslationKey", 3},
          {"Angle", 2}}},
        {"ResourceLoadRequestType", {{"Normal", 0}, {"Prioritized", 1}, {"Synchronous", 2}}},
        {"PauseType", {{"NoPause", 0}, {"PauseSelf", 1}, {"PauseSelfAndSubscenes", 2}}},
        {"LoadingBehavior", {{"Normal", 0}, {"AlwaysLoaded", 1}, {"NeverLoaded", 2}}},
        {"SaveBehaviorTypes", {{"Default", 0}, {"NoSave", 1}, {"SaveAlways", 2}}},
        {"TimeEvents",
         {{"Immediate", 1},
          {"Time", 2},
          {"AnimationEnd", 4},
          {"EffectEnd", 8},
          {"FadeEnd", 16},
          {"SoundEnd", 32},
          {"UserInput", 64},
          {"TimerEnd", 128},
          {"Pause", 256},
          {"OperationOR", -2147483648.0}}},
        {"InterstitialSystems",
         {{"All", -1}, {"Default", 0}, {"System1", 1}, {"System2", 2}, {"System3", 3}, {"System4", 4}}},
        {"TaskListNodeState", {{"NotStarted", 0}, {"Started", 1}, {"InProgress", 2}, {"Completed", 3}}},
        {"TaskListFlags", {{"Optional", 0}, {"Locked", 1}, {"Hidden", 2}}},
        {"DifficultyLevel", {{"Easy", 0}, {"Normal", 1}, {"Hard", 2}}},
        {"Align", {{"Left", 0}, {"Center", 1}, {"Right", 2}, {"Top", 0}, {"Bottom", 2}}},
        {"Corner", {{"TopLeft", 0}, {"TopRight", 1}, {"BottomLeft", 2}, {"BottomRight", 3}}},
        {"InterpolationFunction",
         {{"Linear", 0},
          {"Quadratic", 1},
          {"Cubic", 2},
          {"InverseQuadratic", 3},
          {"Smoothstep", 4},
          {"Smoothstep2", 5},
          {"Smoothstep3", 6},
          {"Overshoot", 7}}},
        {"StreamingBehavior", {{"Normal", 0}, {"AlwaysStream", 1}, {"NeverStream", 2}}},
        {"AnimationType", {{"Frame", 0}, {"Video", 1}}},
        {"OnEndAnim",
         {{"Loop", 0},
          {"Stop", 1},
          {"BackToStart", 2},
          {"Reverse", 3},
          {"GoToNextAnimation", 4},
          {"GoToPrevAnimation", 5}}},
        {"InstancingType", {{"Auto", 0}, {"None", 1}, {"Software", 2}, {"Hardware", 3}}},
        {"NPOTSupport", {{"Auto", 0}, {"Disable", 1}, {"Enable", 2}}},
        {"BlendMode", {{"Replace", 0}, {"Alpha", 1}, {"Additive", 7}}},
        {"SocialOverlayPage",
         {{"Default", 0},
          {"Friends", 1},
          {"Community", 2},
          {"Players", 3},
          {"Settings", 4},
          {"GameGroup", 5},
          {"Stats", 6},
          {"Achievements", 7},
          {"MoreApps", 8},
          {"All", 9}}},
    };
    // The script's own BlendMode is replaced, not merged.
    for (const auto& [name, entries] : expected)
        EXPECT_EQ(ReadTable(L(), name.c_str()), entries) << name;
    // Key is checked here only by its count of 98. Its names and values are compared with SDL's in
    // the next test.
    EXPECT_EQ(ReadTable(L(), "Key").size(), 98u);

    // The tables in creation order: 31 of them, Key the 24th.
    std::vector<std::string> order;
    // EnumTables gives the registered tables in creation order, each with a Name and its Entries.
    for (const EnumTable& table : EnumTables())
        order.push_back(table.Name);
    // The 30 tables in `expected` plus Key make 31.
    ASSERT_EQ(order.size(), 31u);
    EXPECT_EQ(order.front(), "AchievementDifficulty");
    // Index 23 is the 24th table. The next test reads Key through this same index.
    EXPECT_EQ(order[23], "Key");
    EXPECT_EQ(order.back(), "SocialOverlayPage");
    // Every created table must be Key or one whose entries were compared above.
    for (const std::string& name : order)
        EXPECT_TRUE(name == "Key" || expected.count(name)) << name;
}

// The expected Key table is built from SDL's own constants, so the test follows SDL's scancode
// values rather than fixed numbers.
TEST_F(EnumTablesTest, KeyNamesAreSdlScancodes) {
    Entries keys;
    // Letters map onto SDL's consecutive letter scancodes: 'C' gives SDL_SCANCODE_A + 2.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        keys[std::string(1, letter)] = SDL_SCANCODE_A + (letter - 'A');
    // Digits are listed one by one because SDL places 0 after 9 in both the main row and the
    // keypad.
    const SDL_Scancode digits[] = {SDL_SCANCODE_0, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3,
                                   SDL_SCANCODE_4, SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7,
                                   SDL_SCANCODE_8, SDL_SCANCODE_9};
    const SDL_Scancode pad[] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
                                SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,
                                SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};
    const SDL_Scancode functions[] = {SDL_SCANCODE_F1, SDL_SCANCODE_F2,  SDL_SCANCODE_F3,  SDL_SCANCODE_F4,
                                      SDL_SCANCODE_F5, SDL_SCANCODE_F6,  SDL_SCANCODE_F7,  SDL_SCANCODE_F8,
                                      SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11, SDL_SCANCODE_F12};
    // One index serves both arrays: "N0" maps to SDL_SCANCODE_0 and "KP_0" to SDL_SCANCODE_KP_0.
    for (int i = 0; i < 10; ++i) {
        keys["N" + std::to_string(i)] = digits[i];
        keys["KP_" + std::to_string(i)] = pad[i];
    }
    // Names run F1 to F12 while the index runs from 0, hence i + 1.
    for (int i = 0; i < 12; ++i)
        keys["F" + std::to_string(i + 1)] = functions[i];
    // The 40 remaining keys, whose names mix capitalised and upper-case spellings exactly as the
    // table registers them.
    const std::pair<const char*, SDL_Scancode> named[] = {
        {"Return", SDL_SCANCODE_RETURN},
        {"Escape", SDL_SCANCODE_ESCAPE},
        {"Backspace", SDL_SCANCODE_BACKSPACE},
        {"Tab", SDL_SCANCODE_TAB},
        {"Space", SDL_SCANCODE_SPACE},
        {"MINUS", SDL_SCANCODE_MINUS},
        {"EQUALS", SDL_SCANCODE_EQUALS},
        {"LEFTBRACKET", SDL_SCANCODE_LEFTBRACKET},
        {"RIGHTBRACKET", SDL_SCANCODE_RIGHTBRACKET},
        {"BACKSLASH", SDL_SCANCODE_BACKSLASH},
        {"NONUSHASH", SDL_SCANCODE_NONUSHASH},
        {"SEMICOLON", SDL_SCANCODE_SEMICOLON},
        {"APOSTROPHE", SDL_SCANCODE_APOSTROPHE},
        {"GRAVE", SDL_SCANCODE_GRAVE},
        {"COMMA", SDL_SCANCODE_COMMA},
        {"PERIOD", SDL_SCANCODE_PERIOD},
        {"SLASH", SDL_SCANCODE_SLASH},
        {"CAPSLOCK", SDL_SCANCODE_CAPSLOCK},
        {"PRINTSCREEN", SDL_SCANCODE_PRINTSCREEN},
        {"SCROLLLOCK", SDL_SCANCODE_SCROLLLOCK},
        {"PAUSE", SDL_SCANCODE_PAUSE},
        {"INSERT", SDL_SCANCODE_INSERT},
        {"HOME", SDL_SCANCODE_HOME},
        {"PAGEUP", SDL_SCANCODE_PAGEUP},
        {"DELETE", SDL_SCANCODE_DELETE},
        {"END", SDL_SCANCODE_END},
        {"PAGEDOWN", SDL_SCANCODE_PAGEDOWN},
        {"RIGHT", SDL_SCANCODE_RIGHT},
        {"LEFT", SDL_SCANCODE_LEFT},
        {"DOWN", SDL_SCANCODE_DOWN},
        {"UP", SDL_SCANCODE_UP},
        {"NUMLOCKCLEAR", SDL_SCANCODE_NUMLOCKCLEAR},
        {"KP_DIVIDE", SDL_SCANCODE_KP_DIVIDE},
        {"KP_MULTIPLY", SDL_SCANCODE_KP_MULTIPLY},
        {"KP_MINUS", SDL_SCANCODE_KP_MINUS},
        {"KP_PLUS", SDL_SCANCODE_KP_PLUS},
        {"KP_ENTER", SDL_SCANCODE_KP_ENTER},
        {"KP_PERIOD", SDL_SCANCODE_KP_PERIOD},
        {"NONUSBACKSLASH", SDL_SCANCODE_NONUSBACKSLASH},
        {"AC_BACK", SDL_SCANCODE_AC_BACK},
    };
    for (const auto& [name, code] : named)
        keys[name] = code;
    // 26 letters, 10 digits, 10 keypad digits, 12 function keys and 40 named keys make 98. A
    // repeated name would shrink the map and fail here.
    ASSERT_EQ(keys.size(), 98u);
    EXPECT_EQ(ReadTable(L(), "Key"), keys);

    // The entries run in scancode order: letters, digits with N0 last, then upward to 100 and AC_BACK.
    const auto& table = EnumTables()[23];
    // The table's own entry list, not the script's copy, is checked for order.
    ASSERT_EQ(table.Entries.size(), 98u);
    // Each entry except the last must be exactly one above the one before it, so the run has no
    // gaps. The loop stops short of the last entry because AC_BACK does not continue the run.
    for (size_t i = 1; i + 1 < table.Entries.size(); ++i)
        EXPECT_EQ(table.Entries[i].Value, table.Entries[i - 1].Value + 1) << table.Entries[i].Name;
    EXPECT_STREQ(table.Entries.back().Name, "AC_BACK");
}

TEST_F(EnumTablesTest, ScriptsMayChangeTheTablesAfterwards) {
    // Scripts may overwrite an entry and remove a table entirely.
    Run("BlendMode.Additive = 2; Key = nil");
    // The script's change is visible to scripts.
    EXPECT_EQ(ReadTable(L(), "BlendMode").at("Additive"), 2);
    EXPECT_TRUE(ReadTable(L(), "Key").empty());
    // Index 29 is BlendMode and its entry 2 is Additive. The registered table still holds 7, so
    // scripts change only their own copies.
    EXPECT_EQ(EnumTables()[29].Entries[2].Value, 7);
}

} // namespace

} // namespace ZYL::Testing
