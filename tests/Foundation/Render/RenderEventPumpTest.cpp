// The SDL event pump: engine events, mouse and first-finger state, minimise and resize, the event watch.
#include "fixtures/RenderRecordingDevice.h"

#include <gmock/gmock.h>

#include <cstring>
#include <thread>

namespace ZYL {
namespace {

using ::testing::ElementsAre;
using Testing::RecordingRendererTest;

// Each test gets a fresh 800 by 600 renderer and pushes real SDL events into SDL's own queue, so
// the pump reads them exactly as it reads input from the window.
class RenderEventPumpTest : public RecordingRendererTest {
protected:
    // Starting the renderer can leave window events in SDL's queue and engine events in the
    // renderer. Flushing the one and draining the other means a test's first Pump returns only
    // what that test pushed.
    void SetUp() override {
        RecordingRendererTest::SetUp();
        Start(800, 600);
        // The mouse state is shared by every test, so it is cleared before each one runs.
        CurrentMouseState = {};
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        renderer->TakeAppEvents();
    }

    // SDL_PushEvent returns 1 when the event was queued; any other result fails with SDL's error
    // text.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void Window(uint8_t kind, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        // The event carries the renderer's own window ID, as SDL would give an event for that
        // window.
        e.window.windowID = SDL_GetWindowID(renderer->window);
        e.window.data1 = data1;
        e.window.data2 = data2;
        Push(e);
    }
    void Key(SDL_Keycode key, uint16_t mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        Push(e);
    }
    void Text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copying one byte short of the buffer keeps the last byte zero from the zeroed event, so
        // the text always ends.
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        Push(e);
    }
    void Button(uint32_t type, uint8_t button, int x, int y, uint32_t which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        // which stays 0 for a real mouse; passing SDL_TOUCH_MOUSEID marks a mouse event that SDL
        // made from touch.
        e.button.which = which;
        Push(e);
    }
    void Finger(uint32_t type, int64_t id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        // Like SDL's own finger events, x and y run from 0 to 1. The pump scales them by the
        // window size, so 0.5 becomes 400 pixels on the 800-pixel width.
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void Plain(uint32_t type) {
        SDL_Event e{};
        e.type = type;
        Push(e);
    }
    // TakeAppEvents empties the renderer's list, so each Pump returns only the events of its own
    // pass.
    std::vector<uint32_t> Pump() {
        renderer->PumpSDLEvents();
        return renderer->TakeAppEvents();
    }
};

// The queue is read in push order. SDL_APP_TERMINATING and the window move yield no engine event.
// The key-down of a and the text a together give a single entry. Every key entry packs its code
// above a low byte of 7, so backspace, code 8, becomes (8 << 8) + 7 = 2055.
TEST_F(RenderEventPumpTest, EventsBecomeEngineEventsInOrder) {
    Plain(SDL_QUIT);
    Plain(SDL_APP_TERMINATING);
    Plain(SDL_APP_LOWMEMORY);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Window(SDL_WINDOWEVENT_MOVED, 10, 10);
    Key(SDLK_BACKSPACE, KMOD_NONE);
    Key(SDLK_TAB, KMOD_NONE);
    Key(SDLK_RETURN, KMOD_NONE);
    Key(SDLK_a, KMOD_NONE);
    Text("a");
    EXPECT_THAT(Pump(), ElementsAre(AppEventQuit, AppEventLowMemory, AppEventFocusLost, AppEventFocusGained,
                                    (8u << 8) + 7, (9u << 8) + 7, (13u << 8) + 7, (97u << 8) + 7));
    // A second pump with nothing pushed finds nothing, which shows the first pass consumed every
    // event.
    EXPECT_TRUE(Pump().empty());
}

// Alt+F4 quits only when exactly one Alt bit is set and no other modifier is. Num Lock or Caps
// Lock alongside Alt blocks the quit, as do both Alts together. An F4 that does not quit produces
// no engine event at all.
TEST_F(RenderEventPumpTest, AltF4QuitsOnlyWithExactlyOneAlt) {
    struct Case {
        uint16_t mod;
        bool quits;
    };
    const Case cases[] = {{KMOD_LALT, true},
                          {KMOD_RALT, true},
                          {KMOD_LALT | KMOD_NUM, false},
                          {KMOD_RALT | KMOD_CAPS, false},
                          {KMOD_LALT | KMOD_RALT, false},
                          {KMOD_NONE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mod);
        Key(SDLK_F4, c.mod);
        const auto events = Pump();
        // A quitting case must produce exactly one AppEventQuit and nothing else.
        EXPECT_EQ(events == std::vector<uint32_t>{AppEventQuit}, c.quits);
        if (!c.quits) {
            EXPECT_TRUE(events.empty());
        }
    }
}

// Each case is pushed and pumped alone, so every expected list belongs to one text event. A bad
// byte becomes one U+FFFD, and decoding resumes at the next byte, as the 'z' after it shows.
TEST_F(RenderEventPumpTest, TextInputQueuesEveryCodePoint) {
    struct Case {
        const char* text;
        std::vector<uint32_t> codes;
    };
    const std::vector<Case> cases = {
        {"\xC3\xA9", {0xE9}},             // e with acute accent: one character, not -61
        {"a\xE2\x82\xAC", {'a', 0x20AC}}, // euro sign
        {"\xF0\x9F\x99\x82", {0x1F642}},  // beyond the 16-bit range
        {"\xC3", {0xFFFD}},               // cut short
        {"\xFFz", {0xFFFD, 'z'}},         // not UTF-8 at all
        {"\xC0\xAF", {0xFFFD}},           // overlong
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text(c.text);
        std::vector<uint32_t> expected;
        for (uint32_t code : c.codes)
            expected.push_back(CharacterEvent(code));
        EXPECT_EQ(Pump(), expected);
    }
}

// Buttons are kept as bits shifted by SDL's button number. The pointer position follows the last
// motion or button event pumped.
TEST_F(RenderEventPumpTest, MouseButtonsAndPosition) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    motion.motion.y = 6;
    Push(motion);
    // Only the mouse state matters here, so the returned engine events are dropped.
    Pump();
    EXPECT_FLOAT_EQ(CurrentMouseState.x, 5);
    EXPECT_FLOAT_EQ(CurrentMouseState.y, 6);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 11, 21);
    Pump();
    // Left (1) and right (3) give (1 << 1) | (1 << 3) = 10. The position is that of the right
    // press, the later of the two.
    EXPECT_EQ(CurrentMouseState.buttons, (1u << 1) | (1u << 3));
    EXPECT_FLOAT_EQ(CurrentMouseState.x, 11);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22);
    Pump();
    EXPECT_EQ(CurrentMouseState.buttons, 1u << 3);
    EXPECT_FLOAT_EQ(CurrentMouseState.y, 22);
    // The mouse events SDL makes from touch are ignored.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 99, 99, SDL_TOUCH_MOUSEID);
    // A touch-made press changes neither the buttons nor the position.
    Pump();
    EXPECT_EQ(CurrentMouseState.buttons, 1u << 3);
    EXPECT_FLOAT_EQ(CurrentMouseState.x, 12);
}

