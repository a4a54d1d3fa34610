// The behaviour every animation kind shares: frame images, loading, drawing, external frames and
// the base record.
#include "Engine/Scene/Model/Animation.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Serializer.h"

namespace ZYL {

bool Frame::FetchNamedImage() {
    if (!SourceImageFile.empty()) {
        IGameServices* services = GetGameServices();
        ResourceManager* manager = services ? services->GetResourceManager() : nullptr;
        if (manager) Image = manager->GetImage(SourceImageFile);
    }
    return static_cast<bool>(Image);
}

Animation::Animation() : Name(InternString("")) {}

// The frames' references go with the frames; the last one unloads its image. An image another
// animation still shows stays loaded.
Animation::~Animation() {
    ForgetGUDTargets();
}

FrameList* Animation::ResolvedExternalFrames() const {
    auto* frames = ExternalFrames.GetAs<FrameList>();
    if (!frames) ExternalFrames.ReportNull();
    return frames;
}

void Animation::SetExternalFrames(Scriptable* owner, Symbol animationName) {
    ExternalFrames = GUDPointer(owner, animationName, InternString("Animation"));
}

Frame* Animation::GetFrame(uint32_t index) {
    FrameList* frames = ShownFrames();
    // A frame number from a script may be anything: out of range is no frame.
    return frames && index < frames->size() ? &(*frames)[index] : nullptr;
}

void Animation::LoadGraphics(int level, int /*picking*/) {
    for (Frame& frame : Frames)
        if (frame.FetchImage()) frame.Image->Request(level);
}

void Animation::UnloadGraphics() {
    for (Frame& frame : Frames)
        if (frame.FetchImage()) frame.Image->Unload();
}

// A frame that names no image has no picture to wait for, so it counts as loaded.
bool Animation::IsLoaded() {
    for (Frame& frame : Frames) {
        if (!frame.Image && frame.SourceImageFile.empty()) continue;
        if (!frame.Image || !frame.Image->IsLoaded()) return false;
    }
    return true;
}

uint32_t Animation::BytesToLoad() {
    uint32_t total = 0;
    for (Frame& frame : Frames) {
        if (!frame.Image && frame.SourceImageFile.empty()) continue;
        if (frame.Image && frame.Image->IsLoaded()) continue;
        const float sum = static_cast<float>(total) + frame.Size.x * frame.Size.y * 4.0f;
        total = sum > 0.0f ? static_cast<uint32_t>(sum) : 0;
    }
    return total;
}

Resource::DrawModifications ToImageModifications(const DrawingModifications& modifications) {
    Resource::DrawModifications drawing;
    drawing.uvOffsetX = modifications.UVOffset.x;
    drawing.uvOffsetY = modifications.UVOffset.y;
    drawing.clipX0 = modifications.ClipBounds.x0;
    drawing.clipY0 = modifications.ClipBounds.y0;
    drawing.clipX1 = modifications.ClipBounds.x1;
    drawing.clipY1 = modifications.ClipBounds.y1;
    drawing.clip = modifications.Clip;
    return drawing;
}

void Animation::Draw(const DrawingModifications& modifications, const Color& tint, float alpha,
                     int blendMode) {
    if (alpha == 0.0f) return;
    Frame* frame = CurrentFrame();
    if (!frame) return;
    // Most frames sit at the object's origin unscaled: the identity changes nothing, so neither the
    // product nor saving the matrix is needed.
    const bool placed = !(frame->Transformation == Transformation{});
    if (placed) {
        PushMatrix();
        MultMatrix(LocalMatrix(frame->Transformation));
    }
    if (frame->FetchImage()) {
        const RenderColor colour{tint.r, tint.g, tint.b, tint.a};
        // Most objects neither scroll nor clip: then there is nothing to convert for the image.
        if (modifications.UVOffset.x == 0 && modifications.UVOffset.y == 0 && !modifications.Clip)
            frame->Image->DrawWhole(colour, static_cast<uint32_t>(blendMode), alpha);
        else
            frame->Image->DrawFrame(Resource::FrameTransform::Of(frame->Transformation),
                                    ToImageModifications(modifications), colour, static_cast<uint32_t>(blendMode),
                                    alpha);
    }
    if (placed) PopMatrix();
}

void Animation::Serialize(Serializer& serializer) const {
    serializer.WriteSymbol("Name", Name);
    serializer.WriteBool("Started", Started);
    serializer.WriteFloat("AnimationProgress", AnimationProgress);
    serializer.WriteFloat("AnimationSpeed", AnimationSpeed);
    serializer.WriteInt("OnEnd", OnEnd);
    serializer.OpenElement("Frames");
    serializer.BeginList(static_cast<uint32_t>(Frames.size()));
    for (const Frame& frame : Frames) {
        serializer.BeginItem();
        serializer.OpenElement("Frame");
        serializer.WritePoint("Size", frame.Size);
        serializer.WriteTransformation(frame.Transformation);
        serializer.CloseElement();
        serializer.CloseElement();
    }
    serializer.CloseElement();
    serializer.CloseElement();
    serializer.WriteGUDPointer("ExternalFrames", ExternalFrames);
    serializer.WriteBool("AnimationEnded", AnimationEnded);
}

void Animation::Deserialize(Serializer& serializer) {
    ExternalFrames = GUDPointer();
    serializer.ReadSymbol("Name", Name);
    serializer.ReadBool("Started", Started);
    serializer.ReadFloat("AnimationProgress", AnimationProgress);
    serializer.ReadFloat("AnimationSpeed", AnimationSpeed);
    serializer.ReadInt("OnEnd", OnEnd);
    serializer.ReadList(
        "Frames", [this](uint32_t count) { Frames.resize(count); },
        [this, &serializer](uint32_t index) {
            if (!serializer.EnterElement("Frame")) return;
            Frame& frame = Frames[index];
            serializer.ReadPoint("Size", frame.Size);
            serializer.ReadResourceName("SourceImageFile", frame.SourceImageFile);
            serializer.ReadTransformation(frame.Transformation);
            serializer.LeaveElement();
        });
    serializer.ReadGUDPointer("ExternalFrames", ExternalFrames);
    serializer.ReadBool("AnimationEnded", AnimationEnded);
}

} // namespace ZYL
