// The typed records of the save dialect: property, property list, graphic, effect, animation,
// polygon, event call and handler code.
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/Animation.h"
#include "Engine/Scene/Model/Effect.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Graphic.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/ScriptHost.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/Serializer.h"
#include "Engine/Scene/Model/ValueText.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace ZYL {

using XmlNode = Serializer::XmlNode;

namespace {

// True only for a text or CDATA node whose value is "null" in any letter case; a null node or an
// element node never counts, so an item holding a record element is not mistaken for an empty
// slot.
bool IsNullText(const XmlNode* node) {
    return node && (node->type() == rapidxml::node_data || node->type() == rapidxml::node_cdata) &&
           strcasecmp(node->value(), "null") == 0;
}

// Skips leading whitespace, takes an optional sign, then decimal digits. With no digit, out is 0
// and the start pointer is returned, so callers see no progress. Once the value passes INT32_MAX,
// further digits are consumed but no longer added, so the int64 cannot overflow, and the result is
// clamped: "-3000000000" gives INT32_MIN.
const char* ParseIntAt(const char* p, int32_t& out) {
    const char* start = p;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p < '0' || *p > '9') {
        out = 0;
        return start;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= INT32_MAX) value = value * 10 + (*p - '0');
    value = negative ? -value : value;
    out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    return p;
}

// Reads the cursor's `count` attribute as leading decimal digits and stops at the first non-digit,
// so "12x" gives 12. An absent or empty attribute gives 0, and anything above UINT32_MAX saturates
// there.
uint32_t CountAttribute(Serializer& serializer) {
    const std::string_view text = serializer.ReadAttribute("count");
    uint64_t count = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        count = count * 10 + uint64_t(c - '0');
        if (count > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(count);
}

} // namespace

// --- Property ----------------------------------------------------------------------------------

void Serializer::WritePropertyRecord(const Property& property) {
    const uint32_t type = property.GetType();
    OpenElement("property", {{"type", Property::GetTypeName(type)}, {"name", property.GetName()}});
    // What goes inside the element follows the type: "nil" for null, and the target's path in
    // CDATA for a scriptable, with an empty section when there is none. An unknown type writes the
    // element with its attributes and no content.
    switch (type) {
    case PROPERTY_NULL:
        WriteRaw("nil");
        break;
    case PROPERTY_BOOL:
        WriteBoolValue(property.GetBool());
        break;
    case PROPERTY_NUMBER:
        WriteNumberValue(property.GetNumber());
        break;
    case PROPERTY_STRING:
        WriteCData(property.GetString());
        break;
    case PROPERTY_SCRIPTABLE:
        WriteCData(property.GetScriptable() ? property.GetScriptable()->GetPath() : std::string());
        break;
    case PROPERTY_POINT:
        WritePointValue(property.GetPoint());
        break;
    case PROPERTY_COLOR:
        WriteColorValue(property.GetColor());
        break;
    default:
        break;
    }
    CloseElement();
}

void Serializer::WritePropertyList(const char* field, const PropertyList& list) {
    OpenElement(field);
    BeginList(static_cast<uint32_t>(list.Size()));
    for (const Property& property : list.Entries()) {
        BeginItem();
        WritePropertyRecord(property);
        CloseElement();
    }
    // Each item already closed its own `e`, so these two closes end what BeginList opened and then
    // the field element, in that order.
    CloseElement();
    CloseElement();
}

void Serializer::ReadPropertyRecord(Property& out) const {
    // Resetting first means no earlier value or name survives. The name is interned, the `type`
    // attribute picks the kind, and the joined text is parsed as that kind.
    out = Property();
    out.SetName(InternString(std::string(ReadAttribute("name"))));
    const uint32_t type = Property::TypeFromName(ReadAttribute("type"));
    out.FromString(ReadText().c_str(), type);
}

bool Serializer::ReadPropertyList(const char* field, PropertyList& out) {
    // The list is cleared only when the list element exists, so a missing field keeps the old
    // entries. Items with no `property` element or no name add nothing.
    return ReadList(
        field, [&](uint32_t) { out.Clear(); },
        [&](uint32_t) {
            if (!EnterElement("property")) return;
            if (HasAttribute("name")) {
                Property value;
                ReadPropertyRecord(value);
                // A name read twice keeps the last value.
                out.Put(value);
            }
            LeaveElement();
        });
}

