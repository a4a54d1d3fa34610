// Property values, their text forms, and the named list every entity carries.
#include "Engine/Scene/Model/Property.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/ValueText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace ZYL {

Property::Property(const Property& other) {
    AssignValue(other);
}

Property::Property(Property&& other) noexcept {
    AssignValue(std::move(other));
}

Property& Property::operator=(const Property& other) {
    // Self-assignment is skipped because AssignValue zeroes the slot before reading the source's,
    // which on the same object would lose a number or pointer.
    if (this != &other) AssignValue(other);
    return *this;
}

Property& Property::operator=(Property&& other) noexcept {
    if (this != &other) AssignValue(std::move(other));
    return *this;
}

// Source is a Property lvalue or rvalue; std::forward lets only the string member move, and
// everything else is copied.
template <class Source> void Property::AssignValue(Source&& other) {
    Name = other.Name;
    nameLength = other.nameLength;
    // Clearing through the double first means a bool copied next leaves no stale bytes of an
    // earlier number or pointer in the rest of the union.
    slot.number = 0.0;
    switch (other.type) {
    case PROPERTY_BOOL:
        slot.boolean = other.slot.boolean;
        break;
    case PROPERTY_NUMBER:
        slot.number = other.slot.number;
        break;
    case PROPERTY_SCRIPTABLE:
        slot.scriptable = other.slot.scriptable;
        break;
    case PROPERTY_STRING:
        string = std::forward<Source>(other).string;
        break;
    case PROPERTY_POINT:
        point = other.point;
        break;
    case PROPERTY_COLOR:
        color = other.color;
        break;
    default:
        break;
    }
    // The type is written last; a null or out-of-range source type copies no member but the name.
    type = other.type;
}

// Indexed by the PropertyType numbers: 4 gives "scriptable", and 7 or more gives "error".
const char* Property::GetTypeName(uint32_t type) {
    static const char* const names[] = {"null", "bool", "number", "string", "scriptable", "point", "color"};
    return type < sizeof(names) / sizeof(names[0]) ? names[type] : "error";
}

uint32_t Property::TypeFromName(std::string_view name) {
    struct Entry {
        const char* name;
        uint32_t type;
    };
    // "rect" and "angle" are aliases that map onto the colour and number types, so the table is
    // not the inverse of GetTypeName.
    static const Entry table[] = {{"scriptable", PROPERTY_SCRIPTABLE},
                                  {"bool", PROPERTY_BOOL},
                                  {"string", PROPERTY_STRING},
                                  {"number", PROPERTY_NUMBER},
                                  {"point", PROPERTY_POINT},
                                  {"color", PROPERTY_COLOR},
                                  {"rect", PROPERTY_COLOR},
                                  {"angle", PROPERTY_NUMBER}};
    for (const Entry& entry : table) {
        // Equal lengths are required first, so "Number" matches but "num" and "numbers" do not;
        // the view needs no terminating NUL.
        if (name.size() == std::strlen(entry.name) && strncasecmp(name.data(), entry.name, name.size()) == 0)
            return entry.type;
    }
    return PROPERTY_NULL;
}

String Property::ToString() const {
    // Room for four %g floats with separators; snprintf truncates anything longer rather than
    // overrunning.
    char buffer[128];
    switch (type) {
    case PROPERTY_NULL:
        return "nil";
    case PROPERTY_BOOL:
        return slot.boolean ? "true" : "false";
    case PROPERTY_NUMBER:
        return FormatDisplayNumber(slot.number);
    case PROPERTY_STRING:
        return string;
    case PROPERTY_SCRIPTABLE:
        // A null scriptable gives the empty text, not "nil".
        return slot.scriptable ? slot.scriptable->GetPath() : String();
    case PROPERTY_POINT:
        std::snprintf(buffer, sizeof(buffer), "%g;%g", double(point.x), double(point.y));
        return buffer;
    case PROPERTY_COLOR:
        std::snprintf(buffer, sizeof(buffer), "%g;%g;%g;%g", double(color.r), double(color.g),
                      double(color.b), double(color.a));
        return buffer;
    default:
        return "<ERROR>";
    }
}

