// Input routing on scenes built in code: mouse events, clicks, held items, the cursor object,
// keyboard focus, typed characters, pressed keys and input blocking, seen through Lua handlers.
#include "GameTestSupport.h"

#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Scene/Model/Serializer.h"

#include <SDL.h>

#include <functional>

namespace ZYL::Testing {
namespace {

// Fixture for the mouse and keyboard routing tests: a Room scene with objects A and B, whose
// events are seen as strings noted in the Lua table Events. The four numbers passed with A and B
// place them so that, in every test below, x 150 at y 150 is over A, x 350 is over B, and 550 or
// 700 is over neither.
class GameInputTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Game.StopUsingItem is replaced by a function that only notes its call, so the held-item
        // cases can see when the game ends an item's use and in what order relative to the object
        // handlers.
        StartScripts("Events = {}\nfunction Game.StopUsingItem(game) table.insert(Events, 'StopUsingItem') end\n");
        MakeGame();
        room = AddScene(game, "Room");
        a = AddObject(room, "A", 100, 100, 100, 100);
        b = AddObject(room, "B", 300, 100, 100, 100);
    }

    // A handler that notes "<object>:<event>" and answers `answer` (nil for none).
    void Note(Object* object, const char* event, const char* answer = "nil") {
        // The Lua source is built as text: `answer` is spliced in as a Lua expression ("true",
        // "false" or "nil"), and the event name goes both into the handler key and into the noted
        // string, so names such as "UsedItem;/Inventory/Key" show up verbatim in the expectations.
        AddHandler(object, event,
                   "return function(this, arg) table.insert(Events, '" + object->GetName() + ":" + event +
                       "') return " + answer + " end");
    }
    // Notes every mouse event an object can receive, so any unexpected routing shows up in the
    // taken string.
    void NoteMouse(Object* object) {
        for (const char* event : {"MouseDown", "MouseUp", "Click", "LockedClick", "MouseOver", "MouseOut"})
            Note(object, event);
    }
    // Reads the notes and empties the table, so each expectation sees only what happened since the
    // previous take; calling it and ignoring the result discards setup noise.
    std::string TakeEvents() {
        const std::string events = Eval("table.concat(Events, ' ')");
        Run("Events = {}");
        return events;
    }

    Scene* room = nullptr;
    Object* a = nullptr;
    Object* b = nullptr;
};

// The left button's bit in the buttons mask; 0 means no button is held, so a frame with Left after
// a frame with 0 is a press and the reverse is a release.
constexpr uint32_t Left = 1;

TEST_F(GameInputTest, ClickOnTheSameObjectReachesItsLuaHandlersInTheSameFrame) {
    NoteMouse(a);
    // Only hovering: the first frame over A raises MouseOver and nothing else.
    Frame(150, 150, 0);
    EXPECT_EQ(TakeEvents(), "A:MouseOver");
    Frame(150, 150, Left);
    EXPECT_EQ(TakeEvents(), "A:MouseDown");
    EXPECT_EQ(game->GetMouseDownObject(), a);
    // The second frame with the button still held is neither a new press nor a release.
    Frame(150, 150, Left);
    EXPECT_EQ(TakeEvents(), "") << "a held button does nothing more";
    Frame(150, 150, 0);
    // Release over the pressed object raises MouseUp and then Click in the same frame, and clears
    // the pressed object.
    EXPECT_EQ(TakeEvents(), "A:MouseUp A:Click");
    EXPECT_EQ(game->GetMouseDownObject(), nullptr);
    Frame(500, 500, 0);
    EXPECT_EQ(TakeEvents(), "A:MouseOut");
    EXPECT_EQ(game->GetMouseOverObject(), nullptr);
}

