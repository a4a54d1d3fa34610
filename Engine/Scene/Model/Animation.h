// Animation: a named sequence of frames in an animation list, made by kind when read.
#pragma once

#include <memory>

namespace ZYL {

class Serializer;

// Numbered as the script enum `AnimationType`.
enum AnimationKind : int { ANIMATION_FRAME = 0, ANIMATION_VIDEO = 1 };

class Animation {
public:
    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    virtual ~Animation() = default;

    virtual int GetAnimationType() const = 0;
    // The animation's own record (inside its `Animation` element, after `Type`).
    virtual void Serialize(Serializer& serializer) const = 0;
    virtual void Deserialize(Serializer& serializer) = 0;
};

using AnimationMaker = std::unique_ptr<Animation> (*)();

// The frame and video animations register themselves at start-up.
void RegisterAnimationKind(int kind, AnimationMaker maker);
// Kind 1 makes a video animation, any other a frame animation; null when none is registered.
std::unique_ptr<Animation> MakeAnimationOfKind(int kind);

} // namespace ZYL
