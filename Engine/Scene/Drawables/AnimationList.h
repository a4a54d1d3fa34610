// AnimationList: the graphic holding an object's named animations; it plays the current one,
// switches between them at their ends and hit-tests the shown frame's pixels.
#pragma once

#include "Engine/Scene/Model/Animation.h"
#include "Engine/Scene/Model/Graphic.h"
#include "Engine/Scene/Objects/ObjectDrawables.h"

#include <memory>
#include <vector>

namespace ZYL {

class Matrix3;

class AnimationList : public Graphic, public IAnimationSlot {
public:
    uint32_t Update(Object* owner, double dt) override;
    void Draw(const DrawingModifications& modifications, float alpha, const Color& tint, int blendMode) override;
    void LoadGraphics(int level) override;
    void UnloadGraphics() override;
    bool IsLoaded() override;
    uint32_t BytesToLoad() override;
    bool HitTest(const Matrix3& world, const DrawingModifications& modifications, Point point) override;
    const char* GetTypeName() const override { return "AnimationList"; }
    void Serialize(Serializer& serializer) const override;
    void Deserialize(Serializer& serializer) override;

    Animation* GetCurrentAnimation() const;
    // The first animation with that interned name, or null.
    Animation* GetAnimation(Symbol name) const;
    Animation* FindAnimation(const char* name) const;
    int32_t GetCurrentAnimationIndex() const { return CurrentAnimation; }
    // Appends an animation (definitions made in code and tests).
    Animation* AddAnimation(std::unique_ptr<Animation> animation);

    // IAnimationSlot.
    Symbol GetCurrentAnimationName() const override;
    bool HasAnimation(const char* name) const override { return FindAnimation(name) != nullptr; }
    int32_t GetAnimationCount() const override { return static_cast<int32_t>(Animations.size()); }
    void SetCurrentAnimation(const char* name) override;
    bool IsCurrentAnimationEnded() const override;
    bool SetCurrentAnimationSpeed(float speed) override;
    bool SetAnimationProgress(const char* name, float progress) override;
    bool GetAnimationProgress(const char* name, float& progress) const override;
    bool GetAnimationFrameCount(const char* name, int32_t& count) const override;
    bool SetFrameTranslation(const char* name, int32_t frame, Point translation) override;
    bool SetFrameScale(const char* name, int32_t frame, Point scale) override;
    bool GetFrameBounds(const char* name, int32_t frame, Rect& bounds) const override;
    bool SetExternalFrames(const char* name, Object* owner, const char* ownerAnimation) override;
    bool SetInternalFrames(const char* name) override;
    void LoadAnimation(const char* name, int32_t level) override;
    void UnloadAnimation(const char* name) override;
    bool IsAnimationLoaded(const char* name) const override;
    bool DrawFrame(const char* name, int32_t frame, bool useFrameTransformation,
                   const DrawingModifications& modifications, float alpha, int32_t blendMode,
                   const Color& tint) override;
    void* FindTarget(GUDTargetKind kind, Symbol name) override;

    std::vector<std::unique_ptr<Animation>> Animations;
    int32_t CurrentAnimation = -1;
    bool GraphicsLoaded = false;
    bool AllLoaded = false;

private:
    Frame* FrameOf(const char* name, int32_t frame) const;
};

// The frame test of picking: the point (world coordinates) inside the frame's rectangle, and
// with the pixel test on an image pixel whose picking alpha is above 8.
bool HitTestFrame(Frame& frame, const Matrix3& world, const DrawingModifications& modifications, Point point,
                  bool pixelTest);

} // namespace ZYL
