// FrameAnimation: one image per frame, stepped through at the animation's speed.
#pragma once

#include "Engine/Scene/Model/Animation.h"

namespace ZYL {

// Final: its own calls to the shared frame queries then need no virtual dispatch.
class FrameAnimation final : public Animation {
public:
    int GetAnimationType() const override { return ANIMATION_FRAME; }
    void Serialize(Serializer& serializer) const override;
    void Deserialize(Serializer& serializer) override;
    Frame* CurrentFrame() override;
    void Play() override;
    void Stop() override { Started = false; }
    void Restart() override;
    bool Update(double dt) override;

    // Frames are shown last to first.
    bool Reverse = false;
};

// The frame index a progress stands for: its integer part modulo the count. A progress that is
// not a finite number, or too large to count in, stands for frame 0.
uint32_t FrameIndexOfProgress(float progress, uint32_t count);

} // namespace ZYL
