// The factories of graphics, effects and animations, and the base parts of their records.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/Animation.h"
#include "Engine/Scene/Model/Effect.h"
#include "Engine/Scene/Model/Graphic.h"
#include "Engine/Scene/Model/Serializer.h"

#include <cstring>
#include <vector>

namespace ZYL {

namespace {

// The name is kept only as a pointer, so its text must stay alive as long as the list does.
template <class Maker> struct Kind {
    const char* name;
    Maker maker;
};

// Registering a name that is already present replaces its maker, so each name appears at most
// once.
template <class Maker> void AddKind(std::vector<Kind<Maker>>& kinds, const char* name, Maker maker) {
    for (auto& kind : kinds) {
        if (std::strcmp(kind.name, name) == 0) {
            kind.maker = maker;
            return;
        }
    }
    kinds.push_back({name, maker});
}

// A null name finds nothing; otherwise the search is a linear, exact and case-sensitive match.
template <class Maker> Maker FindKind(const std::vector<Kind<Maker>>& kinds, const char* name) {
    if (!name) return nullptr;
    for (const auto& kind : kinds)
        if (std::strcmp(kind.name, name) == 0) return kind.maker;
    return nullptr;
}

// A function-local static, so the list exists before the first registration at start-up, whatever
// order static initialisation runs in.
std::vector<Kind<GraphicMaker>>& GraphicKinds() {
    static std::vector<Kind<GraphicMaker>> kinds;
    return kinds;
}

std::vector<Kind<EffectMaker>>& EffectKinds() {
    static std::vector<Kind<EffectMaker>> kinds;
    return kinds;
}

// Slot 1 holds the video maker; slot 0 holds the maker for every other kind.
AnimationMaker animationMakers[2] = {nullptr, nullptr};

} // namespace

void RegisterGraphicKind(const char* typeName, GraphicMaker maker) {
    AddKind(GraphicKinds(), typeName, maker);
}

// An unknown graphic type gives null without a warning, unlike EffectFactory.
std::unique_ptr<Graphic> GraphicFactory(const char* typeName) {
    GraphicMaker maker = FindKind(GraphicKinds(), typeName);
    return maker ? maker() : nullptr;
}

void Graphic::Serialize(Serializer& serializer) const {
    serializer.WriteInt("Picking", Picking);
}

void Graphic::Deserialize(Serializer& serializer) {
    serializer.ReadInt("Picking", Picking);
}

void RegisterEffectKind(const char* typeName, EffectMaker maker) {
    AddKind(EffectKinds(), typeName, maker);
}

std::unique_ptr<Effect> EffectFactory(const char* typeName) {
    EffectMaker maker = FindKind(EffectKinds(), typeName);
    if (!maker) {
        // A null type name is logged as empty text.
        LogWarning("Unrecognized effect type: `%s`", typeName ? typeName : "");
        return nullptr;
    }
    return maker();
}

// Deserialize reads these same keys, so a saved effect restores its name, its run and pause state,
// and its time.
void Effect::Serialize(Serializer& serializer) const {
    serializer.WriteSymbol("Name", Name);
    serializer.WriteBool("Started", Started);
    serializer.WriteBool("Paused", Paused);
    serializer.WriteNumber("Time", Time);
}

void Effect::Deserialize(Serializer& serializer) {
    serializer.ReadSymbol("Name", Name);
    serializer.ReadBool("Started", Started);
    serializer.ReadBool("Paused", Paused);
    serializer.ReadNumber("Time", Time);
}

void RegisterAnimationKind(int kind, AnimationMaker maker) {
    // Any kind other than ANIMATION_VIDEO lands in slot 0. For example, registering kind 7
    // replaces the frame maker.
    animationMakers[kind == ANIMATION_VIDEO ? 1 : 0] = maker;
}

std::unique_ptr<Animation> MakeAnimationOfKind(int kind) {
    AnimationMaker maker = animationMakers[kind == ANIMATION_VIDEO ? 1 : 0];
    return maker ? maker() : nullptr;
}

} // namespace ZYL
