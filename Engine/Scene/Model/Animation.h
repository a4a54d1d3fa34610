// Animation: a named sequence of frames in an animation list, made by kind when read. The frame
// and video kinds and the shared behaviour live with the drawables.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Foundation/Resources/ResourceImage.h"
#include "Engine/Scene/Model/GUDPointer.h"
#include "Engine/Scene/Model/SceneTypes.h"
#include "Engine/Scene/Model/Typeable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZYL {

class Serializer;

// Numbered as the script enum `AnimationType`.
enum AnimationKind : int { ANIMATION_FRAME = 0, ANIMATION_VIDEO = 1 };

// Script enum `OnEndAnim`.
namespace OnEndAnim {
enum Value : int32_t { Loop = 0, Stop = 1, BackToStart = 2, Reverse = 3, GoToNextAnimation = 4, GoToPrevAnimation = 5 };
}

// One picture of an animation.
struct Frame {
    Point Size{0.0f, 0.0f};
    ZYL::Transformation Transformation;
    String SourceImageFile;
    // Fetched by SourceImageFile when first needed.
    ResourcePtr<Resource::Image> Image;

    // Fetches the image when the frame has none and names one; false when it has none after.
    // Drawn every frame: the usual case, an image in place, costs no call.
    bool FetchImage() { return Image || FetchNamedImage(); }

private:
    bool FetchNamedImage();
};

using FrameList = std::vector<Frame>;

class Animation : public Typeable {
public:
    Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    // Releases the frames' image references.
    ~Animation() override;

    // Animations answer their kind instead of a tag.
    uint32_t GetTypeTag() const override { return static_cast<uint32_t>(GetAnimationType()); }
    virtual int GetAnimationType() const = 0;
    // The animation's own record (inside its `Animation` element, after `Type`).
    virtual void Serialize(Serializer& serializer) const;
    virtual void Deserialize(Serializer& serializer);
    // The shown frame, or null. The kinds below define these; the base shows and plays nothing.
    virtual Frame* CurrentFrame() { return nullptr; }
    // The shown frame of that index; the caller keeps the index below FrameCount.
    virtual Frame* GetFrame(uint32_t index);
    virtual uint32_t FrameCount() {
        FrameList* frames = ShownFrames();
        return frames ? static_cast<uint32_t>(frames->size()) : 0;
    }
    virtual void LoadGraphics(int level, int picking);
    virtual void UnloadGraphics();
    virtual bool IsLoaded();
    virtual uint32_t BytesToLoad();
    virtual void Play() {}
    virtual void Stop() {}
    virtual void Restart() {}
    virtual void SetSpeed(float speed) { AnimationSpeed = speed; }
    virtual void SetProgress(float progress) { AnimationProgress = progress; }
    // True when what is shown changed.
    virtual bool Update(double /*dt*/) { return false; }

    // The current frame under the current matrix, with the object's modifications.
    void Draw(const DrawingModifications& modifications, const Color& tint, float alpha, int blendMode);
    // The frames another object's animation owns are shown from now on (resolved lazily).
    void SetExternalFrames(Scriptable* owner, Symbol animationName);
    void SetInternalFrames() { ExternalFrames = GUDPointer::Direct(&Frames); }
    bool HasExternalFrames() const { return ExternalFrames.IsLazy(); }
    // The frames shown: the own ones, or the resolved external ones (a fatal report when they
    // no longer resolve; null then).
    FrameList* ShownFrames() const {
        return HasExternalFrames() ? ResolvedExternalFrames() : const_cast<FrameList*>(&Frames);
    }

    int32_t OnEnd = OnEndAnim::Loop;
    float AnimationProgress = 0.0f;
    float AnimationSpeed = 0.0f;
    bool Started = true;
    bool AnimationEnded = false;
    GUDPointer ExternalFrames;
    FrameList Frames;
    Symbol Name;

private:
    FrameList* ResolvedExternalFrames() const;
};

// The object's drawing modifications in the form image drawing takes.
Resource::DrawModifications ToImageModifications(const DrawingModifications& modifications);

using AnimationMaker = std::unique_ptr<Animation> (*)();

// The frame and video animations register themselves at start-up.
void RegisterAnimationKind(int kind, AnimationMaker maker);
// Kind 1 makes a video animation, any other a frame animation; null when none is registered.
std::unique_ptr<Animation> MakeAnimationOfKind(int kind);

} // namespace ZYL
