// The icon drawn beside the cursor and the animation another object lends to the default cursor.
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Game/Game.h"
#include "Engine/Scene/Drawables/AnimationList.h"
#include "Engine/Scene/Objects/Object.h"

namespace ZYL {

namespace {

// Only the graphic at index 0 counts. A null owner, or a graphic there that is not an
// AnimationList, gives null, and both setters below treat that as a request to go back to the
// plain cursor.
AnimationList* AnimationListOf(const Object* owner) {
    return owner ? dynamic_cast<AnimationList*>(owner->GetGraphic(0)) : nullptr;
}

// The named animation; with an empty name the current one, else the first.
Animation* SourceAnimation(const AnimationList& list, const char* name) {
    if (name && *name) return list.FindAnimation(name);
    if (Animation* current = list.GetCurrentAnimation()) return current;
    return list.Animations.empty() ? nullptr : list.Animations.front().get();
}

} // namespace

// Stores the icon as the owner plus the animation's name, not as the Animation itself. Without an
// AnimationList the icon and its source are cleared and false is returned.
bool Game::SetCursorIcon(Object* owner, const char* animationName) {
    const AnimationList* list = AnimationListOf(owner);
    if (!list) {
        CursorIconAnimation = GUDPointer();
        CursorAnimSource = nullptr;
        return false;
    }
    // This only checks that an animation can be found; when it cannot, false is returned and the
    // previous icon stays in place.
    if (!SourceAnimation(*list, animationName)) return false;
    static const Symbol animationPtr = InternString("AnimationPtr");
    CursorIconAnimation = GUDPointer(owner, InternString(animationName ? animationName : ""), animationPtr);
    CursorAnimSource = owner;
    return true;
}

// Lends the owner's animation to the "default_cursor" object. Without an AnimationList, that
// object gets its own "cursor" frames back and cursor changes are allowed again.
bool Game::SetCursorGraphic(Object* owner, const char* animationName) {
    static const char* const defaultCursor = "default_cursor";
    const AnimationList* list = AnimationListOf(owner);
    if (!list) {
        Changed = true;
        CursorChangeDisabled = false;
        if (Object* cursor = CursorsScene ? CursorsScene->GetObjectByName(defaultCursor) : nullptr)
            cursor->SetInternalFrames("cursor");
        SetCursor(defaultCursor);
        return false;
    }
    Animation* source = SourceAnimation(*list, animationName);
    if (!source) return false;
    SetCursor(defaultCursor);
    Changed = true;
    // Set so that ProcessMouse and BlockInput stop replacing the borrowed cursor with a hovered
    // object's cursor.
    CursorChangeDisabled = true;
    Object* cursor = CursorsScene ? CursorsScene->GetObjectByName(defaultCursor) : nullptr;
    if (!cursor) return true;
    ResetHardwareCursor();
    HideSystemCursor();
    cursor->SetShown(true);
    AnimationList* cursorList = AnimationListOf(cursor);
    Animation* borrowed = cursorList ? cursorList->FindAnimation("cursor") : nullptr;
    if (!borrowed) return true;
    // The frames are taken from the owner by name, while speed, progress and the playing state are
    // copied only here, so the borrowed animation starts in step with its source.
    cursor->SetExternalFrames("cursor", owner, source->Name);
    borrowed->SetSpeed(source->AnimationSpeed);
    borrowed->SetProgress(source->AnimationProgress);
    if (source->Started)
        borrowed->Play();
    else
        borrowed->Stop();
    return true;
}

} // namespace ZYL