// A tap or a quick click: the press and the release reach the pump between two frames. The press
// frame raises "MouseDown", the next "MouseUp" and "Click"; two such clicks give two clicks.
TEST_F(GameInputTest, PressAndReleaseBetweenTwoFramesStillClick) {
    // A standalone renderer receives the raw SDL events. The 300 x 300 window lets a finger's
    // position, given as a fraction of the window, resolve to a point; the expectations show that
    // both 0.5 and pixel 150 land on A.
    Renderer renderer;
    renderer.viewportRight = 1366;
    renderer.viewportBottom = 768;
    renderer.windowWidth = 300;
    renderer.windowHeight = 300;
    // One press and its release, handed to the pump together.
    const auto quickClick = [&](bool finger) {
        for (const bool down : {true, false}) {
            SDL_Event event{};
            if (finger) {
                event.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
                event.tfinger.fingerId = 3;
                event.tfinger.x = event.tfinger.y = 0.5f; // the middle of the 300 x 300 window: over A
            } else {
                event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                event.button.button = SDL_BUTTON_LEFT;
                event.button.x = event.button.y = 150;
            }
            renderer.HandleSDLEvent(event);
        }
    };
    NoteMouse(a);
    Frame(150, 150, 0);
    TakeEvents();
    // Each case queues all its presses and releases before any update, mimicking input that
    // arrives faster than frames.
    const struct {
        const char* name;
        bool finger;
        int clicks;
    } cases[] = {{"one click", false, 1}, {"two clicks", false, 2}, {"a tap", true, 1}, {"two taps", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.clicks; ++i)
            quickClick(c.finger);
        // Each queued click needs two updates: the first consumes the press and raises MouseDown,
        // the second consumes the release and raises MouseUp and Click. Two clicks therefore take
        // four updates and must not merge into one.
        for (int i = 0; i < c.clicks; ++i) {
            game->Update(0.0);
            EXPECT_EQ(TakeEvents(), "A:MouseDown");
            game->Update(0.0);
            EXPECT_EQ(TakeEvents(), "A:MouseUp A:Click");
        }
        // After the last release, one more update must raise nothing and leave no object marked as
        // pressed.
        game->Update(0.0);
        EXPECT_EQ(TakeEvents(), "");
        EXPECT_EQ(game->GetMouseDownObject(), nullptr);
    }
}

