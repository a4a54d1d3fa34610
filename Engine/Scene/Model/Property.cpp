// Property values, their text forms, and the named list every entity carries.
#include "Engine/Scene/Model/Property.h"

#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/ValueText.h"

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
    if (this != &other) AssignValue(other);
    return *this;
}

Property& Property::operator=(Property&& other) noexcept {
    if (this != &other) AssignValue(std::move(other));
    return *this;
}

template <class Source> void Property::AssignValue(Source&& other) {
    Name = other.Name;
    nameLength = other.nameLength;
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
    type = other.type;
}

const char* Property::GetTypeName(uint32_t type) {
    static const char* const names[] = {"null", "bool", "number", "string", "scriptable", "point", "color"};
    return type < sizeof(names) / sizeof(names[0]) ? names[type] : "error";
}

uint32_t Property::TypeFromName(std::string_view name) {
    struct Entry {
        const char* name;
        uint32_t type;
    };
    static const Entry table[] = {{"scriptable", PROPERTY_SCRIPTABLE},
                                  {"bool", PROPERTY_BOOL},
                                  {"string", PROPERTY_STRING},
                                  {"number", PROPERTY_NUMBER},
                                  {"point", PROPERTY_POINT},
                                  {"color", PROPERTY_COLOR},
                                  {"rect", PROPERTY_COLOR},
                                  {"angle", PROPERTY_NUMBER}};
    for (const Entry& entry : table) {
        if (name.size() == std::strlen(entry.name) && strncasecmp(name.data(), entry.name, name.size()) == 0)
            return entry.type;
    }
    return PROPERTY_NULL;
}

String Property::ToString() const {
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
        if (i > 0 && *p) ++p;
        double value = 0.0;
        p = ParseSavedNumber(p, value);
        out[i] = static_cast<float>(value);
    }
}

} // namespace

void Property::FromString(const char* text, uint32_t newType) {
    if (!text) text = "";
    type = newType;
    switch (newType) {
    case PROPERTY_BOOL:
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
    return std::to_string(type) + ":" + ToString();
}

bool Property::FromSafeString(const char* text) {
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    const char* p = text;
    bool negative = false;
    if (p && (*p == '-' || *p == '+')) negative = *p++ == '-';
    uint64_t number = 0;
    bool digits = false;
    while (colon && p < colon && *p >= '0' && *p <= '9' && number <= PROPERTY_COLOR) {
        number = number * 10 + uint64_t(*p++ - '0');
        digits = true;
    }
    if (!colon || !digits || p != colon || negative || number > PROPERTY_COLOR) {
        LogWarning("Invalid property value in safe property!");
        *this = Property();
        return false;
    }
    FromString(colon + 1, static_cast<uint32_t>(number));
    return true;
}

namespace {

// Interned names match by pointer; other texts by their bytes. Names are short and most in a list
// differ in the first byte, so a loop in line costs less than a call into strcmp.
inline bool SameName(Symbol a, const char* b) {
    if (a == b) return true;
    while (*a == *b) {
        if (*a == '\0') return true;
        ++a;
        ++b;
    }
    return false;
}

} // namespace

Property* PropertyList::Find(const char* name) {
    if (!name) name = "";
    for (Property& entry : entries)
        if (SameName(entry.GetName(), name)) return &entry;
    return nullptr;
}

const Property* PropertyList::Find(const char* name) const {
    return const_cast<PropertyList*>(this)->Find(name);
}

namespace {

// Equal bytes in [0, n), a word at a time; the last word may overlap the one before but never
// reads outside the range. No library call, so the lookup around it needs no saved registers.
inline bool SameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        auto word = [](const char* p) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            return w;
        };
        for (size_t i = 0; i + 8 < n; i += 8)
            if (word(a + i) != word(b + i)) return false;
        return word(a + n - 8) == word(b + n - 8);
    }
    if (n >= 4) {
        uint32_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 4);
        std::memcpy(&b0, b, 4);
        std::memcpy(&a1, a + n - 4, 4);
        std::memcpy(&b1, b + n - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// The length of the text as far as its first NUL, as every other way a name comes in reads it.
// Up to 16 bytes are tested a word at a time (a zero byte makes (w - 0x01..) & ~w & 0x80.. nonzero).
inline size_t LengthToNul(const char* text, size_t length) {
    constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    auto zeroIn = [](auto word, auto low, auto high) { return ((word - low) & ~word & high) != 0; };
    if (length >= 8 && length <= 16) {
        uint64_t w0, w1;
        std::memcpy(&w0, text, 8);
        std::memcpy(&w1, text + length - 8, 8);
        if (!zeroIn(w0, ones, highs) && !zeroIn(w1, ones, highs)) return length;
    } else if (length >= 4 && length < 8) {
        uint32_t w0, w1;
        std::memcpy(&w0, text, 4);
        std::memcpy(&w1, text + length - 4, 4);
        const auto low = uint32_t(ones), high = uint32_t(highs);
        if (!zeroIn(w0, low, high) && !zeroIn(w1, low, high)) return length;
    }
    size_t end = 0;
    while (end < length && text[end] != '\0')
        ++end;
    return end;
}

// Lengths first: most names differ in length from the one sought, and that test needs no load
// from the name. Four entries share one branch, their loads independent of each other.
inline const Property* FindCounted(const std::vector<Property>& entries, std::string_view name) {
    const char* text = name.data() ? name.data() : "";
    const size_t length = name.data() ? LengthToNul(text, name.size()) : 0;
    auto matches = [&](const Property& entry) {
        return entry.GetNameLength() == length &&
               (entry.GetName() == text || SameBytes(entry.GetName(), text, length));
    };
    const Property* entry = entries.data();
    const Property* const end = entry + entries.size();
    for (; end - entry >= 4; entry += 4) {
        if ((entry[0].GetNameLength() == length) | (entry[1].GetNameLength() == length) |
            (entry[2].GetNameLength() == length) | (entry[3].GetNameLength() == length)) {
            for (int i = 0; i < 4; ++i)
                if (matches(entry[i])) return &entry[i];
        }
    }
    for (; entry != end; ++entry)
        if (matches(*entry)) return entry;
    return nullptr;
}

} // namespace

const Property& PropertyList::NullProperty() {
    static const Property null;
    return null;
}

const Property& PropertyList::Get(const char* name) const {
    const Property* found = Find(name);
    return found ? *found : NullProperty();
}

const Property& PropertyList::Get(std::string_view name) const {
    const Property* found = FindCounted(entries, name);
    return found ? *found : NullProperty();
}

Property& PropertyList::Add(const char* name) {
    Property& entry = entries.emplace_back();
    entry.SetName(InternString(name));
    return entry;
}

bool PropertyList::Set(const char* name, const Property& value) {
    Property* entry = Find(name);
    if (!entry) {
        if (value.IsNull()) return false;
        // The value may be an entry of this list, which adding can move: take it first.
        Property copy = value;
        entry = &Add(name);
        copy.SetName(entry->GetName());
        *entry = std::move(copy);
        return true;
    }
    if (value.IsNull()) {
        Remove(name);
        return true;
    }
    const Symbol keptName = entry->GetName();
    *entry = value;
    entry->SetName(keptName);
    return true;
}

void PropertyList::Remove(const char* name) {
    Property* entry = Find(name);
    if (!entry) return;
    Property& last = entries.back();
    if (entry != &last) *entry = std::move(last);
    entries.pop_back();
}

} // namespace ZYL
