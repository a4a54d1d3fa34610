// AnimationList: playing and switching animations, loading their images, per-pixel picking and
// the save record.
#include "Engine/Scene/Drawables/AnimationList.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/Object.h"

#include <cmath>

namespace ZYL {

// Any index outside the list, such as -1, means no current animation, and callers then play, draw
// and pick nothing.
Animation* AnimationList::GetCurrentAnimation() const {
    if (CurrentAnimation < 0 || CurrentAnimation >= static_cast<int32_t>(Animations.size())) return nullptr;
    return Animations[CurrentAnimation].get();
}

// Linear search by interned symbol; when two animations share a name, the first one wins.
Animation* AnimationList::GetAnimation(Symbol name) const {
    for (const auto& animation : Animations)
        if (animation->Name == name) return animation.get();
    return nullptr;
}

Animation* AnimationList::FindAnimation(const char* name) const {
    return name ? GetAnimation(InternString(name)) : nullptr;
}

Animation* AnimationList::AddAnimation(std::unique_ptr<Animation> animation) {
    Animations.push_back(std::move(animation));
    // The new animation's images are not loaded yet, so LoadGraphics must not skip the list.
    AllLoaded = false;
    return Animations.back().get();
}

// Returns bit flags: 1 when the animation reports a change, 2 when it has just reached its end on
// this call.
uint32_t AnimationList::Update(Object*, double dt) {
    Animation* animation = GetCurrentAnimation();
    if (!animation) return 0;
    // Read before the update so the end is reported once, on the call where it happens, not on
    // every later call.
    const bool wasEnded = animation->AnimationEnded;
    const bool changed = animation->Update(dt);
    const bool ended = animation->AnimationEnded;
    const auto count = static_cast<int32_t>(Animations.size());
    if (ended && (animation->OnEnd == OnEndAnim::GoToNextAnimation || animation->OnEnd == OnEndAnim::GoToPrevAnimation)) {
        // Wraps in both directions: with 3 animations, next from 2 gives (2+1)%3 = 0, and previous
        // from 0 gives (0-1+3)%3 = 2; with one animation it restarts itself.
        CurrentAnimation = animation->OnEnd == OnEndAnim::GoToNextAnimation ? (CurrentAnimation + 1) % count
                                                                          : (CurrentAnimation - 1 + count) % count;
        // The next one plays from its first frame, so every cycle ends (and is reported) again.
        GetCurrentAnimation()->Restart();
    }
    uint32_t result = changed ? 1u : 0u;
    // Uses the animation that was updated, not the one switched to; a single-frame animation never
    // sets bit 2. For example, a 4-frame animation that changed and ended returns 3.
    if (animation->FrameCount() > 1 && !wasEnded && ended) result |= 2u;
    return result;
}

void AnimationList::Draw(const DrawingModifications& modifications, float alpha, const Color& tint, int blendMode) {
    // The list takes alpha before tint, while Animation::Draw takes tint before alpha.
    if (Animation* animation = GetCurrentAnimation()) animation->Draw(modifications, tint, alpha, blendMode);
}

void AnimationList::LoadGraphics(int level) {
    // AllLoaded is set only by IsLoaded after every animation has reported loaded; then the
    // requests are skipped. GraphicsLoaded is set either way, so UnloadGraphics will run.
    if (!AllLoaded)
        for (auto& animation : Animations)
            animation->LoadGraphics(level, Picking);
    GraphicsLoaded = true;
}

void AnimationList::UnloadGraphics() {
    // With nothing requested since the last unload, this does nothing, so a second unload does not
    // reach the images again.
    if (!GraphicsLoaded) return;
    for (auto& animation : Animations)
        animation->UnloadGraphics();
    GraphicsLoaded = false;
    AllLoaded = false;
}

bool AnimationList::IsLoaded() {
    // Cleared first so that a failing check leaves it false; the check stops at the first
    // animation that is not loaded.
    AllLoaded = false;
    for (auto& animation : Animations)
        if (!animation->IsLoaded()) return false;
    AllLoaded = true;
    return true;
}

uint32_t AnimationList::BytesToLoad() {
    uint32_t total = 0;
    // Each animation counts 4 bytes per pixel of frame size for its images that are not loaded
    // yet.
    for (auto& animation : Animations)
        total += animation->BytesToLoad();
    return total;
}

namespace {

// One axis of the pixel test: the image coordinate, or -1 when it falls outside the picture or
// the object's clip range (already in frame space).
float PixelCoordinate(float c, float width, bool clip, float clipLow, float clipHigh, float offset) {
    // Written as a negation so that NaN is also rejected; for example, with width 64 a coordinate
    // of 70 gives -1.
    if (!(c >= 0.0f && c < width)) return -1.0f;
    if (clip && !(c >= clipLow && c < clipHigh)) return -1.0f;
    // A scrolled picture is tested where it shows; a negative offset wraps too.
    float wrapped = std::fmod(c + offset, width);
    if (wrapped < 0.0f) wrapped += width;
    // Rounding can make the wrapped value land exactly on the width, and this rejects that case.
    if (!(wrapped >= 0.0f && wrapped < width)) return -1.0f;
    return wrapped;
}

// A clip bound of the object brought into frame space: the inverse of the frame's translation
// followed by its scale about the pivot.
float ClipToFrame(float bound, float translation, float scale, float pivot) {
    // For example bound 100, pivot 10, scale 2, translation 5: (100-10)/2 + 10 - 5 = 50.
    return (bound - pivot) / scale + pivot - translation;
}

} // namespace

bool HitTestFrame(Frame& frame, const Matrix3& world, const DrawingModifications& modifications, Point point,
                  bool pixelTest) {
    // The frame's own transformation is applied before the object's world matrix; the inverse
    // brings the point back into frame pixels.
    const Matrix3 full = LocalMatrix(frame.Transformation).Multiply(world);
    // A frame scaled to nothing covers no point.
    if (!(std::fabs(double(full.Determinant())) > 1e-8)) return false;
    const auto [x, y] = full.Inverse().TransformPoint(point.x, point.y);
    // Half-open against the frame size: a point at x = Size.x misses.
    const bool hit = x >= 0.0f && x < frame.Size.x && y >= 0.0f && y < frame.Size.y;
    // Without the pixel test the rectangle decides; a rectangle miss never needs the image.
    if (!pixelTest || !hit) return hit;
    // A frame whose image cannot be fetched is never hit by a pixel test.
    if (!frame.FetchImage()) return false;
    const Resource::ImageSize size = frame.Image->GetSize();
    const Transformation& t = frame.Transformation;
    const Rect& clip = modifications.ClipBounds;
    // Clipping is dropped on a zero-scale axis because ClipToFrame divides by the scale.
    const bool clipping = modifications.Clip && t.Scale.x != 0.0f && t.Scale.y != 0.0f;
    const float px =
        PixelCoordinate(x, size.x, clipping, ClipToFrame(clip.x0, t.Translation.x, t.Scale.x, t.Pivot.x),
                        ClipToFrame(clip.x1, t.Translation.x, t.Scale.x, t.Pivot.x), modifications.UVOffset.x);
    const float py =
        PixelCoordinate(y, size.y, clipping, ClipToFrame(clip.y0, t.Translation.y, t.Scale.y, t.Pivot.y),
                        ClipToFrame(clip.y1, t.Translation.y, t.Scale.y, t.Pivot.y), modifications.UVOffset.y);
    if (px < 0.0f || py < 0.0f) return false;
    // Only alpha above 8 picks, so nearly transparent pixels from 0 to 8 let the click through.
    return frame.Image->GetPickAlphaAt(px, py) > 8;
}

bool AnimationList::HitTest(const Matrix3& world, const DrawingModifications& modifications, Point point) {
    Animation* animation = GetCurrentAnimation();
    if (!animation) return false;
    Frame* frame = animation->CurrentFrame();
    // Picking 2 selects the per-pixel test; any other value uses only the frame rectangle.
    return frame && HitTestFrame(*frame, world, modifications, point, Picking == 2);
}

void AnimationList::Serialize(Serializer& serializer) const {
    Graphic::Serialize(serializer);
    serializer.OpenElement("Animations");
    serializer.BeginList(static_cast<uint32_t>(Animations.size()));
    for (const auto& animation : Animations) {
        serializer.BeginItem();
        serializer.WriteAnimationRecord(*animation);
        // Closes the item opened by BeginItem; the two closes after the loop end the list and the
        // Animations element.
        serializer.CloseElement();
    }
    serializer.CloseElement();
    serializer.CloseElement();
    serializer.WriteInt("CurrentAnimation", CurrentAnimation);
}

void AnimationList::Deserialize(Serializer& serializer) {
    Graphic::Deserialize(serializer);
    // The list is sized first, then filled by index; an item that produces no animation stays null
    // and is removed below.
    serializer.ReadList(
        "Animations", [this](uint32_t count) { Animations.resize(count); },
        [this, &serializer](uint32_t index) { serializer.ReadAnimationRecord(Animations[index]); });
    serializer.ReadInt("CurrentAnimation", CurrentAnimation);
    // Items that made no animation are dropped; the current index follows its animation, and an
    // index past the end (or of a dropped item) means none.
    int32_t current = -1;
    std::vector<std::unique_ptr<Animation>> kept;
    for (size_t i = 0; i < Animations.size(); ++i) {
        if (!Animations[i]) continue;
        // For example, items [A, null, C] with stored index 2 keep [A, C] and current 1; with
        // stored index 1 the current becomes -1.
        if (static_cast<int32_t>(i) == CurrentAnimation) current = static_cast<int32_t>(kept.size());
        kept.push_back(std::move(Animations[i]));
    }
    Animations = std::move(kept);
    CurrentAnimation = current;
    // Animations just read have no loaded images, so the next LoadGraphics must request them.
    AllLoaded = false;
}

// --- IAnimationSlot ---------------------------------------------------------------------------

Symbol AnimationList::GetCurrentAnimationName() const {
    const Animation* animation = GetCurrentAnimation();
    // With no current animation the answer is the empty symbol.
    return animation ? animation->Name : InternString("");
}

void AnimationList::SetCurrentAnimation(const char* name) {
    // A null name clears the selection; an unknown name only warns and keeps the current
    // animation.
    if (!name) {
        CurrentAnimation = -1;
        return;
    }
    const Symbol symbol = InternString(name);
    for (size_t i = 0; i < Animations.size(); ++i) {
        if (Animations[i]->Name == symbol) {
            CurrentAnimation = static_cast<int32_t>(i);
            return;
        }
    }
    LogWarning("No animation named `%s`", name);
}

bool AnimationList::IsCurrentAnimationEnded() const {
    const Animation* animation = GetCurrentAnimation();
    // Having no animation counts as ended, so a script waiting for the end is not held forever.
    return !animation || animation->AnimationEnded;
}

bool AnimationList::SetCurrentAnimationSpeed(float speed) {
    Animation* animation = GetCurrentAnimation();
    // False leaves everything unchanged; the same holds for the lookups by name below.
    if (!animation) return false;
    animation->SetSpeed(speed);
    return true;
}

bool AnimationList::SetAnimationProgress(const char* name, float progress) {
    Animation* animation = FindAnimation(name);
    if (!animation) return false;
    animation->SetProgress(progress);
    return true;
}

bool AnimationList::GetAnimationProgress(const char* name, float& progress) const {
    const Animation* animation = FindAnimation(name);
    if (!animation) return false;
    progress = animation->AnimationProgress;
    return true;
}

bool AnimationList::GetAnimationFrameCount(const char* name, int32_t& count) const {
    Animation* animation = FindAnimation(name);
    if (!animation) return false;
    count = static_cast<int32_t>(animation->FrameCount());
    return true;
}

Frame* AnimationList::FrameOf(const char* name, int32_t frame) const {
    Animation* animation = FindAnimation(name);
    // A negative or past-the-end frame number gives null before GetFrame is called.
    if (!animation || frame < 0 || static_cast<uint32_t>(frame) >= animation->FrameCount()) return nullptr;
    return animation->GetFrame(static_cast<uint32_t>(frame));
}

bool AnimationList::SetFrameTranslation(const char* name, int32_t frame, Point translation) {
    Frame* target = FrameOf(name, frame);
    if (!target) return false;
    target->Transformation.Translation = translation;
    return true;
}

bool AnimationList::SetFrameScale(const char* name, int32_t frame, Point scale) {
    Frame* target = FrameOf(name, frame);
    if (!target) return false;
    target->Transformation.Scale = scale;
    return true;
}

bool AnimationList::GetFrameBounds(const char* name, int32_t frame, Rect& bounds) const {
    const Frame* target = FrameOf(name, frame);
    if (!target) return false;
    const Point t = target->Transformation.Translation;
    // Built only from translation and size, with the scale not applied: translation (10, 20) and
    // size (32, 16) give {10, 20, 42, 36}.
    bounds = {t.x, t.y, t.x + target->Size.x, t.y + target->Size.y};
    return true;
}

bool AnimationList::SetExternalFrames(const char* name, Object* owner, const char* ownerAnimation) {
    Animation* animation = FindAnimation(name);
    if (!animation || !owner) return false;
    // A null owner animation name becomes the empty symbol.
    animation->SetExternalFrames(owner, InternString(ownerAnimation ? ownerAnimation : ""));
    return true;
}

bool AnimationList::SetInternalFrames(const char* name) {
    Animation* animation = FindAnimation(name);
    if (!animation) return false;
    animation->SetInternalFrames();
    return true;
}

void AnimationList::LoadAnimation(const char* name, int32_t level) {
    for (auto& animation : Animations)
        if (!name || animation->Name == InternString(name)) animation->LoadGraphics(level, Picking);
}

void AnimationList::UnloadAnimation(const char* name) {
    for (auto& animation : Animations)
        if (!name || animation->Name == InternString(name)) animation->UnloadGraphics();
    // Cleared so that the next LoadGraphics requests images again instead of skipping the list.
    AllLoaded = false;
}

bool AnimationList::IsAnimationLoaded(const char* name) const {
    for (const auto& animation : Animations)
        if ((!name || animation->Name == InternString(name)) && !animation->IsLoaded()) return false;
    return true;
}

bool AnimationList::DrawFrame(const char* name, int32_t frame, bool useFrameTransformation,
                              const DrawingModifications& modifications, float alpha, int32_t blendMode,
                              const Color& tint) {
    Frame* target = FrameOf(name, frame);
    if (!target) return false;
    // A found frame with zero alpha or no image still returns true: the frame exists, and there is
    // just nothing to draw.
    if (alpha == 0.0f || !target->FetchImage()) return true;
    // Push and pop keep the frame's matrix off the caller's; without useFrameTransformation the
    // default FrameTransform is used.
    PushMatrix();
    Resource::FrameTransform transform;
    if (useFrameTransformation) {
        MultMatrix(LocalMatrix(target->Transformation));
        transform = Resource::FrameTransform::Of(target->Transformation);
    }
    target->Image->DrawFrame(transform, ToImageModifications(modifications), RenderColor{tint.r, tint.g, tint.b, tint.a},
                             static_cast<uint32_t>(blendMode), alpha);
    PopMatrix();
    return true;
}

void* AnimationList::FindTarget(GUDTargetKind kind, Symbol name) {
    Animation* animation = GetAnimation(name);
    if (!animation) return nullptr;
    // The AnimationFrames kind returns the frame list that ResolvedExternalFrames reads as a
    // FrameList; any other kind returns the Animation itself, so callers must cast according to
    // the kind.
    return kind == GUDTargetKind::AnimationFrames ? static_cast<void*>(&animation->Frames) : animation;
}

} // namespace ZYL