// --- Graphic, effect and animation -------------------------------------------------------------

void Serializer::WriteGraphicRecord(const Graphic* graphic) {
    if (!graphic) {
        // Bare "null" text in the item is what IsNullText recognises on reading.
        WriteRaw("null");
        return;
    }
    OpenElement("graphic", {{"type", graphic->GetTypeName()}});
    graphic->Serialize(*this);
    CloseElement();
}

// Unlike effects, an existing graphic is kept and reads its fields over its current values, and
// the factory runs only for an empty slot. A missing `graphic` element leaves the slot as it is.
void Serializer::ReadGraphicRecord(std::unique_ptr<Graphic>& slot) {
    if (!cursor) return;
    if (IsNullText(cursor->first_node())) {
        slot.reset();
        return;
    }
    if (!EnterElement("graphic")) return;
    if (!slot) {
        if (!HasAttribute("type")) {
            LogWarning("A graphic without a type was skipped");
            LeaveElement();
            return;
        }
        slot = GraphicFactory(std::string(ReadAttribute("type")).c_str());
        // An unsupported type leaves the slot empty, so the element's fields are not read.
        if (!slot) LogError("Tried to load unsupported graphic type");
    }
    if (slot) slot->Deserialize(*this);
    LeaveElement();
}

void Serializer::WriteEffectRecord(const Effect* effect) {
    if (!effect) {
        WriteRaw("null");
        return;
    }
    OpenElement("effect", {{"type", effect->GetTypeName()}});
    effect->Serialize(*this);
    CloseElement();
}

void Serializer::ReadEffectRecord(std::unique_ptr<Effect>& entry) {
    // Emptying the entry first means a missing element, "null", a missing type or an unknown type
    // all leave it null.
    entry.reset();
    if (!cursor || IsNullText(cursor->first_node()) || !EnterElement("effect")) return;
    if (!HasAttribute("type")) {
        LogWarning("An effect without a type was skipped");
        LeaveElement();
        return;
    }
    entry = EffectFactory(std::string(ReadAttribute("type")).c_str());
    if (!entry) LogError("Tried to load unsupported effect type");
    if (entry) entry->Deserialize(*this);
    LeaveElement();
}

void Serializer::WriteAnimationRecord(const Animation& animation) {
    OpenElement("Animation");
    WriteInt("Type", animation.GetAnimationType());
    animation.Serialize(*this);
    CloseElement();
}

void Serializer::ReadAnimationRecord(std::unique_ptr<Animation>& entry) {
    if (!EnterElement("Animation")) return;
    int32_t type = ANIMATION_FRAME;
    ReadInt("Type", type);
    // Type defaults to ANIMATION_FRAME, and any stored value other than ANIMATION_VIDEO also reads
    // as frame. An existing entry of the other kind is left untouched, and its fields are not
    // read.
    const int kind = type == ANIMATION_VIDEO ? ANIMATION_VIDEO : ANIMATION_FRAME;
    if (entry && entry->GetAnimationType() != kind) {
        LogError("Something terribly wrong happened when deserializing animation!");
        LeaveElement();
        return;
    }
    if (!entry) {
        entry = MakeAnimationOfKind(kind);
        if (!entry) LogWarning("No animation of kind %i can be made", kind);
    }
    if (entry) entry->Deserialize(*this);
    LeaveElement();
}

// --- Polygon -----------------------------------------------------------------------------------

