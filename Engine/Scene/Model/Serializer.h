// Serializer: writes and reads the engine's XML save dialect (one line, "</>" closing tags, CDATA
// strings, "elements"/"e" lists) and the typed records several classes share.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/SceneTypes.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace rapidxml {
template <class Ch> class xml_node;
template <class Ch> class xml_document;
} // namespace rapidxml

namespace ZYL {

class Animation;
class Effect;
class GUDPointer;
class Graphic;
class Property;
class PropertyList;
class Scriptable;
struct EventCall;

// Definition data shipped with the game is trusted; files in the profile folder can be edited by
// the player, so their readers skip handler code.
enum class SaveTrust { Definition, PlayerFile };

// Which entities a reference field may name.
enum class EntityKind { Any, Scene, Object };

class Serializer {
public:
    using XmlNode = rapidxml::xml_node<char>;
    using Attribute = std::pair<const char*, std::string_view>;

    Serializer();
    ~Serializer();
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    // --- Writing -------------------------------------------------------------------------------
    // Closes what was open, then collects output for the file, which Close writes in one go.
    void BeginWrite(const std::string& path);
    // Collects output in memory only (GetOutput).
    void BeginWrite();
    std::string_view GetOutput() const { return output; }
    bool IsWriting() const { return writing; }

    // Writes a pending output file, frees the input document, empties the buffer. False when a
    // pending file could not be written (the old file is kept).
    bool Close();

    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteRaw(std::string_view text) { output.append(text); }
    // <?xml version="1.0" ?>
    void WriteDeclaration();
    void OpenElement(const char* name);
    // Attribute values are escaped, so names with quotes, "<" or "&" survive.
    void OpenElement(const char* name, std::initializer_list<Attribute> attributes);
    void CloseElement() { output.append("</>"); }
    void BeginList(uint32_t count);
    void BeginItem() { output.append("<e>"); }
    // "]]>" inside the text is split across two sections.
    void WriteCData(std::string_view text);

    // Values without an element around them.
    void WriteBoolValue(bool value) { output.append(value ? "true" : "false"); }
    void WriteIntValue(int32_t value);
    void WriteNumberValue(double value);
    void WriteFloatValue(float value);
    void WritePointValue(Point value);
    void WriteColorValue(Color value);
    void WriteRectValue(Rect value) { WriteColorValue(ColorFromRect(value)); }

    // Fields: <field>value</>.
    void WriteBool(const char* field, bool value);
    void WriteInt(const char* field, int32_t value);
    void WriteUInt(const char* field, uint32_t value);
    void WriteUInt64(const char* field, uint64_t value);
    void WriteFloat(const char* field, float value);
    void WriteNumber(const char* field, double value);
    void WritePoint(const char* field, Point value);
    void WriteColor(const char* field, Color value);
    void WriteRect(const char* field, Rect value);
    void WriteString(const char* field, std::string_view value);
    void WriteSymbol(const char* field, Symbol value);
    // The target's full path; an empty section for null.
    void WriteScriptable(const char* field, const Scriptable* target);
    void WriteGUDPointer(const char* field, const GUDPointer& pointer);
    // The element `Transformation` with all four parts.
    void WriteTransformation(const Transformation& transformation);
    // Fixed arrays written as lists (`Timers`, `GraphicSlotMap`).
    void WriteNumberArray(const char* field, const double* values, uint32_t count);
    void WriteIntArray(const char* field, const int32_t* values, uint32_t count);

    // Records.
    void WritePropertyRecord(const Property& property);
    void WritePropertyList(const char* field, const PropertyList& list);
    // "null" for an empty slot or entry.
    void WriteGraphicRecord(const Graphic* graphic);
    void WriteEffectRecord(const Effect* effect);
    void WriteAnimationRecord(const Animation& animation);
    // Nothing inside the field for a polygon without points.
    void WritePolygon(const char* field, const Polygon& polygon);
    void WriteEventCall(const EventCall& call);

    // --- Reading -------------------------------------------------------------------------------
    // Closes what was open, reads the whole file and parses it; the cursor stands on the root
    // element. Malformed text is warned about and reads as an empty document, so every record
    // keeps its defaults.
    bool BeginRead(const std::string& path, SaveTrust trust);
    bool BeginReadText(std::string text, SaveTrust trust, const char* sourceName = "text");
    bool IsReading() const { return document != nullptr; }
    bool IsTrusted() const { return trust == SaveTrust::Definition; }
    // The file being read (the source name given with text), for warnings.
    const std::string& GetSourceName() const { return sourceName; }

    // The cursor is an element; field readers look among its child elements.
    XmlNode* GetCursor() const { return cursor; }
    void SetCursor(XmlNode* node) { cursor = node; }
    const char* GetCursorName() const;
    bool HasElement(const char* name) const { return FindChildElement(name) != nullptr; }
    bool EnterElement(const char* name);
    // The cursor's first child element, whatever its name.
    bool EnterFirstElement();
    void LeaveElement();
    // The cursor element's attribute; empty when absent.
    std::string_view ReadAttribute(const char* name) const;
    bool HasAttribute(const char* name) const;
    // The cursor element's text: its leading text and CDATA children joined.
    std::string ReadText() const;

