// Graphic: what an object draws in one of its three slots, and the factory by type name.
#pragma once

#include "Engine/Scene/Model/SceneTypes.h"

#include <cstdint>
#include <memory>

namespace ZYL {

class Matrix3;
class Object;
class Serializer;

class Graphic {
public:
    Graphic() = default;
    Graphic(const Graphic&) = delete;
    Graphic& operator=(const Graphic&) = delete;
    virtual ~Graphic() = default;

    // Result bits: 1 the graphic changed, 2 the current animation ended in this step.
    virtual uint32_t Update(Object* owner, double dt) = 0;
    virtual void Draw(const DrawingModifications& modifications, float alpha, const Color& tint,
                      int blendMode) = 0;
    virtual void LoadGraphics(int /*level*/) {}
    virtual void UnloadGraphics() {}
    virtual bool IsLoaded() { return true; }
    virtual uint32_t BytesToLoad() { return 0; }
    virtual bool HitTest(const Matrix3& /*world*/, const DrawingModifications& /*modifications*/,
                         Point /*point*/) {
        return false;
    }
    virtual void Activate() {}
    virtual void Deactivate() {}
    // "AnimationList", "Label" or "ParticleSystem".
    virtual const char* GetTypeName() const = 0;
    // The base part of the record: `Picking`.
    virtual void Serialize(Serializer& serializer) const;
    virtual void Deserialize(Serializer& serializer);

    // How the graphic takes part in picking (a `PickingType`; 2 tests frame pixels).
    int Picking = 2;
};

using GraphicMaker = std::unique_ptr<Graphic> (*)();

// The graphic kinds register themselves by type name at start-up.
void RegisterGraphicKind(const char* typeName, GraphicMaker maker);
// A new graphic of that kind (exact name), or null without a message.
std::unique_ptr<Graphic> GraphicFactory(const char* typeName);

} // namespace ZYL
