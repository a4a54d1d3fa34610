// Property, the engine's tagged value, and PropertyList, the named values of an entity.
#pragma once

#include "Engine/Foundation/Core/Strings.h"
#include "Engine/Scene/Model/SceneTypes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ZYL {

class Scriptable;

// Numbered as the script enum `PropertyType`.
enum PropertyType : uint32_t {
    PROPERTY_NULL = 0,
    PROPERTY_BOOL = 1,
    PROPERTY_NUMBER = 2,
    PROPERTY_STRING = 3,
    PROPERTY_SCRIPTABLE = 4,
    PROPERTY_POINT = 5,
    PROPERTY_COLOR = 6,
};

class Property {
public:
    Property() = default;
    explicit Property(bool value) : type(PROPERTY_BOOL) { slot.boolean = value; }
    explicit Property(double value) : type(PROPERTY_NUMBER) { slot.number = value; }
    explicit Property(const String& value) : string(value), type(PROPERTY_STRING) {}
    explicit Property(String&& value) : string(std::move(value)), type(PROPERTY_STRING) {}
    explicit Property(const char* value) : string(value ? value : ""), type(PROPERTY_STRING) {}
    explicit Property(Scriptable* value) : type(PROPERTY_SCRIPTABLE) { slot.scriptable = value; }
    explicit Property(Point value) : point(value), type(PROPERTY_POINT) {}
    explicit Property(Color value) : color(value), type(PROPERTY_COLOR) {}
    explicit Property(Rect value) : color(ColorFromRect(value)), type(PROPERTY_COLOR) {}

    // Copies the name and only the member of the source's type; the destination's members of
    // other types keep what they held.
    Property(const Property& other);
    Property(Property&& other) noexcept;
    Property& operator=(const Property& other);
    Property& operator=(Property&& other) noexcept;

    uint32_t GetType() const { return type; }
    bool IsNull() const { return type == PROPERTY_NULL; }
    Symbol GetName() const { return Name; }
    // The name's length is kept beside it, so a lookup by a counted text compares lengths first.
    size_t GetNameLength() const { return nameLength; }
    void SetName(Symbol name) {
        Name = name;
        nameLength = name ? static_cast<uint32_t>(std::strlen(name)) : 0;
    }

    // Each reads its own member whatever the type is.
    bool GetBool() const { return slot.boolean; }
    double GetNumber() const { return slot.number; }
    const String& GetString() const { return string; }
    Scriptable* GetScriptable() const { return slot.scriptable; }
    Point GetPoint() const { return point; }
    Color GetColor() const { return color; }
    Rect GetRect() const { return RectFromColor(color); }

    // "null", "bool", ..., "color"; "error" for any other number.
    static const char* GetTypeName(uint32_t type);
    // Case-insensitive; "rect" is a colour and "angle" a number; unknown names give null.
    static uint32_t TypeFromName(std::string_view name);

    // Display text: "nil", "true", "%g", the string, the path, "%g;%g", "%g;%g;%g;%g".
    String ToString() const;
    // Sets the type and parses the text into its member. A scriptable text names a path, which
    // is created when it is not registered yet; the empty text is null.
    void FromString(const char* text, uint32_t type);

    // "<type number>:<text>", the form kept by the encrypted property store.
    String ToSafeString() const;
    // False, with a warning and a null value, when the text has no ":" or names no known type.
    bool FromSafeString(const char* text);

private:
    union Slot {
        bool boolean;
        double number;
        Scriptable* scriptable;
    };

    template <class Source> void AssignValue(Source&& other);

    Slot slot{.number = 0.0};
    String string;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    Point point{0.0f, 0.0f};
    uint32_t type = PROPERTY_NULL;
    uint32_t nameLength = 0;
    Symbol Name = InternString("");
};

// A name worked out once for lookups made again and again (a script's string), so a lookup
// compares entries' symbols and hashes nothing. Text is the name's symbol, or, when no name was
// interned as it, its text, looked up as text.
struct PropertyName {
    const char* Text = "";
    // The top half of the name's hash; the lowest bit is set when Text is the symbol.
    uint32_t HashAndSymbol = 0;
    // Where the name was last found in an indexed list: entities of one class add their
    // properties in one order, so the next list often has it there too. Lookups write it, so a
    // name serves one thread.
    mutable uint32_t LastPosition = 0;
    bool IsSymbol() const { return (HashAndSymbol & 1) != 0; }
};

// Named values of an entity. Names are unique; order carries no meaning (removal moves the last
// entry into the gap). Lists used by position (label arguments) may hold unnamed or repeated names:
// a lookup finds the first entry with the name.
//
// Entries are read-only from outside: every change goes through the operations below, which keep
// the name index in step with the entries.
class PropertyList {
public:
    const Property* Find(const char* name) const;
    // The entry, or one shared read-only null value.
    const Property& Get(const char* name) const;
    // Entry names are symbols, so the name's symbol finds the entry: at the position where it was
    // last found (which can only be its first entry when no name repeats), else through the index.
    const Property& Get(const PropertyName& name) const {
        const uint32_t last = name.LastPosition;
        if (last < entries.size() && entries[last].GetName() == name.Text && !slots.empty() && !repeatedNames)
            return entries[last];
        return GetByName(name);
    }
    // The name of a NUL-terminated text (the first NUL ends a name wherever it comes from).
    static PropertyName MakeName(const char* text);
    // Appends an entry holding the value (null included) under the interned name.
    const Property& Add(const char* name, const Property& value = Property());
    // A null value removes the entry; false only when there was nothing to remove.
    bool Set(const char* name, const Property& value);
    void Remove(const char* name);
    // The entry named as the value takes the value, null included; appended when there is none.
    void Put(const Property& value);
    // Appends the value under its own name, whatever the list holds already.
    void Append(const Property& value);
    // Replaces every entry.
    void Assign(std::vector<Property> newEntries);

    void Clear();
    size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    const std::vector<Property>& Entries() const { return entries; }

    static const Property& NullProperty();

private:
    // The first entry with the name (its bytes up to the length), or null.
    const Property* Lookup(const char* text, size_t length) const;
    // The first indexed entry, from the hash's home slot on, that `matches` takes, or null.
    template <class Matches> const Property* Probe(uint64_t hash, Matches matches) const;
    const Property& GetByName(const PropertyName& name) const;
    Property& Append(const Property& value, Symbol name);
    void RemoveAt(size_t position);
    // The index: open addressing with linear probing over a power-of-two table of entry positions
    // plus one (0 is a free slot), at most half full, keyed by the name's bytes. Short lists are
    // scanned and keep no table.
    void RebuildIndex();
    void IndexAppended();
    // Enters the entry at the position, unless an earlier entry has its name.
    void Place(size_t position);
    size_t SlotOf(size_t position) const;
    // The first slot a name's hash probes: its top bits (no table reaches 2^31 slots, so bits 0 to
    // 32 never count).
    size_t Home(uint64_t hash) const { return size_t(hash >> indexShift); }

    std::vector<Property> entries;
    std::vector<uint32_t> slots;
    unsigned indexShift = 59;
    // Some name occurs more than once; the table holds its first entry.
    bool repeatedNames = false;
};

} // namespace ZYL
