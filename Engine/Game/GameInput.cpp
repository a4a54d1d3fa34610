// Input routing: the mouse turned into events on the objects under it, held items, keyboard focus,
// typed characters, pressed keys and the input-blocking counter.
#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Game/Game.h"
#include "Engine/Game/GameScripts.h"
#include "Engine/Scene/Objects/Object.h"

namespace ZYL {

namespace {

// Scancodes that can raise "KeyPressed": 0 to 270.
constexpr int KeyPressedScancodes = 271;

} // namespace

void Game::ProcessMouse() {
    const MouseSample mouse = CurrentMouseState.Read();
    float gameX = mouse.x;
    float gameY = mouse.y;
    bool insidePicture = true;
    if (TheRenderer) {
        TheRenderer->WindowToGame(mouse.x, mouse.y, gameX, gameY);
        insidePicture = TheRenderer->IsInsidePicture(mouse.x, mouse.y);
    }
    CurrentMousePos = {gameX, gameY};
    CurrentButtons = mouse.buttons != 0 && !insidePicture ? 0 : mouse.buttons;
    if (BlockInputCounter != 0) return;

    // While the frame loop's pause shows, nothing but the pause scene updates: an event queued
    // anywhere else would wait there and act at the resume, so the mouse reaches the pause scene
    // alone. The cursor object and a held item are the game's too and are passed by.
    Object* picked = FrameLoopPaused ? PickSubScene(PauseScene, Matrix3::Identity(), CurrentMousePos, true)
                                     : Pick(Matrix3::Identity(), CurrentMousePos, true);
    Object* cursor = FrameLoopPaused ? nullptr : CursorObject;
    if (picked != MouseOverObject) {
        if (MouseOverObject) MouseOverObject->ExecuteEvent("MouseOut", Property(CurrentMousePos));
        MouseOverObject = picked;
        if (picked) picked->ExecuteEvent("MouseOver", Property(CurrentMousePos));
    }

    const bool pressed = CurrentButtons != 0 && LastButtons == 0;
    const bool released = CurrentButtons == 0 && LastButtons != 0;
    if (pressed && MouseOverObject && (FrameLoopPaused || !UseHeldItem(MouseOverObject))) {
        Object* object = MouseOverObject;
        DispatchMouseEvent(cursor, "MouseDown", object, CurrentMousePos);
        MouseDownObject = object;
        if (object->GetFocusable())
            FocusKeyboard(object);
        else
            LoseKeyboardFocus(true);
    } else if (released && MouseDownObject && FrameLoopPaused && !IsInPauseScene(MouseDownObject)) {
        // Pressed before the pause: its release belongs to no one now.
        MouseDownObject = nullptr;
    } else if (released && MouseDownObject) {
        Object* down = MouseDownObject;
        Object* target = nullptr;
        if (MouseOverObject == down) {
            target = down;
        } else if (Object* over = MouseOverObject) {
            const bool notUsable = over->ExecuteQuestionEvent("IsNotUsable", Property(down), false);
            DispatchMouseEvent(cursor, "MouseUp", over, CurrentMousePos);
            if (notUsable && over->ExecuteQuestionEvent("IsNotClickable", Property(down), false)) target = down;
        }
        DispatchMouseEvent(cursor, "MouseUp", down, CurrentMousePos);
        if (target)
            DispatchMouseEvent(cursor, target->GetLocked() ? "LockedClick" : "Click", target,
                               CurrentMousePos);
        MouseDownObject = nullptr;
    }

    if (!CursorChangeDisabled) SetCursor(picked ? picked->GetCursor() : "default_cursor");
}

bool Game::IsInPauseScene(const Object* object) const {
    for (const Scene* scene = object ? object->GetParentScene() : nullptr; scene;
         scene = scene->GetParentScene())
        if (scene == PauseScene) return true;
    return false;
}

void Game::DispatchMouseEvent(Object* cursorObject, const char* name, Object* target, Point point) {
    if (cursorObject) {
        if (cursorObject->ExecuteQuestionEvent(name, Property(static_cast<Scriptable*>(target)), false)) return;
    }
    if (target) target->CallEvent(name, Property(point));
}

bool Game::UseHeldItem(Object* target) {
    const Property& selected = GetProperty("selected_item");
    if (selected.GetType() != PROPERTY_SCRIPTABLE || !selected.GetScriptable()) return false;
    Scriptable* item = selected.GetScriptable();
    const String path = item->GetPath();
    bool stopUsing = true;
    const String used = "UsedItem;" + path;
    const String info = "InfoItem;" + path;
    const char* event = nullptr;
    if (target->HasEventHandler(used.c_str())) {
        event = used.c_str();
        stopUsing = false;
    } else if (target->HasEventHandler(info.c_str())) {
        event = info.c_str();
    } else if (target->HasEventHandler("OtherInfoItem")) {
        event = "OtherInfoItem";
    }
    // The argument is a copy: the handlers may change "selected_item" before the event runs.
    const Property argument = selected;
    if (event) target->CallEvent(event, argument);
    const bool use = item->ExecuteQuestionEvent("Use", Property(static_cast<Scriptable*>(target)), true);
    if (stopUsing && use) {
        if (IGameScripts* scripts = GetGameScripts()) scripts->CallStopUsingItem(this);
    }
    return true;
}

void Game::KeyboardStep() {
    if (Object* focus = KeyboardFocusObject) {
        for (const uint32_t code : TypedCharacters)
            focus->CallEvent("CharPressed", Property(static_cast<double>(code)));
    } else {
        static const Symbol keyPressed = InternString("KeyPressed");
        for (int scancode = 0; scancode < KeyPressedScancodes; ++scancode) {
            if (KeyboardState[scancode] == 1 && PreviousKeyboardState[scancode] == 0)
                DeliverGlobalEvent(keyPressed, Property(static_cast<double>(scancode)));
        }
    }
    TypedCharacters.clear();
}

void Game::AddTypedCharacter(uint32_t character) {
    // Typed while the frame loop's pause shows: for the pause scene's focus alone. Kept in the
    // queue, it would reach the game's focus at the first update after the resume.
    if (FrameLoopPaused) {
        if (PauseFocusObject)
            PauseFocusObject->CallEvent("CharPressed", Property(static_cast<double>(character)));
        return;
    }
    TypedCharacters.push_back(character);
}

bool Game::FocusRefusedWhilePaused(const Object* object) const {
    // The game's objects take no focus while the frame loop's pause shows: theirs waits for the resume.
    if (!FrameLoopPaused || !object || IsInPauseScene(object)) return false;
    LogWarning("Object `%s` cannot take the keyboard focus while the pause screen shows", object->GetPath().c_str());
    return true;
}

void Game::SetKeyboardFocusObject(Object* object) {
    if (!FocusRefusedWhilePaused(object)) FocusHolder() = object;
}

void Game::FocusKeyboard(Object* object) {
    if (FocusRefusedWhilePaused(object)) return;
    Object*& focus = FocusHolder();
    if (object == focus) return;
    LoseKeyboardFocus(true);
    focus = object;
    if (object) {
        object->SetHasKeyboardFocus(true);
        object->ExecuteEvent("FocusGained", Property());
    }
}

void Game::LoseKeyboardFocus(bool notify) {
    Object*& focus = FocusHolder();
    Object* object = focus;
    if (!object) return;
    object->SetHasKeyboardFocus(false);
    focus = nullptr;
    if (notify) object->ExecuteEvent("FocusLost", Property());
}

void Game::BlockInput() {
    BlockInputCounter += 1;
    if (!CursorChangeDisabled) SetCursor("");
}

void Game::UnblockInput() {
    BlockInputCounter -= 1;
    if (BlockInputCounter < 0) BlockInputCounter = 0;
}

std::vector<TouchFinger> Game::GetFingers() const {
    std::vector<TouchFinger> fingers;
    GetTouchFingers(fingers);
    return fingers;
}

} // namespace ZYL
