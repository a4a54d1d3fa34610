// FrameAnimation: stepping, end behaviours, playing and the record's extra field.
#include "Engine/Scene/Drawables/FrameAnimation.h"

#include "Engine/Scene/Model/Serializer.h"

#include <cmath>

namespace ZYL {

// Worked cases: progress 3.7 with 5 frames gives whole 3, which is frame 3; progress 12.2 gives 12
// % 5 = 2.
uint32_t FrameIndexOfProgress(float progress, uint32_t count) {
    if (count == 0) return 0;
    // Beyond what a 64-bit integer holds the conversion would be undefined.
    if (!std::isfinite(progress) || std::fabs(progress) >= 9.0e18f) return 0;
    const auto whole = static_cast<uint32_t>(static_cast<int64_t>(progress));
    // A playing animation's progress stays below its frame count: no division for it.
    return whole < count ? whole : whole % count;
}

Frame* FrameAnimation::CurrentFrame() {
    FrameList* frames = ShownFrames();
    if (!frames || frames->empty()) return nullptr;
    const auto count = static_cast<uint32_t>(frames->size());
    uint32_t index = FrameIndexOfProgress(AnimationProgress, count);
    // Reverse mirrors the index: with 5 frames, index 1 shows frame 3.
    if (Reverse) index = count - index - 1;
    return &(*frames)[index];
}

void FrameAnimation::Play() {
    // Only a stopped animation is rewound; a running one keeps its progress, while Restart always
    // goes back to frame 0 and clears Reverse.
    if (!Started) Restart();
}

void FrameAnimation::Restart() {
    AnimationProgress = 0.0f;
    Started = true;
    AnimationEnded = false;
    Reverse = false;
}

bool FrameAnimation::Update(double dt) {
    const uint32_t count = FrameCount();
    // False means nothing advanced this step; true means progress moved.
    if (!Started || count == 0) return false;
    // A single frame has nothing to step through, so progress is pinned at 0 and no advance is
    // reported.
    if (count == 1) {
        AnimationProgress = 0.0f;
        return false;
    }
    // AnimationEnded stays true only for the step that crossed the end; the next step clears it.
    AnimationEnded = false;
    const auto n = static_cast<float>(count);
    AnimationProgress += AnimationSpeed * static_cast<float>(dt);
    // Progress counts frames: speed 10 and dt 0.5 add 5. With 4 frames and Loop, a progress of 5.5
    // wraps to 1.5.
    if (AnimationProgress >= n) {
        switch (OnEnd) {
        case OnEndAnim::Loop:
            AnimationProgress = std::fmod(AnimationProgress, n);
            break;
        case OnEndAnim::Stop:
            Started = false;
            // Stop holds the last frame and BackToStart holds frame 0; both clear Started, so
            // Update returns false until Play or Restart.
            AnimationProgress = n - 1.0f;
            break;
        case OnEndAnim::BackToStart:
            AnimationProgress = 0.0f;
            Started = false;
            break;
        case OnEndAnim::Reverse:
            AnimationProgress = std::fmod(AnimationProgress, n);
            Reverse = !Reverse;
            break;
        // Progress stays at or past n here; CurrentFrame's modulo still picks a valid frame.
        default: // the list moves to the next or previous animation
            break;
        }
        AnimationEnded = true;
    }
    return true;
}

void FrameAnimation::Serialize(Serializer& serializer) const {
    Animation::Serialize(serializer);
    // The base record comes first and Reverse follows, and Deserialize reads them in the same
    // order.
    serializer.WriteBool("Reverse", Reverse);
}

void FrameAnimation::Deserialize(Serializer& serializer) {
    Animation::Deserialize(serializer);
    serializer.ReadBool("Reverse", Reverse);
}

} // namespace ZYL