// The first finger down becomes the tracked finger. It sets bit 1 << SDL_BUTTON_LEFT = 2 and moves
// the pointer to 0.5 × 800 = 400, 0.25 × 600 = 150.
TEST_F(RenderEventPumpTest, OnlyTheFirstFingerActsAsTheLeftButton) {
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    Pump();
    EXPECT_EQ(CurrentMouseState.buttons, 2u);
    EXPECT_FLOAT_EQ(CurrentMouseState.x, 400);
    EXPECT_FLOAT_EQ(CurrentMouseState.y, 150);
    EXPECT_EQ(renderer->trackedFingerId, 7);

    // A second finger neither moves the pointer nor releases anything.
    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    // Finger 8 goes down and up while finger 7 is tracked, so neither event reaches the mouse
    // state.
    Finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    SDL_Event move{};
    move.type = SDL_FINGERMOTION;
    move.tfinger.fingerId = 7;
    move.tfinger.x = 0.1f;
    Push(move);
    Pump();
    EXPECT_EQ(CurrentMouseState.buttons, 2u);
    EXPECT_FLOAT_EQ(CurrentMouseState.x, 400);

    // Lifting the tracked finger releases the left button even while the mouse holds it.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
    // Finger 7 lifts at 0.25 × 800 = 200, 0.5 × 600 = 300. trackedFingerId goes back to -1, so the
    // next finger down becomes the tracked one.
    Finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    Pump();
    EXPECT_EQ(CurrentMouseState.buttons, 0u);
    EXPECT_FLOAT_EQ(CurrentMouseState.x, 200);
    EXPECT_FLOAT_EQ(CurrentMouseState.y, 300);
    EXPECT_EQ(renderer->trackedFingerId, -1);
}