namespace {

// Reads floats separated by exactly one character each; stops at the end of the text, so missing
// components read as 0.
void ParseFloats(const char* text, float* out, int count) {
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        // The character before each later component is skipped whatever it is, not only ';', but
        // never the terminating NUL.
        if (i > 0 && *p) ++p;
        double value = 0.0;
        p = ParseSavedNumber(p, value);
        out[i] = static_cast<float>(value);
    }
}

} // namespace

void Property::FromString(const char* text, uint32_t newType) {
    // A null text is read as the empty text, so each case below can read it.
    if (!text) text = "";
    // The type is stored even when it matches no case, and then every member is left as it was.
    type = newType;
    switch (newType) {
    case PROPERTY_BOOL:
        // Only "true", in any letter case, is true: "1", "yes" and "" all give false.
        slot.boolean = strcasecmp(text, "true") == 0;
        break;
    case PROPERTY_NUMBER:
        ParseSavedNumber(text, slot.number);
        break;
    case PROPERTY_STRING:
        string = text;
        break;
    case PROPERTY_SCRIPTABLE:
        slot.scriptable = GetOrCreateScriptable(text);
        break;
    case PROPERTY_POINT: {
        float values[2];
        ParseFloats(text, values, 2);
        point = {values[0], values[1]};
        break;
    }
    case PROPERTY_COLOR: {
        float values[4];
        ParseFloats(text, values, 4);
        color = {values[0], values[1], values[2], values[3]};
        break;
    }
    default:
        break;
    }
}

String Property::ToSafeString() const {
    // For example, the colour (1, 0, 0, 1) gives "6:1;0;0;1".
    return std::to_string(type) + ":" + ToString();
}

bool Property::FromSafeString(const char* text) {
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    const char* p = text;
    bool negative = false;
    // A leading '+' is skipped and accepted, while a leading '-' makes the check below fail.
    if (p && (*p == '-' || *p == '+')) negative = *p++ == '-';
    uint64_t number = 0;
    bool digits = false;
    // Digits are read only up to the colon, and the scan stops once the number exceeds 6, so a
    // long run cannot overflow: "12:x" stops at 12, and "123:x" stops with p on the '3'.
    while (colon && p < colon && *p >= '0' && *p <= '9' && number <= PROPERTY_COLOR) {
        number = number * 10 + uint64_t(*p++ - '0');
        digits = true;
    }
    // Only the first colon splits, so a string value may contain colons: "3:a:b" gives the string
    // "a:b". Spaces, letters or other characters before the colon fail.
    if (!colon || !digits || p != colon || negative || number > PROPERTY_COLOR) {
        LogWarning("Invalid property value in safe property!");
        *this = Property();
        return false;
    }
    // Type 0 passes and gives a null value, still returning true.
    FromString(colon + 1, static_cast<uint32_t>(number));
    return true;
}

