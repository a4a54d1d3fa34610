// A save file as read from the player's profile folder: the XML dialect, the Scriptable record
// and every typed record (properties, graphics, effects, animations, polygons, event calls,
// transformations, references), with handler code refused as for any player file.
#include "Engine/Scene/Model/Animation.h"
#include "Engine/Scene/Model/Effect.h"
#include "Engine/Scene/Model/GUDPointer.h"
#include "Engine/Scene/Model/Graphic.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Model/Typeable.h"
#include "Engine/Scene/Drawables/FrameAnimation.h"
#include "fuzz/FuzzSupport.h"

#include <memory>
#include <vector>

namespace ZYL {
namespace {

// An entity that a reference in the file may name; the registry gives it its path.
class SavedEntity : public Scriptable {
public:
    explicit SavedEntity(uint32_t tag) : tag(tag) {}
    uint32_t GetTypeTag() const override { return tag; }
    String GetPath() const override { return GetRegisteredPath() ? *GetRegisteredPath() : String("?"); }

private:
    uint32_t tag;
};

void ReadRecords(Serializer& serializer) {
    SavedEntity* root = new SavedEntity(TAG_OBJECT);
    root->Load(serializer);
    delete root;

    Scriptable* reference = nullptr;
    serializer.ReadScriptable("ParentScene", reference, EntityKind::Scene);
    serializer.ReadScriptable("ParentObject", reference, EntityKind::Object);
    GUDPointer pointer;
    serializer.ReadGUDPointer("HintTarget", pointer);
    Transformation transformation;
    serializer.ReadTransformation(transformation);
    Polygon shape;
    serializer.ReadPolygon("Shape", shape);
    Point point;
    serializer.ReadPoint("Point", point);
    Color colour;
    serializer.ReadColor("BlendingColor", colour);
    Rect bounds;
    serializer.ReadRect("Bounds", bounds);
    int32_t slots[8];
    serializer.ReadIntArray("GraphicSlotMap", slots, 8);
    PropertyList globals;
    serializer.ReadPropertyList("GlobalProperties", globals);

    std::vector<std::unique_ptr<Graphic>> graphics;
    serializer.ReadList(
        "GraphicSlot", [&](uint32_t count) { graphics.resize(count < 64 ? count : 64); },
        [&](uint32_t index) {
            if (index < graphics.size()) serializer.ReadGraphicRecord(graphics[index]);
        });
    std::vector<std::unique_ptr<Effect>> effects;
    serializer.ReadList(
        "Effects", [&](uint32_t) {},
        [&](uint32_t) {
            std::unique_ptr<Effect> effect;
            serializer.ReadEffectRecord(effect);
            if (effect) effects.push_back(std::move(effect));
        });
    std::vector<std::unique_ptr<Animation>> animations;
    serializer.ReadList(
        "Animations", [&](uint32_t) {},
        [&](uint32_t) {
            std::unique_ptr<Animation> animation;
            serializer.ReadAnimationRecord(animation);
            if (animation) animations.push_back(std::move(animation));
        });
    std::vector<EventCall> calls;
    serializer.ReadList("Hints", [&](uint32_t) {},
                        [&](uint32_t) {
                            EventCall call;
                            serializer.ReadEventCall(call);
                            calls.push_back(std::move(call));
                        });
    ScriptCode code;
    serializer.ReadScriptCode(code);
}

} // namespace
} // namespace ZYL

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace ZYL;
    Fuzz::QuietEngine();
    SetScriptableMaker(PathShape::Scene, [] { return static_cast<Scriptable*>(new SavedEntity(TAG_SCENE)); });
    // The frame animation's own record rides inside the animation record.
    RegisterAnimationKind(ANIMATION_FRAME, []() -> std::unique_ptr<Animation> { return std::make_unique<FrameAnimation>(); });
    SetScriptableMaker(PathShape::Object, [] { return static_cast<Scriptable*>(new SavedEntity(TAG_OBJECT)); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZYL;
    {
        Serializer serializer;
        if (serializer.BeginReadText(std::string(Fuzz::AsText(data, size)), SaveTrust::PlayerFile, "fuzz") &&
            serializer.GetCursor())
            ReadRecords(serializer);
        serializer.Close();
    }
    // Entities the file named live until the game's final clear; each input starts afresh.
    ClearScriptableRegistry();
    return 0;
}