// The routing reads the buttons once a frame: every press and every release that arrived since
// the last reading gets a reading of its own, in order, also when several came in one pump.
TEST_F(RenderEventPumpTest, QuickPressesAndReleasesAreEachReadOnce) {
    // With SDL's numbering, L is 2 and R is 8.
    constexpr uint32_t L = 1u << SDL_BUTTON_LEFT, R = 1u << SDL_BUTTON_RIGHT;
    enum Kind { Down, Up, FingerDown, FingerUp };
    struct Input {
        Kind kind;
        uint8_t button;
        int x, y;
    };
    struct Case {
        const char* name;
        std::vector<Input> inputs;          // all in one pump
        std::vector<MouseSample> readings;  // then the readings, the last one the settled state
    };
    // Several events in one pump are kept as separate samples that Read returns oldest first.
    // Presses in a row share one sample at the later position, and so do releases in a row. The
    // chord's four events therefore read as L | R at (2, 2), then 0 at (4, 4). Once the samples
    // run out, Read keeps returning the settled state.
    const std::vector<Case> cases = {
        {"a click", {{Down, SDL_BUTTON_LEFT, 10, 20}, {Up, SDL_BUTTON_LEFT, 11, 21}}, {{L, 10, 20}, {0, 11, 21}, {0, 11, 21}}},
        {"a tap of the first finger", {{FingerDown, 0, 400, 150}, {FingerUp, 0, 200, 300}},
         {{L, 400, 150}, {0, 200, 300}, {0, 200, 300}}},
        {"two clicks",
         {{Down, SDL_BUTTON_LEFT, 1, 1}, {Up, SDL_BUTTON_LEFT, 2, 2}, {Down, SDL_BUTTON_LEFT, 3, 3}, {Up, SDL_BUTTON_LEFT, 4, 4}},
         {{L, 1, 1}, {0, 2, 2}, {L, 3, 3}, {0, 4, 4}, {0, 4, 4}}},
        {"a chord: both seen held, then both released",
         {{Down, SDL_BUTTON_LEFT, 1, 1}, {Down, SDL_BUTTON_RIGHT, 2, 2}, {Up, SDL_BUTTON_RIGHT, 3, 3}, {Up, SDL_BUTTON_LEFT, 4, 4}},
         {{L | R, 2, 2}, {0, 4, 4}, {0, 4, 4}}},
        {"a press that stays", {{Down, SDL_BUTTON_LEFT, 5, 6}}, {{L, 5, 6}, {L, 5, 6}}},
        {"the right button pressed and released while the left is held",
         {{Down, SDL_BUTTON_LEFT, 1, 1}, {Down, SDL_BUTTON_RIGHT, 2, 2}, {Up, SDL_BUTTON_RIGHT, 3, 3}},
         {{L | R, 2, 2}, {L, 3, 3}, {L, 3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing between cases keeps one case's unread samples from leaking into the next.
        CurrentMouseState = {};
        for (const Input& input : c.inputs) {
            switch (input.kind) {
            case Down: Button(SDL_MOUSEBUTTONDOWN, input.button, input.x, input.y); break;
            case Up: Button(SDL_MOUSEBUTTONUP, input.button, input.x, input.y); break;
            // The pixel position is divided back into a fraction of the window: 400 / 800 gives
            // 0.5.
            case FingerDown: Finger(SDL_FINGERDOWN, 7, input.x / 800.0f, input.y / 600.0f); break;
            case FingerUp: Finger(SDL_FINGERUP, 7, input.x / 800.0f, input.y / 600.0f); break;
            }
        }
        Pump();
        for (size_t i = 0; i < c.readings.size(); ++i) {
            SCOPED_TRACE(i);
            const MouseSample reading = CurrentMouseState.Read();
            EXPECT_EQ(reading.buttons, c.readings[i].buttons);
            EXPECT_FLOAT_EQ(reading.x, c.readings[i].x);
            EXPECT_FLOAT_EQ(reading.y, c.readings[i].y);
        }
    }

    // A press read in one frame and released later reads as before: held, then released.
    CurrentMouseState = {};
    // A press read in an earlier frame leaves nothing unread, so the later release is a single new
    // sample.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
    Pump();
    EXPECT_EQ(CurrentMouseState.Read().buttons, L);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1);
    Pump();
    EXPECT_EQ(CurrentMouseState.Read().buttons, 0u);
    EXPECT_TRUE(CurrentMouseState.unread.empty());
}

// Clicks that nobody reads (a long load) wait in a bounded list that still ends released.
TEST_F(RenderEventPumpTest, UnreadClicksAreBounded) {
    // 500 clicks arrive in ten pumps of 100 events each, far more than the unread list keeps.
    for (int i = 0; i < 500; ++i) {
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, i, 0);
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, i, 0);
        if (i % 50 == 49) Pump();
    }
    EXPECT_LE(CurrentMouseState.unread.size(), 64u);
    uint32_t previous = 0;
    int presses = 0;
    // The kept samples strictly alternate between pressed and released. The first one is a press,
    // since previous starts at 0.
    while (!CurrentMouseState.unread.empty()) {
        const MouseSample reading = CurrentMouseState.Read();
        EXPECT_NE(reading.buttons, previous);
        presses += reading.buttons != 0;
        previous = reading.buttons;
    }
    // Exactly 32 presses survive. Together with their releases that makes 64 samples, the bound,
    // and the final Read is the released state.
    EXPECT_EQ(presses, 32);
    EXPECT_EQ(CurrentMouseState.Read().buttons, 0u);
}

