// The parameter protocol and save record shared by the effect kinds, and the owner fields
// that effects drive by index.
#include "Engine/Scene/Effects/EffectKind.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Objects/Object.h"

#include <cstring>

namespace ZYL {

namespace {

// Combines the lambdas into one visitor, so std::visit calls the lambda whose parameter matches
// the pointer type the binding's variant holds.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

} // namespace

// Reads position, size, scale, UV offset and clip bounds first, so that writing one component
// passes the others back unchanged. For example, index 1 with value 40.7 calls
// SetPosition(position.x, 40.7f).
void WriteNumberTarget(Object& owner, int32_t index, int32_t count, double value) {
    // The caller's count narrows the table: Waver and Flicker pass 10, so index 11 ("Clip LY") is
    // rejected for them even though Interpolator, passing all 14, accepts it.
    if (index < 0 || index >= count) {
        LogError("Trying to wave an incorrect property: %i", index);
        return;
    }
    // Every owner setter takes float, so the double value loses precision here once for all
    // targets.
    const float v = static_cast<float>(value);
    const Point position = owner.GetPosition();
    const Point size = owner.GetSize();
    const Point scale = owner.GetScale();
    const Point uv = owner.GetUVOffset();
    // A copy of the bounds; one edge is changed and the whole rectangle is written back.
    Rect clip = owner.GetClipBounds();
    switch (index) {
    case 0:
        owner.SetPosition(v, position.y);
        break;
    case 1:
        owner.SetPosition(position.x, v);
        break;
    case 2:
        owner.SetRotation(v);
        break;
    case 3:
        owner.SetSize(v, size.y);
        break;
    case 4:
        owner.SetSize(size.x, v);
        break;
    case 5:
        owner.SetScale(v, scale.y);
        break;
    case 6:
        owner.SetScale(scale.x, v);
        break;
    case 7:
        owner.SetAlpha(v);
        break;
    case 8:
        owner.SetUVOffset(v, uv.y);
        break;
    case 9:
        owner.SetUVOffset(uv.x, v);
        break;
    case 10:
        clip.x0 = v;
        owner.SetClipBounds(clip);
        break;
    case 11:
        clip.y0 = v;
        owner.SetClipBounds(clip);
        break;
    case 12:
        clip.x1 = v;
        owner.SetClipBounds(clip);
        break;
    // Takes every in-range index from 13 on; with a count of 14 that is only 13, the right y edge
    // of the clip.
    default:
        clip.y1 = v;
        owner.SetClipBounds(clip);
        break;
    }
}

// Index 0 writes all four colour components, index 1 writes r and g as scale, and index 2 writes r
// and g as position. For the last two, b and a are ignored.
void WriteVectorTarget(Object& owner, int32_t index, int32_t count, const Color& value) {
    if (index < 0 || index >= count) {
        LogError("Trying to wave an incorrect property: %i", index);
        return;
    }
    switch (index) {
    case 0:
        owner.SetBlendingColor(value);
        break;
    case 1:
        owner.SetScale(value.r, value.g);
        break;
    default:
        owner.SetPosition(value.r, value.g);
        break;
    }
}

void EffectKind::SetParameter(const char* key, const Property& value) {
    // A null key becomes the empty string, so strcmp always gets a string; it then matches only a
    // binding whose key is empty.
    const char* const wanted = key ? key : "";
    for (const ParameterBinding& binding : Parameters()) {
        if (std::strcmp(binding.Key, wanted) != 0) continue;
        // The expected property type follows from the binding's pointer type; an enum field
        // expects a string, namely one of its words.
        const uint32_t expected =
            std::visit(Overloaded{[](double*) { return uint32_t(PROPERTY_NUMBER); },
                                  [](bool*) { return uint32_t(PROPERTY_BOOL); },
                                  [](Point*) { return uint32_t(PROPERTY_POINT); },
                                  [](Color*) { return uint32_t(PROPERTY_COLOR); },
                                  [](String*) { return uint32_t(PROPERTY_STRING); },
                                  [](const EnumField&) { return uint32_t(PROPERTY_STRING); }},
                       binding.Field);
        if (value.GetType() != expected) {
            LogWarning("Effect parameter `%s` expected to have type %s, got type %s", wanted,
                       Property::GetTypeName(expected), Property::GetTypeName(value.GetType()));
            // On a type mismatch the search goes on, so a later binding with the same key may
            // still match. If none does, the unexpected-key warning below is also logged.
            continue;
        }
        std::visit(Overloaded{[&](double* field) { *field = value.GetNumber(); },
                              [&](bool* field) { *field = value.GetBool(); },
                              [&](Point* field) { *field = value.GetPoint(); },
                              [&](Color* field) { *field = value.GetColor(); },
                              [&](String* field) { *field = value.GetString(); },
                              [&](const EnumField& field) {
                                  // Linear search of the words; the match's position is stored,
                                  // e.g. "Reverse" against AtEndWords stores 1. With no match the
                                  // field keeps its old value.
                                  for (size_t i = 0; i < field.Words.size(); ++i) {
                                      if (value.GetString() == field.Words[i]) {
                                          *field.Field = static_cast<int32_t>(i);
                                          return;
                                      }
                                  }
                                  LogWarning(
                                      "Unexpected enum value in effect `%s` for parameter key `%s`: %s",
                                      GetTypeName(), wanted, value.GetString().c_str());
                              }},
                   binding.Field);
        // Only the first binding whose key and type both match is written.
        return;
    }
    LogWarning("Unexpected parameter key in effect `%s`: %s", GetTypeName(), wanted);
}

Property EffectKind::GetParameter(const char* key) {
    const char* const wanted = key ? key : "";
    for (const ParameterBinding& binding : Parameters()) {
        if (std::strcmp(binding.Key, wanted) != 0) continue;
        // An enum field is returned as its index as a number, not as its word. SetParameter takes
        // "Reverse", but GetParameter then gives 1.0, and that number cannot be passed back to
        // SetParameter.
        return std::visit(Overloaded{[](double* field) { return Property(*field); },
                                     [](bool* field) { return Property(*field); },
                                     [](Point* field) { return Property(*field); },
                                     [](Color* field) { return Property(*field); },
                                     [](String* field) { return Property(*field); },
                                     [](const EnumField& field) { return Property(double(*field.Field)); }},
                          binding.Field);
    }
    LogWarning("Unexpected parameter key in effect `%s`: %s", GetTypeName(), wanted);
    // An unknown key gives a default-constructed Property after the warning.
    return Property();
}

void EffectKind::Serialize(Serializer& serializer) const {
    // The base record comes first, then each table element in table order. Deserialize reads in
    // the same order, so the two tables must stay in step with each other.
    Effect::Serialize(serializer);
    // The table hands out field addresses for reading and writing alike; writing only reads them.
    for (const SavedBinding& binding : const_cast<EffectKind*>(this)->SavedFields()) {
        const char* element = binding.Element;
        std::visit(Overloaded{[&](double* field) { serializer.WriteNumber(element, *field); },
                              [&](float* field) { serializer.WriteFloat(element, *field); },
                              [&](int32_t* field) { serializer.WriteInt(element, *field); },
                              [&](bool* field) { serializer.WriteBool(element, *field); },
                              [&](Point* field) { serializer.WritePoint(element, *field); },
                              [&](Color* field) { serializer.WriteColor(element, *field); },
                              [&](String* field) { serializer.WriteString(element, *field); }},
                   binding.Field);
    }
}

// Reads straight into the fields the table points at, overwriting whatever OnStart or SetParameter
// had set.
void EffectKind::Deserialize(Serializer& serializer) {
    Effect::Deserialize(serializer);
    for (const SavedBinding& binding : SavedFields()) {
        const char* element = binding.Element;
        std::visit(Overloaded{[&](double* field) { serializer.ReadNumber(element, *field); },
                              [&](float* field) { serializer.ReadFloat(element, *field); },
                              [&](int32_t* field) { serializer.ReadInt(element, *field); },
                              [&](bool* field) { serializer.ReadBool(element, *field); },
                              [&](Point* field) { serializer.ReadPoint(element, *field); },
                              [&](Color* field) { serializer.ReadColor(element, *field); },
                              [&](String* field) { serializer.ReadString(element, *field); }},
                   binding.Field);
    }
}

// Only values above zero pass; zero, negatives and NaN (for which the comparison is false) all
// warn. The report shows an empty path when there is no owner, and an empty name when Name is
// null.
void EffectKind::WarnUnlessPositiveTime(double inTime) const {
    if (inTime > 0.0) return;
    const String ownerPath = Owner ? Owner->GetPath() : String();
    LogWarning("`In Time` value of effect `%s` is %g (in obj [%s])!", Name ? Name : "", inTime,
               ownerPath.c_str());
}

} // namespace ZYL