namespace {

// Lists up to this size are scanned: the scan costs no more than hashing the name.
constexpr size_t ScanLimit = 8;

// memcpy permits the unaligned read that a pointer cast would not; bytes are taken in host order.
inline uint64_t Word64(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline uint32_t Word32(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Equal bytes in [0, n), a word at a time; the last word may overlap the one before but never
// reads outside the range. No library call, so the lookup around it needs no saved registers.
inline bool SameBytes(const char* a, const char* b, size_t n) {
    // For n = 12 the loop compares bytes 0–7 (0 + 8 < 12), then the last word covers bytes 4–11.
    // For n = 8 the loop never runs and the last word is the whole range.
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (Word64(a + i) != Word64(b + i)) return false;
        return Word64(a + n - 8) == Word64(b + n - 8);
    }
    // For 4 to 7 bytes the first and last four-byte words overlap and together cover every byte.
    if (n >= 4) return ((Word32(a) ^ Word32(b)) | (Word32(a + n - 4) ^ Word32(b + n - 4))) == 0;
    // Under 4 bytes the first, middle and last bytes cover everything: n = 3 checks bytes 0, 1 and
    // 2, and n = 1 checks byte 0 three times.
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

inline bool NameIs(const Property& entry, const char* text, size_t length) {
    // Equal pointers mean equal bytes, so the compare is skipped; a different pointer with the
    // same bytes still matches, which lets plain text find a symbol-named entry.
    return entry.GetNameLength() == length && (entry.GetName() == text || SameBytes(entry.GetName(), text, length));
}

// A hash of the length and the bytes in [0, length), read as SameBytes reads them, so equal names
// always hash alike; the table takes its top bits. Short names cost two multiplications.
inline uint64_t NameHash(const char* text, size_t length) {
    constexpr uint64_t k1 = 0x9E3779B97F4A7C15u, k2 = 0xD6E8FEB86659FD93u;
    uint64_t a = 0, b = 0;
    // Words are split exactly as in SameBytes: length 12 folds bytes 0–7 into a and takes bytes
    // 4–11 as b.
    if (length >= 8) {
        a = Word64(text);
        for (size_t i = 8; i + 8 < length; i += 8)
            a = (a * k1) ^ Word64(text + i);
        b = Word64(text + length - 8);
    } else if (length >= 4) {
        a = Word32(text);
        b = Word32(text + length - 4);
    } else if (length > 0) {
        // "ab" and "abb" pack the same three bytes here, so only the length mixed in below tells
        // them apart; the empty name hashes to 0.
        a = uint64_t(uint8_t(text[0])) | uint64_t(uint8_t(text[length / 2])) << 8 |
            uint64_t(uint8_t(text[length - 1])) << 16;
    }
    return ((a * k1) ^ b ^ length) * k2;
}

inline uint64_t NameHash(const Property& entry) {
    return NameHash(entry.GetName(), entry.GetNameLength());
}

// Lengths first: most names differ in length from the one sought, and that test needs no load
// from the name. Four entries share one branch, their loads independent of each other.
inline const Property* ScanFor(const std::vector<Property>& entries, const char* text, size_t length) {
    const Property* entry = entries.data();
    const Property* const end = entry + entries.size();
    for (; end - entry >= 4; entry += 4) {
        // Bitwise | evaluates all four length tests without early branches; names are compared
        // only when some length matches.
        if ((entry[0].GetNameLength() == length) | (entry[1].GetNameLength() == length) |
            (entry[2].GetNameLength() == length) | (entry[3].GetNameLength() == length)) {
            for (int i = 0; i < 4; ++i)
                if (NameIs(entry[i], text, length)) return &entry[i];
        }
    }
    // The up to three entries left after the groups of four.
    for (; entry != end; ++entry)
        if (NameIs(*entry, text, length)) return entry;
    return nullptr;
}

} // namespace

// In line in every lookup: the call would cost a good part of what the lookup itself costs.
template <class Matches>
[[gnu::always_inline]] inline const Property* PropertyList::Probe(uint64_t hash, Matches matches) const {
    // The table size is a power of two, so masking wraps the probe from the last slot back to slot
    // 0.
    const size_t mask = slots.size() - 1;
    // The table is never full, so the probe meets a free slot.
    for (size_t at = Home(hash);; at = (at + 1) & mask) {
        const uint32_t slot = slots[at];
        // A free slot ends the chain: Place fills the first free slot, and RemoveAt closes every
        // hole, so an indexed name is always met before a free slot.
        if (slot == 0) return nullptr;
        // Slots hold position plus one, which keeps 0 free to mark an empty slot.
        const Property& entry = entries[slot - 1];
        if (matches(entry)) return &entry;
    }
}

[[gnu::always_inline]] inline const Property* PropertyList::Lookup(const char* text, size_t length) const {
    // Lists of eight entries or fewer have no table and are scanned; either path returns the first
    // entry with the name.
    if (slots.empty()) return ScanFor(entries, text, length);
    return Probe(NameHash(text, length), [&](const Property& entry) { return NameIs(entry, text, length); });
}

const Property* PropertyList::Find(const char* name) const {
    if (!name) name = "";
    // Without a table the scan compares with SameName instead of by length and bytes.
    if (slots.empty()) {
        for (const Property& entry : entries)
            if (SameName(entry.GetName(), name)) return &entry;
        return nullptr;
    }
    return Lookup(name, std::strlen(name));
}

const Property& PropertyList::NullProperty() {
    static const Property null;
    return null;
}

const Property& PropertyList::Get(const char* name) const {
    const Property* found = Find(name);
    return found ? *found : NullProperty();
}

PropertyName PropertyList::MakeName(const char* text) {
    if (!text) text = "";
    // Only the top half is kept; clearing its low bit, bit 32 of the hash, changes no home slot,
    // since Home never reads it. A top half of 13 is stored as 12, or 13 when the name is a
    // symbol.
    const uint32_t hash = uint32_t(NameHash(text, std::strlen(text)) >> 32) & ~1u;
    // An interned text lets lookups compare symbol pointers; otherwise the text is kept and
    // lookups compare bytes.
    if (const Symbol symbol = FindInternedString(text)) return {symbol, hash | 1u};
    return {text, hash};
}

const Property& PropertyList::GetByName(const PropertyName& name) const {
    if (!name.IsSymbol()) return Get(name.Text);
    // Entry names are interned symbols, so a symbol name matches by pointer alone.
    const auto named = [&](const Property& entry) { return entry.GetName() == name.Text; };
    if (slots.empty()) {
        const auto found = std::find_if(entries.begin(), entries.end(), named);
        return found != entries.end() ? *found : NullProperty();
    }
    // The stored top half shifted back gives the same home slot as hashing the text would.
    const Property* found = Probe(uint64_t(name.HashAndSymbol & ~1u) << 32, named);
    if (!found) return NullProperty();
    // Recorded so the next Get with this name, on this list or another, can try this position
    // first.
    name.LastPosition = uint32_t(found - entries.data());
    return *found;
}

void PropertyList::RebuildIndex() {
    slots.clear();
    repeatedNames = false;
    if (entries.size() <= ScanLimit) return;
    // The smallest table has 32 slots, with a home from the top 5 bits, and each doubling adds a
    // bit. With 40 entries, 32 and 64 are under 80, so the table gets 128 slots with shift 57.
    size_t capacity = 32;
    indexShift = 64 - 5;
    while (capacity < entries.size() * 2) {
        capacity *= 2;
        --indexShift;
    }
    slots.assign(capacity, 0);
    // Positions go in order, so the first entry of a repeated name keeps the slot.
    for (size_t position = 0; position < entries.size(); ++position)
        Place(position);
}

void PropertyList::Place(size_t position) {
    const Property& entry = entries[position];
    const size_t mask = slots.size() - 1;
    for (size_t at = Home(NameHash(entry));; at = (at + 1) & mask) {
        if (slots[at] == 0) {
            slots[at] = uint32_t(position + 1);
            return;
        }
        // An earlier entry with the same name holds the slot, and the later entry stays out of the
        // index. The flag turns off the LastPosition shortcut and in-place removal.
        if (NameIs(entries[slots[at] - 1], entry.GetName(), entry.GetNameLength())) {
            repeatedNames = true;
            return;
        }
    }
}

void PropertyList::IndexAppended() {
    const size_t count = entries.size();
    if (count <= ScanLimit) return;
    // Crossing into the indexed size, or growing past half full, rebuilds the table: the ninth
    // entry builds 32 slots, and the seventeenth finds 34 > 32 and doubles it to 64.
    if (slots.empty() || count * 2 > slots.size()) {
        RebuildIndex();
        return;
    }
    // Otherwise only the new last entry is entered; earlier slots stay valid because no position
    // changed.
    Place(count - 1);
}

size_t PropertyList::SlotOf(size_t position) const {
    const size_t mask = slots.size() - 1;
    // This follows the entry's own chain from its home to the slot holding its position, so the
    // entry must be indexed.
    size_t at = Home(NameHash(entries[position]));
    while (slots[at] != position + 1)
        at = (at + 1) & mask;
    return at;
}

void PropertyList::RemoveAt(size_t position) {
    const size_t last = entries.size() - 1;
    // Without a table there is nothing to fix up; with repeated names a full rebuild restores the
    // first-entry rule after the move.
    if (slots.empty() || repeatedNames) {
        if (position != last) entries[position] = std::move(entries[last]);
        entries.pop_back();
        // Which entry of a repeated name comes first may have changed: index everything again.
        if (!slots.empty()) RebuildIndex();
        return;
    }
    // Free the entry's slot, moving back the probe chain behind it (so no lookup stops early).
    const size_t mask = slots.size() - 1;
    size_t hole = SlotOf(position);
    for (size_t next = (hole + 1) & mask; slots[next] != 0; next = (next + 1) & mask) {
        const size_t home = Home(NameHash(entries[slots[next] - 1]));
        // An entry may move into the hole only if its home lies at or before the hole along its
        // chain. With mask 31, hole 5 and next 7, an entry homed at 6 stays (1 < 2), and one homed
        // at 4 moves (3 ≥ 2).
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            slots[hole] = slots[next];
            hole = next;
        }
    }
    slots[hole] = 0;
    if (position != last) {
        // SlotOf hashes entries[last], so the slot is repointed before the entry moves into the
        // gap.
        slots[SlotOf(last)] = uint32_t(position + 1);
        entries[position] = std::move(entries[last]);
    }
    entries.pop_back();
    // Shrinking to eight or fewer drops the table; IndexAppended builds it again when the list
    // grows past eight.
    if (entries.size() <= ScanLimit) slots.clear();
}

Property& PropertyList::Append(const Property& value, Symbol name) {
    // emplace_back may reallocate the entries, which is why the public callers copy the value
    // first.
    Property& entry = entries.emplace_back(value);
    // The given name replaces the one copied with the value, and its length is recounted.
    entry.SetName(name);
    IndexAppended();
    return entry;
}

const Property& PropertyList::Add(const char* name, const Property& value) {
    // The value may be an entry of this list, which appending can move: take it first.
    const Property copy = value;
    return Append(copy, InternString(name));
}

void PropertyList::Append(const Property& value) {
    const Property copy = value;
    Append(copy, copy.GetName());
}

void PropertyList::Put(const Property& value) {
    // Assigning in place keeps the index valid: the position stays and the name's bytes, hence its
    // hash, are unchanged.
    if (const Property* found = Lookup(value.GetName() ? value.GetName() : "", value.GetNameLength()))
        entries[size_t(found - entries.data())] = value;
    else
        Append(value);
}

void PropertyList::Assign(std::vector<Property> newEntries) {
    // Any names, repeated ones included, are indexed anew.
    entries = std::move(newEntries);
    RebuildIndex();
}

void PropertyList::Clear() {
    entries.clear();
    slots.clear();
    repeatedNames = false;
}

bool PropertyList::Set(const char* name, const Property& value) {
    const Property* found = Find(name);
    if (!found) {
        // Setting null on a missing name changes nothing and reports false.
        if (value.IsNull()) return false;
        Add(name, value);
        return true;
    }
    const size_t position = size_t(found - entries.data());
    if (value.IsNull()) {
        RemoveAt(position);
        return true;
    }
    Property& entry = entries[position];
    // Without restoring the name, a fresh Property(2.0), which carries the empty name, would
    // rename the entry.
    const Symbol keptName = entry.GetName();
    entry = value;
    entry.SetName(keptName);
    return true;
}

void PropertyList::Remove(const char* name) {
    // A missing name is ignored.
    if (const Property* found = Find(name)) RemoveAt(size_t(found - entries.data()));
}

} // namespace ZYL