void Serializer::WritePolygon(const char* field, const Polygon& polygon) {
    OpenElement(field);
    // With no points, the field is written empty. Otherwise there are three children whose counts
    // sit in attributes and whose values each end with ";". For example, one triangle writes
    // Indices count="3" with "0;1;2;" and Areas count="1".
    if (!polygon.Points.empty()) {
        WriteFormat("<Points count=\"%i\">", static_cast<int>(polygon.Points.size()));
        for (const Point& point : polygon.Points) {
            WritePointValue(point);
            WriteRaw(";");
        }
        CloseElement();
        WriteFormat("<Indices count=\"%i\">", static_cast<int>(polygon.Triangles.size() * 3));
        for (const PolygonTriangle& triangle : polygon.Triangles)
            WriteFormat("%i;%i;%i;", triangle.Index[0], triangle.Index[1], triangle.Index[2]);
        CloseElement();
        WriteFormat("<Areas count=\"%i\">", static_cast<int>(polygon.Triangles.size()));
        for (const PolygonTriangle& triangle : polygon.Triangles) {
            WriteNumberValue(triangle.Area);
            WriteRaw(";");
        }
        CloseElement();
    }
    CloseElement();
}

bool Serializer::ReadPolygon(const char* field, Polygon& out) {
    // A missing or empty field returns false with out untouched; only then is out cleared before
    // parsing.
    if (!FieldContent(field)) return false;
    out.Clear();
    EnterElement(field);
    XmlNode* const fieldElement = cursor;
    // Counts come from the file, so every loop below also stops where the text ends.
    if (EnterElement("Points")) {
        const uint32_t count = CountAttribute(*this);
        const std::string text = ReadText();
        const char* p = text.c_str();
        // Each point is x, one separator character, y, one separator character. Text ending right
        // after x stops the loop without adding a half point.
        for (uint32_t i = 0; i < count && *p; ++i) {
            double x = 0.0, y = 0.0;
            p = ParseSavedNumber(p, x);
            if (*p) ++p;
            if (!*p) break;
            p = ParseSavedNumber(p, y);
            if (*p) ++p;
            out.Points.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
        cursor = fieldElement;
        std::vector<bool> valid;
        if (EnterElement("Indices")) {
            // The stored count is of corners, so 7 gives 2 triangles. A triangle cut short by the
            // end of the text is not added.
            const uint32_t triangles = CountAttribute(*this) / 3;
            const std::string indices = ReadText();
            p = indices.c_str();
            for (uint32_t t = 0; t < triangles && *p; ++t) {
                PolygonTriangle triangle;
                bool inRange = true;
                int corner = 0;
                for (; corner < 3 && *p; ++corner) {
                    p = ParseIntAt(p, triangle.Index[corner]);
                    if (*p) ++p;
                    // Indices are checked against the points read just above; a negative index or
                    // one equal to the point count marks the triangle invalid.
                    inRange = inRange && triangle.Index[corner] >= 0 &&
                              static_cast<size_t>(triangle.Index[corner]) < out.Points.size();
                }
                if (corner < 3) break;
                out.Triangles.push_back(triangle);
                valid.push_back(inRange);
            }
            cursor = fieldElement;
        }
        if (EnterElement("Areas")) {
            const uint32_t count = CountAttribute(*this);
            const std::string areas = ReadText();
            p = areas.c_str();
            // Areas pair with triangles by position before any are dropped, so each kept triangle
            // keeps its own area, and extra areas are ignored.
            for (uint32_t i = 0; i < count && i < out.Triangles.size() && *p; ++i) {
                p = ParseSavedNumber(p, out.Triangles[i].Area);
                if (*p) ++p;
            }
            cursor = fieldElement;
        }
        // Triangles naming points that do not exist are dropped with their areas.
        size_t kept = 0;
        // valid holds one flag per triangle pushed in the Indices loop, so it matches
        // out.Triangles in length. Compacting in place keeps the order.
        for (size_t t = 0; t < out.Triangles.size(); ++t)
            if (valid[t]) out.Triangles[kept++] = out.Triangles[t];
        out.Triangles.resize(kept);
        // The total is summed after dropping, so only kept triangles add to out.Area.
        for (const PolygonTriangle& triangle : out.Triangles)
            out.Area += triangle.Area;
    }
    // Whichever branches ran, LeaveElement starts from the field element.
    cursor = fieldElement;
    LeaveElement();
    return true;
}

// --- Event call and handler code ---------------------------------------------------------------

void Serializer::WriteEventCall(const EventCall& call) {
    OpenElement("EventCall");
    WriteSymbol("EventName", call.EventName);
    // The argument is a whole property record nested in `Argument`; ReadEventCall reads it back
    // from that element's first child element.
    OpenElement("Argument");
    WritePropertyRecord(call.Argument);
    CloseElement();
    CloseElement();
}

void Serializer::ReadEventCall(EventCall& out) {
    out = EventCall();
    if (!EnterElement("EventCall")) return;
    ReadSymbol("EventName", out.EventName);
    if (EnterElement("Argument")) {
        XmlNode* const argument = cursor;
        // Only the first element child is read: text nodes are skipped and later elements ignored.
        // The cursor goes back to `Argument` before both leaves.
        for (XmlNode* child = argument->first_node(); child; child = child->next_sibling()) {
            if (child->type() != rapidxml::node_element) continue;
            cursor = child;
            ReadPropertyRecord(out.Argument);
            break;
        }
        cursor = argument;
        LeaveElement();
    }
    LeaveElement();
}

namespace {

void CompileSource(ScriptCode& code) {
    // Without a script host nothing is compiled and the code stays empty, which the final check in
    // ReadScriptCode reports when it is reached.
    if (IScriptHost* host = GetScriptHost()) host->CompileCodePiece(code.SourceCode, code);
}

// A stored chunk record is a 32-bit length and that many bytes; both must lie inside the block.
const uint8_t* CheckedBytecodeOffset(const BytecodeBlock& block, uint32_t offset) {
    // Offsets are widened to 64 bits, so an offset near UINT32_MAX cannot wrap past the size
    // check. For example, with Size 16 and offset 8, a stored length of 4 fits (8+4+4=16) but 5 is
    // refused. Because the length is copied out with memcpy, unaligned offsets work.
    if (!block.Data) return nullptr;
    uint32_t length = 0;
    if (uint64_t(offset) + sizeof(length) <= block.Size) {
        std::memcpy(&length, block.Data + offset, sizeof(length));
        if (uint64_t(offset) + sizeof(length) + length <= block.Size) return block.Data + offset;
    }
    LogWarning("Bytecode offset %u lies outside the loaded bytecode", offset);
    return nullptr;
}

} // namespace

// Precedence runs as follows: an offset already set, then bytecode in memory, then source in
// memory (compiled), then the file's `Code` element, which is read only for trusted sources.
// Within the file, ByteCodeOffset wins over ByteCode, and ByteCode wins over compiling SourceCode.
void Serializer::ReadScriptCode(ScriptCode& code) {
    IGameServices* services = GetGameServices();
    const BytecodeBlock block = services ? services->GetBytecodeBlock() : BytecodeBlock{};
    // An offset already set is only checked against the current block; it is kept whether or not
    // it lies inside.
    if (code.ByteCodeOffset) {
        if (!block.Contains(code.ByteCodeOffset)) LogError("Dupa");
        return;
    }
    if (!code.ByteCode.empty()) return;
    if (!code.SourceCode.empty()) {
        CompileSource(code);
        return;
    }
    if (!IsTrusted()) return;
    if (EnterElement("Code")) {
        String byteCodeText;
        ReadString("ByteCode", byteCodeText);
        ReadString("SourceCode", code.SourceCode);
        uint32_t offset = 0;
        if (ReadUInt("ByteCodeOffset", offset)) {
            // An offset outside the block becomes null, leaving nothing loaded, so the final check
            // logs it.
            code.ByteCodeOffset = CheckedBytecodeOffset(block, offset);
        } else if (byteCodeText.empty()) {
            CompileSource(code);
        } else {
            // Decoded bytecode is copied into the code's own buffer, so it does not depend on the
            // text that was read.
            const std::vector<uint8_t> bytes = DecodeBase64(byteCodeText);
            code.ByteCode.assign(bytes.begin(), bytes.end());
        }
        LeaveElement();
    }
    // This line is reached only for trusted sources. It fires when the `Code` element is missing,
    // an offset was refused, or compiling produced nothing.
    if (code.ByteCode.empty() && !code.ByteCodeOffset) LogError("Bytecode not loaded properly!");
}

} // namespace ZYL