TEST_F(RenderEventPumpTest, MinimiseAndRestoreGateTheFrame) {
    Window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_THAT(Pump(), ElementsAre(AppEventMinimised));
    // minimised works as a flag: 1 after a minimise, 0 after a restore.
    EXPECT_EQ(renderer->minimised, 1);
    Window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_THAT(Pump(), ElementsAre(AppEventRestored));
    EXPECT_EQ(renderer->minimised, 0);
    // Setting the flag by hand shows that entering the foreground clears it, and reports a
    // restore, just as a window restore does.
    renderer->minimised = 1;
    Plain(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_THAT(Pump(), ElementsAre(AppEventRestored));
    EXPECT_EQ(renderer->minimised, 0);
}

TEST_F(RenderEventPumpTest, ResizeToTheSameSizeKeepsTheLetterbox) {
    // 123 is a marker value. The resize still reports AppEventResized but leaves the letterbox and
    // the device alone, because the size has not changed.
    renderer->unitsPerPixel = 123.0f; // recomputing would overwrite it
    Window(SDL_WINDOWEVENT_RESIZED, 800, 600);
    EXPECT_THAT(Pump(), ElementsAre(AppEventResized));
    EXPECT_EQ(renderer->unitsPerPixel, 123.0f);
    EXPECT_EQ(script.Count("Reset"), 0u);
}

TEST_F(RenderEventPumpTest, ResizeToANewSizeResetsToIt) {
    // Resizing the real window makes SDL queue events of its own. They are flushed so that only
    // the pushed resize is pumped.
    SDL_SetWindowSize(renderer->window, 1024, 768);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Window(SDL_WINDOWEVENT_RESIZED, 1024, 768);
    EXPECT_THAT(Pump(), ElementsAre(AppEventResized));
    EXPECT_EQ(renderer->windowWidth, 1024);
    EXPECT_EQ(renderer->windowHeight, 768);
    // 176 is the same origin the letterbox test expects for a 1024 by 768 window.
    EXPECT_FLOAT_EQ(renderer->visibleOriginX, 176.0f);
    EXPECT_THAT(script.Lines("Reset"), ElementsAre("Reset 1024x768 windowed=true"));
}

// OnAppEvent is the SDL event watch. It returns 1 for both events shown, but only
// SDL_APP_WILLENTERBACKGROUND calls the game's callback. The callback gets backgroundArgument and
// the value 0, and minimised is set whether or not a callback exists.
TEST_F(RenderEventPumpTest, BackgroundWatchCallsTheGameAndStopsDrawing) {
    struct Seen {
        void* argument = nullptr;
        int value = -1;
        int calls = 0;
    } seen;
    renderer->backgroundArgument = &seen;
    renderer->backgroundCallback = [](void* argument, int value) {
        auto* s = static_cast<Seen*>(argument);
        s->argument = argument;
        s->value = value;
        ++s->calls;
    };
    SDL_Event other{};
    other.type = SDL_APP_DIDENTERBACKGROUND;
    EXPECT_EQ(Renderer::OnAppEvent(renderer.get(), &other), 1);
    EXPECT_EQ(seen.calls, 0);
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    // SDL may deliver it on another thread.
    std::thread([&] { EXPECT_EQ(Renderer::OnAppEvent(renderer.get(), &background), 1); }).join();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.argument, &seen);
    EXPECT_EQ(seen.value, 0);
    EXPECT_EQ(renderer->minimised, 1);
    // Without a callback it still marks the window minimised.
    renderer->minimised = 0;
    renderer->backgroundCallback = nullptr;
    Renderer::OnAppEvent(renderer.get(), &background);
    EXPECT_EQ(renderer->minimised, 1);
}

TEST_F(RenderEventPumpTest, CursorOperationsForgetTheHardwareCursor) {
    // Any non-null value works as the remembered cursor that the reset must clear.
    renderer->currentHardwareCursor = reinterpret_cast<SDL_Cursor*>(uintptr_t(0x10));
    SDL_ShowCursor(SDL_ENABLE);
    ResetHardwareCursor();
    EXPECT_EQ(renderer->currentHardwareCursor, nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_ShowCursor(SDL_ENABLE);
    // Hiding the system cursor also leaves SDL's cursor disabled, even with a null argument.
    HideSystemCursor(nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

} // namespace
} // namespace ZYL