    // Values of the cursor element.
    bool ReadBoolValue() const;
    int32_t ReadIntValue() const;
    double ReadNumberValue() const;

    // Fields: false (the value kept) when the element is missing or has no content.
    bool ReadBool(const char* field, bool& out) const;
    bool ReadInt(const char* field, int32_t& out) const;
    bool ReadUInt(const char* field, uint32_t& out) const;
    bool ReadUInt64(const char* field, uint64_t& out) const;
    bool ReadFloat(const char* field, float& out) const;
    bool ReadNumber(const char* field, double& out) const;
    bool ReadPoint(const char* field, Point& out) const;
    bool ReadColor(const char* field, Color& out) const;
    bool ReadRect(const char* field, Rect& out) const;
    bool ReadString(const char* field, String& out) const;
    bool ReadSymbol(const char* field, Symbol& out) const;
    // A resource's file name (image, font, video). A name that would lead out of the data root
    // (FS::WhyNameLeavesRoot) is refused with a warning naming the file being read, and the value
    // is kept.
    bool ReadResourceName(const char* field, String& out) const;
    // Resolves (creating when needed) the path; a path naming another kind of entity reads as
    // null with a warning.
    bool ReadScriptable(const char* field, Scriptable*& out, EntityKind kind = EntityKind::Any) const;
    bool ReadGUDPointer(const char* field, GUDPointer& out) const;
    bool ReadTransformation(Transformation& out);
    // Every value is set to 0 first; items beyond count are ignored.
    bool ReadNumberArray(const char* field, double* values, uint32_t count);
    bool ReadIntArray(const char* field, int32_t* values, uint32_t count);

    // Reads the list field: `begin(itemCount)` once, then `item(index)` with the cursor on each
    // `e` item that has content. The `count` attribute is not read: the items decide.
    template <class Begin, class Item> bool ReadList(const char* field, Begin&& begin, Item&& item);

    // Records (the cursor placement is given with each).
    // Cursor on the `property` element.
    void ReadPropertyRecord(Property& out) const;
    // Replaces the list by the file's entries; items without a name are skipped and a repeated
    // name keeps its last value.
    bool ReadPropertyList(const char* field, PropertyList& out);
    // Cursor on the item: "null" empties the slot; otherwise the slot's graphic (made from the
    // `type` attribute when empty) reads its fields.
    void ReadGraphicRecord(std::unique_ptr<Graphic>& slot);
    // Cursor on the item: the old effect is deleted, then "null" or a new one from `type`.
    void ReadEffectRecord(std::unique_ptr<Effect>& entry);
    // Cursor on the item holding the `Animation` element.
    void ReadAnimationRecord(std::unique_ptr<Animation>& entry);
    bool ReadPolygon(const char* field, Polygon& out);
    // Cursor on the item holding the `EventCall` element.
    void ReadEventCall(EventCall& out);
    // Cursor on the record holding `Code`. Code already in memory wins; player files are never
    // asked for code.
    void ReadScriptCode(ScriptCode& code);

private:
    XmlNode* FindChildElement(const char* name) const;
    // The first child of the field element, or null when the field is missing or empty.
    XmlNode* FieldContent(const char* field) const;
    XmlNode* ListNode(const char* field) const;
    void AppendEscapedAttribute(std::string_view value);

    std::string output;
    std::string outputPath;
    bool writing = false;
    bool writingToFile = false;

    std::unique_ptr<char[]> inputText;
    std::string sourceName;
    std::unique_ptr<rapidxml::xml_document<char>> document;
    XmlNode* cursor = nullptr;
    SaveTrust trust = SaveTrust::Definition;
};

// Helpers of ReadList, kept out of line so the header needs no rapidxml.
namespace SerializerDetail {
Serializer::XmlNode* FirstItem(Serializer::XmlNode* list);
Serializer::XmlNode* NextItem(Serializer::XmlNode* item);
uint32_t CountItems(Serializer::XmlNode* list);
bool HasContent(Serializer::XmlNode* node);
} // namespace SerializerDetail

template <class Begin, class Item> bool Serializer::ReadList(const char* field, Begin&& begin, Item&& item) {
    XmlNode* list = ListNode(field);
    if (!list) return false;
    begin(SerializerDetail::CountItems(list));
    XmlNode* const saved = cursor;
    uint32_t index = 0;
    for (XmlNode* node = SerializerDetail::FirstItem(list); node;
         node = SerializerDetail::NextItem(node), ++index) {
        if (!SerializerDetail::HasContent(node)) continue;
        cursor = node;
        item(index);
        cursor = saved;
    }
    return true;
}

} // namespace ZYL