// Pressing on A and releasing over B asks B two questions in turn. Only if B answers true to
// IsNotUsable is it asked IsNotClickable, and only when both are true does A get its Click, or
// LockedClick when A is locked. With no handler at all, B gives no click.
TEST_F(GameInputTest, ReleaseElsewhereClicksOnlyWhenTheOtherObjectAgrees) {
    const struct {
        const char* name;
        const char* notUsable;   // B's answer to "IsNotUsable" (empty: no handler)
        const char* notClickable;
        bool lockedA;
        float releaseX;
        const char* expected;
    } cases[] = {
        {"no handlers on B: no click", "", "", false, 350, "A:MouseUp B:MouseUp"},
        {"B usable", "false", "true", false, 350, "B:IsNotUsable A:MouseUp B:MouseUp"},
        {"B not usable but clickable", "true", "false", false, 350,
         "B:IsNotUsable B:IsNotClickable A:MouseUp B:MouseUp"},
        {"B neither: A is clicked", "true", "true", false, 350,
         "B:IsNotUsable B:IsNotClickable A:MouseUp A:Click B:MouseUp"},
        {"locked A gets the locked click", "true", "true", true, 350,
         "B:IsNotUsable B:IsNotClickable A:MouseUp A:LockedClick B:MouseUp"},
        {"release over nothing", "true", "true", false, 700, "A:MouseUp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the game and both objects, so handlers and lock state from an earlier
        // case cannot leak into the next.
        DropGame();
        MakeGame();
        room = AddScene(game, "Room");
        a = AddObject(room, "A", 100, 100, 100, 100);
        b = AddObject(room, "B", 300, 100, 100, 100);
        for (const char* event : {"MouseUp", "Click", "LockedClick"}) {
            Note(a, event);
            Note(b, event);
        }
        // An empty answer means no handler is added; `*c.notUsable` is false only for the empty
        // string.
        if (*c.notUsable) Note(b, "IsNotUsable", c.notUsable);
        if (*c.notClickable) Note(b, "IsNotClickable", c.notClickable);
        a->SetLocked(c.lockedA);
        // Hover and press on A first, then drop those notes so only the release's events are
        // compared.
        Frame(150, 150, 0);
        Frame(150, 150, Left);
        TakeEvents();
        // Release at x 350 is over B; x 700 is over nothing, where only A's MouseUp is expected
        // and no question is asked.
        Frame(c.releaseX, 150, 0);
        // The questions run at once; the dispatched events when the scene update reaches each
        // object, in the scene's order.
        EXPECT_EQ(TakeEvents(), c.expected);
    }
}

// The cursor object has no picking, so it is never the object under the mouse. It still sees each
// dispatched mouse event before A, and a true answer takes the event away from A.
TEST_F(GameInputTest, TheCursorObjectSeesDispatchedEventsFirstAndCanTakeThem) {
    Scene* cursors = AddScene(game, "Cursors");
    Object* cursor = AddObject(cursors, "default_cursor");
    cursor->SetPickingType(PickingType::None);
    game->SetCursorObject(cursor);
    // Answering true to MouseDown means A's MouseDown handler never runs; MouseUp and Click answer
    // false, so A receives them after the cursor.
    Note(cursor, "MouseDown", "true");
    Note(cursor, "MouseUp", "false");
    Note(cursor, "Click", "false");
    NoteMouse(a);
    a->SetFocusable(true);
    Frame(150, 150, 0);
    TakeEvents();
    Frame(150, 150, Left);
    // The press is taken by the cursor, yet the next two checks show the game still records A as
    // pressed and gives it the keyboard focus.
    EXPECT_EQ(TakeEvents(), "default_cursor:MouseDown");
    // A taken press still marks the pressed object and moves the focus.
    EXPECT_EQ(game->GetMouseDownObject(), a);
    EXPECT_EQ(game->GetKeyboardFocusObject(), a);
    Frame(150, 150, 0);
    EXPECT_EQ(TakeEvents(), "default_cursor:MouseUp default_cursor:Click A:MouseUp A:Click");
}

// When selected_item holds an object, a press asks that item's Use handler first instead of
// pressing. Key sits at 900,700, well away from A.
TEST_F(GameInputTest, APressWithAHeldItemUsesTheItemInsteadOfPressing) {
    Scene* inventory = AddScene(game, "Inventory");
    Object* key = AddObject(inventory, "Key", 900, 700, 10, 10);
    const struct {
        const char* name;
        const char* handlerOnA; // the item event A handles, empty for none
        const char* useAnswer;
        const char* expected;
    } cases[] = {
        {"a used-item handler wins and keeps the item", "UsedItem;/Inventory/Key", "true",
         "Key:Use A:UsedItem;/Inventory/Key"},
        {"an info handler ends the use", "InfoItem;/Inventory/Key", "true",
         "Key:Use StopUsingItem A:InfoItem;/Inventory/Key"},
        {"the other-info handler", "OtherInfoItem", "true", "Key:Use StopUsingItem A:OtherInfoItem"},
        {"no handler: only the question", "", "true", "Key:Use StopUsingItem"},
        {"an item that refuses keeps being held", "", "false", "Key:Use"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DropGame();
        MakeGame();
        room = AddScene(game, "Room");
        a = AddObject(room, "A", 100, 100, 100, 100);
        inventory = AddScene(game, "Inventory");
        key = AddObject(inventory, "Key", 900, 700, 10, 10);
        Note(a, "MouseDown");
        Note(a, "MouseUp");
        if (*c.handlerOnA) Note(a, c.handlerOnA);
        // Key answers Use with true or false. With false nothing more happens and the item stays
        // held. With true, A's matching item handler runs; except for UsedItem, StopUsingItem is
        // also called, and the expected strings show it noted before A's handler.
        Note(key, "Use", c.useAnswer);
        game->SetProperty("selected_item", Property(static_cast<Scriptable*>(key)));
        Frame(150, 150, 0);
        Frame(150, 150, Left);
        EXPECT_EQ(TakeEvents(), c.expected);
        // A press spent on an item leaves no pressed object, so the following release has nothing
        // to click.
        EXPECT_EQ(game->GetMouseDownObject(), nullptr);
        Frame(150, 150, 0);
        EXPECT_EQ(TakeEvents(), "") << "the release after a used item raises nothing";
    }
}

// While the frame loop's pause screen shows, only the pause scene updates. A click anywhere else
// must not wait in an object's queue and act when the game resumes; the pause scene's own objects
// get their clicks at once; a press made before the pause is not clicked by its release.
TEST_F(GameInputTest, WhileThePauseScreenShowsTheMouseReachesThePauseSceneAlone) {
    // The pause scene starts inactive; ShowPauseScreen is what brings it up.
    Scene* pause = AddScene(game, "Pause");
    Object* resume = AddObject(pause, "Resume", 500, 500, 100, 100);
    pause->SetActiveFlag(false);
    game->PauseScene = pause;
    NoteMouse(a);
    NoteMouse(b);
    NoteMouse(resume);
    // The frame loop's paused frame.
    const auto pausedFrame = [&](float x, float y, uint32_t buttons) {
        CurrentMouseState.x = x;
        CurrentMouseState.y = y;
        CurrentMouseState.buttons = buttons;
        game->ProcessMouse();
        game->UpdatePauseScene(0.0);
        game->StoreLastMouseState();
    };
    Frame(150, 150, 0);
    Frame(150, 150, Left);
    // A is pressed before the pause, so the test can check that this press is never completed by a
    // later release.
    EXPECT_EQ(TakeEvents(), "A:MouseOver A:MouseDown");

    game->ShowPauseScreen();
    // Clicks on A and B during the pause raise nothing on them. The only game-side note is A's
    // MouseOut, as the hover leaves A.
    for (const float x : {150.0f, 350.0f}) { // A, then B
        pausedFrame(x, 150, Left);
        pausedFrame(x, 150, 0);
    }
    pausedFrame(550, 550, Left);
    pausedFrame(550, 550, 0);
    EXPECT_EQ(TakeEvents(), "A:MouseOut Resume:MouseOver Resume:MouseDown Resume:MouseUp Resume:Click");

    // Resume order: the pause scene ends first, then RestorePausedState restores what the pause
    // set aside.
    pause->Deactivate();
    game->RestorePausedState();
    // Two full frames after the resume would run anything queued during the pause. Only the hover
    // change is expected, and the earlier press on A stays uncompleted.
    Frame(550, 550, 0);
    Frame(150, 150, 0);
    EXPECT_EQ(TakeEvents(), "Resume:MouseOut A:MouseOver") << "clicks made during the pause acted after it";
    EXPECT_EQ(game->GetMouseDownObject(), nullptr);
    // Resumed, the game is clicked as before.
    Frame(150, 150, Left);
    Frame(150, 150, 0);
    EXPECT_EQ(TakeEvents(), "A:MouseDown A:MouseUp A:Click");
}

// The frame loop's pause over a running game whose object A has the keyboard focus. The pause
// scene holds a Resume button that ends the pause when clicked and a text field.
class GameInputPauseTest : public GameInputTest {
protected:
    // Field spans 700..800 by 500..550, so 750,525 is inside it. Resume's Lua Click handler
    // deactivates the pause scene itself, as a real Resume button would.
    void MakeScenes() {
        room = AddScene(game, "Room");
        a = AddObject(room, "A", 100, 100, 100, 100);
        b = AddObject(room, "B", 300, 100, 100, 100);
        pause = AddScene(game, "Pause");
        resume = AddObject(pause, "Resume", 500, 500, 100, 100);
        field = AddObject(pause, "Field", 700, 500, 100, 50);
        pause->SetActiveFlag(false);
        game->PauseScene = pause;
        for (const char* event :
             {"MouseDown", "MouseUp", "Click", "IsNotUsable", "FocusGained", "FocusLost", "CharPressed"})
            Note(a, event);
        for (const char* event : {"FocusGained", "FocusLost", "CharPressed"})
            Note(field, event);
        Note(resume, "MouseDown");
        Note(resume, "MouseUp");
        AddHandler(
            resume, "Click",
            "return function(this) table.insert(Events, 'Resume:Click') Scene.Deactivate('/Pause/') end");
        a->SetFocusable(true);
        field->SetFocusable(true);
        // Hover A, give it the focus, then drop the FocusGained note, so every case starts with A
        // focused and an empty note list.
        Frame(150, 150, 0);
        game->FocusKeyboard(a);
        TakeEvents();
    }
    // The frame loop's paused frame; once the pause scene has ended itself, the resume.
    void PausedFrame(float x, float y, uint32_t buttons) {
        CurrentMouseState.x = x;
        CurrentMouseState.y = y;
        CurrentMouseState.buttons = buttons;
        game->ProcessMouse();
        game->UpdatePauseScene(0.0);
        game->StoreLastMouseState();
        if (!game->IsPauseSceneActive()) game->RestorePausedState();
    }
    // A press then a release at 550,550, inside Resume, which ends the pause.
    void ClickResume() {
        PausedFrame(550, 550, Left);
        PausedFrame(550, 550, 0);
    }

    Scene* pause = nullptr;
    Object* resume = nullptr;
    Object* field = nullptr;
    // Holds the game's Save output written during the pause, so the case's check can load it back
    // after the resume.
    std::string savedRecord;
};

// While the pause shows nothing of the game's own takes input, and nothing given to the pause acts
// once the game has resumed: after the resume the player types a character, and A's "CharPressed"
// for it is all the game sees.
TEST_F(GameInputPauseTest, NothingGivenToThePauseReachesTheGame) {
    const std::string clickResume = "Resume:MouseDown Resume:MouseUp Resume:Click";
    const struct {
        const char* name;
        std::function<void()> before; // while the game runs
        std::function<void()> during; // while the pause shows, ending it
        std::string duringEvents;
        // When true, the first frame after the resume still holds the left button, and the release
        // falls on the second frame.
        bool heldAtResume; // the button is released in the second frame after the resume
        std::function<void()> check;
    } cases[] = {
        {"one click on Resume ends the pause and leaves the game's focus as it was", [] {},
         [&] { ClickResume(); }, clickResume, false,
         [&] {
             EXPECT_EQ(game->GetKeyboardFocusObject(), a);
             EXPECT_TRUE(a->GetHasKeyboardFocus());
         }},
        {"a held item leaves the press to Resume",
         [&] {
             // A held item is set up, but a press on Resume during the pause must not ask the
             // item's Use; the check confirms the item is still held.
             Object* key = AddObject(AddScene(game, "Inventory"), "Key", 900, 700, 10, 10);
             Note(key, "Use", "true");
             game->SetProperty("selected_item", Property(static_cast<Scriptable*>(key)));
         },
         [&] { ClickResume(); }, clickResume, false,
         [&] { EXPECT_NE(game->GetProperty("selected_item").GetScriptable(), nullptr) << "no longer held"; }},
        {"the cursor object is not asked",
         [&] {
             Object* cursor = AddObject(AddScene(game, "Cursors"), "default_cursor");
             cursor->SetPickingType(PickingType::None);
             game->SetCursorObject(cursor);
             for (const char* event : {"MouseDown", "MouseUp", "Click"})
                 Note(cursor, event, "true");
         },
         [&] { ClickResume(); }, clickResume, false, [] {}},
        {"characters typed with no focus in the pause are dropped", [] {},
         [&] {
             // No object has the focus inside the pause, so this 'x' must not reach A either
             // during or after the pause.
             game->AddTypedCharacter('x');
             PausedFrame(550, 550, 0);
             // The pause scene ends itself: nothing else moved the focus.
             pause->Deactivate();
             PausedFrame(550, 550, 0);
         },
         "", false, [] {}},
        {"the pause's field takes the focus and the characters typed in it", [] {},
         [&] {
             PausedFrame(750, 525, Left);
             PausedFrame(750, 525, 0);
             game->AddTypedCharacter('y');
             PausedFrame(750, 525, 0);
             ClickResume();
         },
         "Field:FocusGained Field:CharPressed Field:FocusLost " + clickResume, false,
         [&] {
             EXPECT_EQ(game->GetKeyboardFocusObject(), a);
             EXPECT_FALSE(field->GetHasKeyboardFocus());
         }},
        {"a script focuses the pause's field but not a game object", [&] { b->SetFocusable(true); },
         [&] {
             // Focusing B, a game object, is refused with a warning while the pause shows;
             // focusing Field, a pause object, is allowed.
             game->FocusKeyboard(b);
             game->FocusKeyboard(field);
             PausedFrame(550, 550, 0);
             ClickResume();
         },
         "Field:FocusGained Field:FocusLost " + clickResume, false,
         [&] {
             EXPECT_EQ(game->GetKeyboardFocusObject(), a);
             EXPECT_FALSE(b->GetHasKeyboardFocus());
             EXPECT_TRUE(
                 Warned("Object `/Room/B` cannot take the keyboard focus while the pause screen shows"));
         }},
        {"the scripts' focus is the pause's while it shows", [&] { b->SetFocusable(true); },
         [&] {
             // From Lua the same rule holds, and reading the focus back returns the pause's field
             // rather than A.
             Run("Game.SetKeyboardFocusObject('/', '/Room/B')");
             Run("Game.SetKeyboardFocusObject('/', '/Pause/Field')");
             EXPECT_EQ(Eval("Scriptable.GetPath(Game.GetKeyboardFocusObject('/'))"), "/Pause/Field");
             game->AddTypedCharacter('y');
             PausedFrame(550, 550, 0);
             ClickResume();
         },
         "Field:CharPressed Field:FocusLost " + clickResume, false,
         [&] {
             EXPECT_EQ(game->GetKeyboardFocusObject(), a);
             EXPECT_TRUE(
                 Warned("Object `/Room/B` cannot take the keyboard focus while the pause screen shows"));
         }},
        {"the focus is lost again: the first values set aside stay",
         [&] {
             game->BlockInput();
             game->UseHardwareCursors = false;
         },
         [&] {
             // A second ShowPauseScreen while already paused must not overwrite the values saved
             // by the first. The check shows the block counter of 1 and software cursors coming
             // back, not the pause's own values.
             game->ShowPauseScreen();
             ClickResume();
         },
         clickResume, false,
         [&] {
             EXPECT_EQ(game->GetBlockInputCounter(), 1) << "input blocked again, as before the pause";
             EXPECT_FALSE(game->UseHardwareCursors) << "software cursors again";
             EXPECT_TRUE(pause->GetProperty("WasInputBlocked").GetBool());
         }},
        {"a script focuses the pause's field and a script ends the pause", [] {},
         [&] {
             // Both the focus and the end of the pause come from scripts; one paused frame then
             // restores the state.
             Run("Game.FocusKeyboard('/', '/Pause/Field')");
             Run("Scene.Deactivate('/Pause/')");
             PausedFrame(550, 550, 0);
         },
         "Field:FocusGained Field:FocusLost", false,
         [&] {
             EXPECT_EQ(game->GetKeyboardFocusObject(), a);
             EXPECT_FALSE(field->GetHasKeyboardFocus());
         }},
        {"a save under the pause records the game as the pause found it",
         [&] {
             // A profile is created so that SaveProfileData has a file to write. The two
             // BlockInput calls and the cursor setting give the saved record state that differs
             // from what the pause puts in place.
             game->CreateProfile(0, "Ann");
             game->BlockInput();
             game->BlockInput();
             game->UseHardwareCursors = false;
         },
         [&] {
             // The button is held on Resume while saving, so a record taken from the paused state
             // would carry a pressed object.
             PausedFrame(550, 550, Left);
             Serializer writer;
             writer.BeginWrite();
             game->Save(writer);
             savedRecord = writer.GetOutput();
             game->SaveProfileData();
             PausedFrame(550, 550, 0);
         },
         clickResume, false,
         [&] {
             EXPECT_NE(ReadFile(SaveRoot() + "0/profile.xml").find("<UseHardwareCursors>false</>"),
                       std::string::npos)
                 << ReadFile(SaveRoot() + "0/profile.xml");
             Serializer reader;
             // The loaded record must show the pre-pause state: counter 2, no hovered or pressed
             // object, and A focused.
             ASSERT_TRUE(reader.BeginReadText("<game>" + savedRecord + "</>", SaveTrust::PlayerFile));
             game->Load(reader);
             EXPECT_EQ(game->GetBlockInputCounter(), 2) << savedRecord;
             EXPECT_EQ(game->GetMouseOverObject(), nullptr) << savedRecord;
             EXPECT_EQ(game->GetMouseDownObject(), nullptr) << savedRecord;
             EXPECT_EQ(game->GetKeyboardFocusObject(), a) << savedRecord;
         }},
        {"a press on Resume released after the resume", [] {},
         [&] {
             // Resume is pressed but never clicked, and the pause ends while the button is still
             // down. The check shows the release after the resume presses nothing.
             PausedFrame(550, 550, Left);
             // The pause scene ends itself while the button is still held.
             pause->Deactivate();
             PausedFrame(550, 550, Left);
         },
         "Resume:MouseDown", true, [&] { EXPECT_EQ(game->GetMouseDownObject(), nullptr); }},
    };
    // For each case: a fresh game and scenes, the case's pre-pause setup, the pause, and the
    // during steps that must end it. Then a 'z' is typed and two frames run; A's CharPressed alone
    // proves that A has the focus again and that nothing from the pause acted late.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DropGame();
        MakeGame();
        MakeScenes();
        c.before();
        game->ShowPauseScreen();
        c.during();
        EXPECT_EQ(TakeEvents(), c.duringEvents);
        if (game->IsPauseSceneActive()) {
            ADD_FAILURE() << "the pause has not ended";
            continue;
        }
        game->AddTypedCharacter('z');
        Frame(150, 150, c.heldAtResume ? Left : 0);
        Frame(150, 150, 0);
        EXPECT_EQ(TakeEvents(), "A:CharPressed");
        c.check();
    }
}

TEST_F(GameInputTest, BlockedInputStopsMouseRoutingButNotTheKeyboard) {
    NoteMouse(a);
    a->SetFocusable(true);
    Note(a, "CharPressed");
    // BlockInput counts: two calls give 2, and routing stays off until the counter reaches 0.
    game->BlockInput();
    game->BlockInput();
    EXPECT_EQ(game->GetBlockInputCounter(), 2);
    Frame(150, 150, 0);
    Frame(150, 150, Left);
    Frame(150, 150, 0);
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_EQ(game->GetMouseOverObject(), nullptr);
    // While input is blocked, the position is still recorded but no hover, press or click is
    // routed.
    EXPECT_EQ(game->GetCurrentMousePos().x, 150.0f) << "the position is still followed";
    // The keyboard is not blocked: the focused object still receives typed characters.
    game->FocusKeyboard(a);
    game->AddTypedCharacter('x');
    Frame(150, 150, 0);
    EXPECT_EQ(TakeEvents(), "A:CharPressed");
    // Three unblocks after two leave the counter at 0, not -1.
    for (int i = 0; i < 3; ++i)
        game->UnblockInput();
    EXPECT_EQ(game->GetBlockInputCounter(), 0) << "never below 0";
    // MouseOver appears only now, because no hover was recorded while blocked.
    Frame(150, 150, 0);
    EXPECT_EQ(TakeEvents(), "A:MouseOver");
}

// A counter below 0 would block the mouse for good: no way of changing it leaves it there.
TEST_F(GameInputTest, TheInputBlockingCounterNeverGoesBelowZero) {
    // Asked for a negative value, the counter stays at 0 and the mouse is still routed.
    game->SetBlockInputCounter(-1);
    // The counter was asked to go to -1; a routed MouseOver proves it stayed at 0.
    Note(a, "MouseOver");
    Frame(150, 150, 0);
    EXPECT_EQ(TakeEvents(), "A:MouseOver");

    const struct {
        const char* name;
        std::function<void()> change;
        int32_t expected;
    } cases[] = {
        {"unblocking at 0", [&] { game->UnblockInput(); }, 0},
        {"a script sets a negative value", [&] { game->SetBlockInputCounter(-3); }, 0},
        {"a script sets a positive value", [&] { game->SetBlockInputCounter(2); }, 2},
        {"a game file holds a negative value",
         [&] {
             Serializer reader;
             // A negative value read from a player save file is also clamped to 0.
             ASSERT_TRUE(reader.BeginReadText("<game><BlockInputCounter>-2</></>", SaveTrust::PlayerFile));
             game->Load(reader);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 0, so the result depends only on that case's change.
        game->SetBlockInputCounter(0);
        c.change();
        EXPECT_EQ(game->GetBlockInputCounter(), c.expected);
    }
}

TEST_F(GameInputTest, KeyboardFocusFollowsPressesAndRaisesItsEventsOnce) {
    a->SetFocusable(true);
    for (Object* object : {a, b}) {
        Note(object, "FocusGained");
        Note(object, "FocusLost");
    }
    Frame(150, 150, 0);
    // A press on a focusable object gives it the focus and raises FocusGained once.
    Frame(150, 150, Left);
    EXPECT_EQ(TakeEvents(), "A:FocusGained");
    EXPECT_TRUE(a->GetHasKeyboardFocus());
    game->FocusKeyboard(a);
    EXPECT_EQ(TakeEvents(), "") << "focusing the focused object raises nothing";
    Frame(150, 150, 0);
    // B was never made focusable, so pressing it takes the focus away from A and leaves none.
    Frame(350, 150, 0);
    Frame(350, 150, Left);
    EXPECT_EQ(TakeEvents(), "A:FocusLost") << "a press on an object that takes no focus drops it";
    EXPECT_FALSE(a->GetHasKeyboardFocus());
    EXPECT_EQ(game->GetKeyboardFocusObject(), nullptr);
    // Focus A, then lose it with false: only FocusGained is noted, so the loss with this argument
    // raises no FocusLost here.
    game->FocusKeyboard(a);
    game->LoseKeyboardFocus(false);
    EXPECT_EQ(TakeEvents(), "A:FocusGained");
}

TEST_F(GameInputTest, TypedCharactersGoToTheFocusAndKeysToGlobalReceiversOtherwise) {
    // The argument is concatenated as a number, so 'h' is noted as char104 and 0x263A as char9786.
    AddHandler(a, "CharPressed", "return function(this, arg) table.insert(Events, 'char' .. arg) end");
    AddHandler(b, "KeyPressed", "return function(this, arg) table.insert(Events, 'key' .. arg) end");
    // B becomes a global KeyPressed receiver, which is reached only while no object has the
    // keyboard focus.
    game->RegisterGlobalEvent(InternString("KeyPressed"), b);

    game->FocusKeyboard(a);
    // A key newly pressed while A has the focus must not raise KeyPressed; the typed characters
    // are consumed by the frame.
    KeyboardState[4] = 1;
    game->AddTypedCharacter('h');
    game->AddTypedCharacter(0x263A);
    Frame(0, 0, 0);
    EXPECT_EQ(TakeEvents(), "char104 char9786") << "no KeyPressed while an object has the focus";
    EXPECT_TRUE(game->GetTypedCharacters().empty());

    game->LoseKeyboardFocus(true);
    game->AddTypedCharacter('q');
    // Key 4 goes from 0 to 1 and counts. Key 7 holds 2 and does not count. Key 270 counts. Key 271
    // lies past the keys that raise KeyPressed, so 270 is the last one included.
    PreviousKeyboardState[4] = 0;
    KeyboardState[4] = 1;
    KeyboardState[7] = 2;   // only a byte of exactly 1 counts
    KeyboardState[270] = 1;
    KeyboardState[271] = 1; // beyond the keys that raise it
    Frame(0, 0, 0);
    EXPECT_EQ(TakeEvents(), "key4 key270");
    EXPECT_TRUE(game->GetTypedCharacters().empty()) << "characters without focus are dropped";

    // Copying the current state into the previous one makes every key look held, and a held key is
    // not pressed again.
    std::copy(KeyboardState, KeyboardState + KeyboardStateSize, PreviousKeyboardState);
    Frame(0, 0, 0);
    EXPECT_EQ(TakeEvents(), "") << "a held key is pressed once";

    // Key 4 is made new again, but B's scene is inactive, so its receiver is skipped.
    room->SetActiveFlag(false);
    PreviousKeyboardState[4] = 0;
    Frame(0, 0, 0);
    EXPECT_EQ(TakeEvents(), "") << "a receiver in an inactive scene is skipped";
}

TEST_F(GameInputTest, PlayTimeAndTheLastMouseStateFollowTheUpdate) {
    // The fourth argument is the frame's time step; play time sums to 0.25 + 0.5 = 0.75.
    Frame(10, 20, Left, 0.25);
    Frame(30, 40, 0, 0.5);
    EXPECT_DOUBLE_EQ(game->GetTotalGameTime(), 0.75);
    EXPECT_EQ(game->GetLastMousePos().x, 30.0f);
    EXPECT_EQ(game->GetLastMousePos().y, 40.0f);
    EXPECT_EQ(game->GetLastButtons(), 0u);
    // The left button is held at 50,60 while the last stored buttons were 0, so ProcessMouse sees
    // a press.
    CurrentMouseState = {Left, 50.0f, 60.0f, {}, 0};
    game->ProcessMouse();
    EXPECT_TRUE(game->WasMouseButtonPressed());
    // Storing makes the current buttons the last ones, so the same held button no longer counts as
    // a press.
    game->StoreLastMouseState();
    EXPECT_FALSE(game->WasMouseButtonPressed());
    // ProcessMouse and StoreLastMouseState add no time; only the update advances the play time.
    EXPECT_DOUBLE_EQ(game->GetTotalGameTime(), 0.75) << "only the update counts play time";
}

} // namespace
} // namespace ZYL::Testing
