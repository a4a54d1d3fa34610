// The serializer's output buffer, element syntax, input parsing and field values.
#include "Engine/Scene/Model/Serializer.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Scene/Model/GUDPointer.h"
#include "Engine/Scene/Model/SaveFileStore.h"
#include "Engine/Scene/Model/Scriptable.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Model/ValueText.h"

#include <rapidxml/rapidxml.hpp>

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace ZYL {

using XmlNode = Serializer::XmlNode;

namespace {

// Save files nest a few levels deep; the parser recurses once per level, so a crafted file
// nesting deeper than this is refused before it can exhaust the stack.
constexpr size_t MaxElementDepth = 256;

// The parser's own character classes, so the walk below splits markup exactly as it does.
bool IsSpace(char c) {
    // Casting to unsigned char maps bytes above 0x7F to table slots 128 to 255, never to a
    // negative index.
    return rapidxml::internal::lookup_tables<0>::lookup_whitespace[static_cast<unsigned char>(c)];
}
bool IsNodeNameChar(char c) {
    return rapidxml::internal::lookup_tables<0>::lookup_node_name[static_cast<unsigned char>(c)];
}
bool IsAttributeNameChar(char c) {
    return rapidxml::internal::lookup_tables<0>::lookup_attribute_name[static_cast<unsigned char>(c)];
}
const char* SkipSpace(const char* p) {
    while (IsSpace(*p))
        ++p;
    return p;
}
// Past the first `terminator`, or null at the end of the text (where the parser fails).
const char* SkipPast(const char* p, const char* terminator) {
    // The search runs over all the rest of the text. For "!--x-->" with p on "x", the result is
    // the character just after "-->".
    const char* found = std::strstr(p, terminator);
    return found ? found + std::strlen(terminator) : nullptr;
}

// Past the markup that starts after "<!" or "<?" (p on the "!" or "?"), as the parser with its
// default options skips it; null where the parser fails.
const char* SkipSpecialNode(const char* p) {
    if (*p == '?') return SkipPast(p + 1, "?>");
    if (std::strncmp(p, "!--", 3) == 0) return SkipPast(p + 3, "-->");
    if (std::strncmp(p, "![CDATA[", 8) == 0) return SkipPast(p + 8, "]]>");
    // A DOCTYPE keyword needs white space after it. "!DOCTYPEx" falls through to the generic case
    // at the end.
    if (std::strncmp(p, "!DOCTYPE", 8) == 0 && IsSpace(p[8])) {
        // Only a DOCTYPE counts square brackets.
        for (p += 9; *p != '>'; ++p) {
            if (!*p) return nullptr;
            if (*p != '[') continue;
            int depth = 1;
            for (++p; depth > 0; ++p) {
                if (!*p) return nullptr;
                if (*p == '[') ++depth;
                if (*p == ']') --depth;
            }
            // The inner loop leaves p one past the matching "]". Stepping back lets the outer ++p
            // land on that next character, so a ">" right after "]" is still seen.
            --p;
        }
        return p + 1;
    }
    // Any other "<!" construct ends at the first ">", brackets or not.
    return SkipPast(p + 1, ">");
}

// Past an element's start tag (p after the "<"); `opens` tells whether content follows (">")
// rather than "/>". Null where the parser fails.
const char* SkipStartTag(const char* p, bool& opens) {
    const char* name = p;
    while (IsNodeNameChar(*p))
        ++p;
    // An empty name, as in "<>" or "< a>", fails here.
    if (p == name) return nullptr;
    p = SkipSpace(p);
    // Each attribute is a name, optional space, "=", optional space, then a quoted value. The
    // value ends at the next matching quote, so in a='x"y' the value is x"y.
    while (IsAttributeNameChar(*p)) {
        while (IsAttributeNameChar(*p))
            ++p;
        p = SkipSpace(p);
        if (*p != '=') return nullptr;
        p = SkipSpace(p + 1);
        const char quote = *p;
        if (quote != '\'' && quote != '"') return nullptr;
        p = std::strchr(p + 1, quote);
        if (!p) return nullptr;
        p = SkipSpace(p + 1);
    }
    if (*p == '>') {
        opens = true;
        return p + 1;
    }
    // A "/" must be followed directly by ">"; "<a / >" fails.
    if (p[0] == '/' && p[1] == '>') {
        opens = false;
        return p + 2;
    }
    return nullptr;
}

// The deepest element nesting the parser will reach in the text before it finishes or fails.
// The walk takes the parser's decisions one by one, without recursion, so a text cannot make it
// see less nesting than the parser will build.
size_t ElementDepth(const char* text) {
    // depth counts the elements open at p, and deepest keeps the largest depth reached.
    size_t depth = 0;
    size_t deepest = 0;
    const char* p = text;
    // A leading UTF-8 byte order mark is passed over before the walk starts.
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;
    // A skip helper returns null wherever the markup fails. The loop then ends, and the deepest
    // nesting seen so far is the result.
    while (p) {
        p = SkipSpace(p);
        if (!*p) break;
        if (*p != '<') {
            // Text is allowed inside an element only; it runs up to the next "<".
            if (depth == 0) break;
            // When no "<" follows, strchr returns null and the walk ends.
            p = std::strchr(p, '<');
            continue;
        }
        // At depth zero, "</" is not taken as a closing tag; it goes to the start-tag branch
        // instead.
        if (p[1] == '/' && depth > 0) {
            // A closing tag: any name, white space, ">".
            for (p += 2; IsNodeNameChar(*p);)
                ++p;
            p = SkipSpace(p);
            if (*p != '>') break;
            ++p;
            --depth;
        } else if (p[1] == '!' || p[1] == '?') {
            p = SkipSpecialNode(p + 1);
        } else {
            bool opens = false;
            p = SkipStartTag(p + 1, opens);
            // Only a start tag that opens content adds a level. For "<a><b/><c></c></a>", the
            // depth goes 1, stays 1 for b, reaches 2 at c, so the result is 2.
            if (p && opens && ++depth > deepest) deepest = depth;
        }
    }
    return deepest;
}

bool IsTextNode(const XmlNode* node) {
    return node && (node->type() == rapidxml::node_data || node->type() == rapidxml::node_cdata);
}

// The text of a node: its own for text and CDATA, the leading text child's for an element.
const char* NodeText(const XmlNode* node) {
    if (!node) return "";
    // For an element, only its first child is looked at. If that child is another element, the
    // result is "".
    if (node->type() == rapidxml::node_element) node = node->first_node();
    return IsTextNode(node) ? node->value() : "";
}

bool NameIs(const XmlNode* node, const char* name) {
    const size_t length = std::strlen(name);
    // Lengths are compared before bytes, so "Flag" never matches "Flags".
    return node->name_size() == length && std::memcmp(node->name(), name, length) == 0;
}

// rapidxml compares names case-insensitively by default; the dialect's names are exact.
XmlNode* ChildElement(const XmlNode* parent, const char* name) {
    if (!parent) return nullptr;
    // Only direct children are searched, and the first exact match wins. Later elements with the
    // same name are ignored.
    for (XmlNode* child = parent->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element && NameIs(child, name)) return child;
    return nullptr;
}

XmlNode* NextElementNamed(XmlNode* node, const char* name) {
    // The search includes node itself before moving on to its later siblings.
    for (; node; node = node->next_sibling())
        if (node->type() == rapidxml::node_element && NameIs(node, name)) return node;
    return nullptr;
}

// Leading white space and one sign are accepted. The digits stop at the first non-digit, and text
// with no digits gives 0. For example, "  +42x" gives 42.
int32_t ParseInt(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Capping the accumulator at 2^32 keeps a long digit run from overflowing int64. The
        // result then saturates, so "99999999999" gives INT32_MAX and "-99999999999" gives
        // INT32_MIN.
        if (value > int64_t(1) << 32) value = int64_t(1) << 32;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

double ParseNumber(const char* text) {
    double value = 0.0;
    ParseSavedNumber(text, value);
    return value;
}

// Floats separated by exactly one character; stops at the end of the text.
void ParseFloats(const char* text, float* out, int count) {
    const char* p = text;
    // After the first value, exactly one character is stepped over, whatever it is, so "1;2" gives
    // 1 and 2. Once the text ends, p stays on its terminator, and each remaining slot is parsed
    // from there.
    for (int i = 0; i < count; ++i) {
        if (i > 0 && *p) ++p;
        double value = 0.0;
        p = ParseSavedNumber(p, value);
        out[i] = static_cast<float>(value);
    }
}

} // namespace

namespace SerializerDetail {

XmlNode* FirstItem(XmlNode* list) {
    // List items are the direct child elements named exactly "e". Text and other elements between
    // them are skipped.
    return list ? NextElementNamed(list->first_node(), "e") : nullptr;
}

XmlNode* NextItem(XmlNode* item) {
    return NextElementNamed(item->next_sibling(), "e");
}

uint32_t CountItems(XmlNode* list) {
    uint32_t count = 0;
    // Counting walks every item, so the cost grows with the list length.
    for (XmlNode* item = FirstItem(list); item; item = NextItem(item))
        ++count;
    return count;
}

bool HasContent(XmlNode* node) {
    // Any child counts as content, text included.
    return node && node->first_node() != nullptr;
}

} // namespace SerializerDetail

Serializer::Serializer() = default;

Serializer::~Serializer() {
    // Closing here means a pending file write is still handed to the save file store when the
    // serializer is destroyed.
    Close();
}

// --- Writing -----------------------------------------------------------------------------------

void Serializer::BeginWrite(const std::string& path) {
    // Close, reached through BeginWrite(), clears outputPath and writingToFile. Both must
    // therefore be set after that call.
    BeginWrite();
    outputPath = path;
    writingToFile = true;
}

void Serializer::BeginWrite() {
    Close();
    writing = true;
    const uint64_t initial = cvInitialSerializationOutputStringBufferSize.Get();
    // The starting reservation comes from the console variable, capped at 2^30 bytes. A setting of
    // 4000000000 reserves 1073741824.
    output.reserve(static_cast<size_t>(initial < (uint64_t(1) << 30) ? initial : (uint64_t(1) << 30)));
}

bool Serializer::Close() {
    // For a file write, the result is whether the store wrote the file, and it is false when no
    // store is registered. Every other close returns true. All read and write state is cleared, so
    // the same serializer can be reused.
    bool written = true;
    if (writingToFile) {
        ISaveFileStore* store = GetSaveFileStore();
        written = store && store->WriteWholeFile(outputPath, output);
    }
    writing = false;
    writingToFile = false;
    outputPath.clear();
    output.clear();
    cursor = nullptr;
    // The document goes before inputText, because its nodes point into that text.
    document.reset();
    inputText.reset();
    sourceName.clear();
    return written;
}

void Serializer::WriteFormat(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // Most output fits the 256-byte stack buffer. A va_list can be walked only once, so the copy
    // made above serves the second pass.
    const int length = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (length >= 0) {
        if (static_cast<size_t>(length) < sizeof(small)) {
            output.append(small, static_cast<size_t>(length));
        } else {
            // For longer output, the buffer grows by the length plus one for the terminator that
            // vsnprintf writes, and is then trimmed. A 300-character result grows it by 301 and
            // leaves it 300 longer. A negative length appends nothing.
            const size_t start = output.size();
            output.resize(start + static_cast<size_t>(length) + 1);
            std::vsnprintf(output.data() + start, static_cast<size_t>(length) + 1, format, again);
            output.resize(start + static_cast<size_t>(length));
        }
    }
    va_end(again);
}

void Serializer::WriteDeclaration() {
    output.append("<?xml version=\"1.0\" ?>");
}

void Serializer::OpenElement(const char* name) {
    output.append("<").append(name).append(">");
}

void Serializer::AppendEscapedAttribute(std::string_view value) {
    // Only "&", "<" and the double quote are escaped. The value sits between the double quotes
    // written by the caller.
    for (size_t special; (special = value.find_first_of("&<\"")) != std::string_view::npos;) {
        output.append(value.substr(0, special));
        output.append(value[special] == '&' ? "&amp;" : value[special] == '<' ? "&lt;" : "&quot;");
        value.remove_prefix(special + 1);
    }
    output.append(value);
}

void Serializer::OpenElement(const char* name, std::initializer_list<Attribute> attributes) {
    output.append("<").append(name);
    for (const Attribute& attribute : attributes) {
        output.append(" ").append(attribute.first).append("=\"");
        AppendEscapedAttribute(attribute.second);
        output.append("\"");
    }
    output.append(">");
}

void Serializer::BeginList(uint32_t count) {
    char digits[16];
    // Sixteen characters hold any uint32_t, which has at most 10 digits.
    const auto end = std::to_chars(digits, digits + sizeof(digits), count).ptr;
    output.append("<elements count=\"").append(digits, end).append("\">");
}

void Serializer::WriteCData(std::string_view text) {
    output.append("<![CDATA[");
    // Text "a]]>b" is written as "<![CDATA[a]]]]><![CDATA[>b]]>". This gives the sections "a]]"
    // and ">b", which ReadString and ReadText join back into "a]]>b".
    for (size_t split; (split = text.find("]]>")) != std::string_view::npos;) {
        // "]]" ends this section and ">" opens the next, so the reader joins them back.
        output.append(text.substr(0, split + 2)).append("]]><![CDATA[");
        text.remove_prefix(split + 2);
    }
    output.append(text).append("]]>");
}

void Serializer::WriteIntValue(int32_t value) {
    char digits[16];
    // Sixteen characters hold any int32_t, which needs at most 11 with its sign.
    output.append(digits, std::to_chars(digits, digits + sizeof(digits), value).ptr);
}

void Serializer::WriteNumberValue(double value) {
    char buffer[SavedNumberBufferSize];
    output.append(buffer, FormatSavedNumber(buffer, value));
}

void Serializer::WriteFloatValue(float value) {
    char buffer[SavedNumberBufferSize];
    output.append(buffer, FormatSavedFloat(buffer, value));
}

// Points are written as "x;y" and colors as "r;g;b;a". ParseFloats reads them back by stepping
// over one separator between values.
void Serializer::WritePointValue(Point value) {
    WriteFloatValue(value.x);
    output.push_back(';');
    WriteFloatValue(value.y);
}

void Serializer::WriteColorValue(Color value) {
    WriteFloatValue(value.r);
    output.push_back(';');
    WriteFloatValue(value.g);
    output.push_back(';');
    WriteFloatValue(value.b);
    output.push_back(';');
    WriteFloatValue(value.a);
}

void Serializer::WriteBool(const char* field, bool value) {
    OpenElement(field);
    WriteBoolValue(value);
    CloseElement();
}

void Serializer::WriteInt(const char* field, int32_t value) {
    OpenElement(field);
    WriteIntValue(value);
    CloseElement();
}

void Serializer::WriteUInt(const char* field, uint32_t value) {
    // The same decimal text is written as for a 64-bit value.
    WriteUInt64(field, value);
}

void Serializer::WriteUInt64(const char* field, uint64_t value) {
    // Twenty-four characters hold the 20 digits of the largest uint64_t.
    char digits[24];
    OpenElement(field);
    output.append(digits, std::to_chars(digits, digits + sizeof(digits), value).ptr);
    CloseElement();
}

void Serializer::WriteFloat(const char* field, float value) {
    OpenElement(field);
    WriteFloatValue(value);
    CloseElement();
}

void Serializer::WriteNumber(const char* field, double value) {
    OpenElement(field);
    WriteNumberValue(value);
    CloseElement();
}

void Serializer::WritePoint(const char* field, Point value) {
    OpenElement(field);
    WritePointValue(value);
    CloseElement();
}

void Serializer::WriteColor(const char* field, Color value) {
    OpenElement(field);
    WriteColorValue(value);
    CloseElement();
}

void Serializer::WriteRect(const char* field, Rect value) {
    // A rect is stored as a four-value color, and ReadRect turns it back with RectFromColor.
    WriteColor(field, ColorFromRect(value));
}

void Serializer::WriteString(const char* field, std::string_view value) {
    OpenElement(field);
    WriteCData(value);
    CloseElement();
}

void Serializer::WriteSymbol(const char* field, Symbol value) {
    WriteString(field, value ? value : "");
}

void Serializer::WriteScriptable(const char* field, const Scriptable* target) {
    // A null target is written as an empty path. ReadScriptable reads that path back as null
    // without a warning.
    WriteString(field, target ? target->GetPath() : std::string());
}

void Serializer::WriteGUDPointer(const char* field, const GUDPointer& pointer) {
    WriteString(field, pointer.ToText());
}

void Serializer::WriteTransformation(const Transformation& transformation) {
    OpenElement("Transformation");
    WritePoint("Translation", transformation.Translation);
    WriteFloat("Rotation", transformation.Rotation);
    WritePoint("Scale", transformation.Scale);
    WritePoint("Pivot", transformation.Pivot);
    CloseElement();
}

void Serializer::WriteNumberArray(const char* field, const double* values, uint32_t count) {
    OpenElement(field);
    BeginList(count);
    for (uint32_t i = 0; i < count; ++i) {
        BeginItem();
        WriteNumberValue(values[i]);
        CloseElement();
    }
    // The first close ends the elements list and the second ends the field element.
    CloseElement();
    CloseElement();
}

void Serializer::WriteIntArray(const char* field, const int32_t* values, uint32_t count) {
    OpenElement(field);
    BeginList(count);
    for (uint32_t i = 0; i < count; ++i) {
        BeginItem();
        WriteIntValue(values[i]);
        CloseElement();
    }
    CloseElement();
    CloseElement();
}

// --- Reading -----------------------------------------------------------------------------------

bool Serializer::BeginRead(const std::string& path, SaveTrust newTrust) {
    Close();
    std::string text;
    ISaveFileStore* store = GetSaveFileStore();
    if (!store || !store->ReadWholeFile(path, text)) {
        // When the file cannot be read, trust is still set, but no document exists and the cursor
        // stays null.
        trust = newTrust;
        return false;
    }
    return BeginReadText(std::move(text), newTrust, path.c_str());
}

bool Serializer::BeginReadText(std::string text, SaveTrust newTrust, const char* source) {
    Close();
    trust = newTrust;
    sourceName = source ? source : "text";
    // Both ElementDepth and the parser work on a NUL-terminated copy, and would stop at an
    // embedded NUL byte.
    if (std::memchr(text.data(), '\0', text.size())) {
        LogWarning("Could not read {%s}: it contains a NUL byte", sourceName.c_str());
        return false;
    }
    // The parser works in place and keeps pointers into the text, which lives as long as the document.
    inputText.reset(new char[text.size() + 1]);
    std::memcpy(inputText.get(), text.data(), text.size());
    inputText[text.size()] = '\0';
    // The nesting is checked before parsing, because the parser recurses once per level.
    if (ElementDepth(inputText.get()) > MaxElementDepth) {
        LogWarning("Could not read {%s}: elements nest too deeply", sourceName.c_str());
        inputText.reset();
        return false;
    }
    auto parsed = std::make_unique<rapidxml::xml_document<char>>();
    try {
        parsed->parse<0>(inputText.get());
    } catch (const rapidxml::parse_error& error) {
        // The warning gives the failure point as a byte offset into the text.
        LogWarning("Could not read {%s}: %s at byte %u", sourceName.c_str(), error.what(),
                   static_cast<unsigned>(error.where<char>() - inputText.get()));
        inputText.reset();
        return false;
    } catch (...) {
        LogWarning("Could not read {%s}", sourceName.c_str());
        inputText.reset();
        return false;
    }
    // The document is kept only after a successful parse, so a failed read leaves both document
    // and cursor null.
    document = std::move(parsed);
    // The cursor starts on the first top-level element, past any declaration or comment.
    for (XmlNode* node = document->first_node(); node && !cursor; node = node->next_sibling())
        if (node->type() == rapidxml::node_element) cursor = node;
    return true;
}

const char* Serializer::GetCursorName() const {
    return cursor ? cursor->name() : "";
}

XmlNode* Serializer::FindChildElement(const char* name) const {
    return ChildElement(cursor, name);
}

// EnterElement descends only to a direct child of the cursor. Each successful entry needs a
// matching LeaveElement.
bool Serializer::EnterElement(const char* name) {
    XmlNode* child = FindChildElement(name);
    if (!child) return false;
    cursor = child;
    return true;
}

bool Serializer::EnterFirstElement() {
    if (!cursor) return false;
    for (XmlNode* child = cursor->first_node(); child; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element) {
            cursor = child;
            return true;
        }
    }
    return false;
}

void Serializer::LeaveElement() {
    // From the top element, the cursor moves to the document node. That node's parent is null, so
    // further calls leave the cursor there.
    if (cursor && cursor->parent()) cursor = cursor->parent();
}

// The match is exact and case-sensitive, and the first match is returned. A missing attribute and
// an empty value both give an empty view; HasAttribute tells them apart.
std::string_view Serializer::ReadAttribute(const char* name) const {
    if (!cursor) return {};
    const size_t length = std::strlen(name);
    for (auto* attribute = cursor->first_attribute(); attribute; attribute = attribute->next_attribute()) {
        if (attribute->name_size() == length && std::memcmp(attribute->name(), name, length) == 0)
            return {attribute->value(), attribute->value_size()};
    }
    return {};
}

bool Serializer::HasAttribute(const char* name) const {
    if (!cursor) return false;
    const size_t length = std::strlen(name);
    for (auto* attribute = cursor->first_attribute(); attribute; attribute = attribute->next_attribute())
        if (attribute->name_size() == length && std::memcmp(attribute->name(), name, length) == 0)
            return true;
    return false;
}

std::string Serializer::ReadText() const {
    if (!cursor) return {};
    XmlNode* node = cursor->type() == rapidxml::node_element ? cursor->first_node() : cursor;
    std::string text;
    // Consecutive text and CDATA children are joined, so split CDATA sections come back whole. The
    // join stops at the first child that is not text.
    for (; IsTextNode(node); node = node->next_sibling())
        text.append(node->value(), node->value_size());
    return text;
}

bool Serializer::ReadBoolValue() const {
    // Only "true", in any letter case, reads as true. "1" and all other text read as false.
    return strcasecmp(NodeText(cursor), "true") == 0;
}

int32_t Serializer::ReadIntValue() const {
    return ParseInt(NodeText(cursor));
}

double Serializer::ReadNumberValue() const {
    return ParseNumber(NodeText(cursor));
}

XmlNode* Serializer::FieldContent(const char* field) const {
    XmlNode* element = FindChildElement(field);
    // An element with no child at all, such as "<Flags/>", counts as absent here. The Read
    // functions that use this then leave their output unchanged.
    return element ? element->first_node() : nullptr;
}

bool Serializer::ReadBool(const char* field, bool& out) const {
    XmlNode* content = FieldContent(field);
    if (!content) return false;
    out = strcasecmp(NodeText(content), "true") == 0;
    return true;
}

bool Serializer::ReadInt(const char* field, int32_t& out) const {
    XmlNode* content = FieldContent(field);
    if (!content) return false;
    out = ParseInt(NodeText(content));
    return true;
}

bool Serializer::ReadUInt(const char* field, uint32_t& out) const {
    XmlNode* content = FieldContent(field);
    if (!content) return false;
    // The text is read as base 10, and text that starts with no digits gives 0.
    out = static_cast<uint32_t>(std::strtoul(NodeText(content), nullptr, 10));
    return true;
}

bool Serializer::ReadUInt64(const char* field, uint64_t& out) const {
    XmlNode* content = FieldContent(field);
    if (!content) return false;
    out = std::strtoull(NodeText(content), nullptr, 10);
    return true;
}

bool Serializer::ReadFloat(const char* field, float& out) const {
    XmlNode* content = FieldContent(field);
    if (!content) return false;
    out = static_cast<float>(ParseNumber(NodeText(content)));
    return true;
}

bool Serializer::ReadNumber(const char* field, double& out) const {
    XmlNode* content = FieldContent(field);
    if (!content) return false;
    out = ParseNumber(NodeText(content));
    return true;
}

bool Serializer::ReadPoint(const char* field, Point& out) const {
    XmlNode* content = FieldContent(field);
    if (!content) return false;
    float values[2];
    ParseFloats(NodeText(content), values, 2);
    out = {values[0], values[1]};
    return true;
}

bool Serializer::ReadColor(const char* field, Color& out) const {
    XmlNode* content = FieldContent(field);
    if (!content) return false;
    float values[4];
    ParseFloats(NodeText(content), values, 4);
    out = {values[0], values[1], values[2], values[3]};
    return true;
}

bool Serializer::ReadRect(const char* field, Rect& out) const {
    // If the field is missing, out is left as it was.
    Color color = ColorFromRect(out);
    if (!ReadColor(field, color)) return false;
    out = RectFromColor(color);
    return true;
}

bool Serializer::ReadString(const char* field, String& out) const {
    XmlNode* content = FieldContent(field);
    if (!content) return false;
    out.clear();
    // Adjacent text and CDATA children are joined, which undoes the section splitting done by
    // WriteCData.
    for (XmlNode* node = content; IsTextNode(node); node = node->next_sibling())
        out.append(node->value(), node->value_size());
    return true;
}

bool Serializer::ReadSymbol(const char* field, Symbol& out) const {
    String text;
    if (!ReadString(field, text)) return false;
    out = InternString(text);
    return true;
}

bool Serializer::ReadResourceName(const char* field, String& out) const {
    String name;
    if (!ReadString(field, name)) return false;
    // Resource names are resolved below the data root, as the resource manager takes them.
    if (const char* why = FS::WhyNameLeavesRoot(name)) {
        LogWarning("Field `%s` of {%s} names `%s`, which %s", field, sourceName.c_str(), name.c_str(), why);
        return false;
    }
    out = std::move(name);
    return true;
}

bool Serializer::ReadScriptable(const char* field, Scriptable*& out, EntityKind kind) const {
    String path;
    if (!ReadString(field, path)) return false;
    const PathShape shape = ShapeOfPath(path);
    // The path shape is checked before anything is created, so a mismatched path never makes an
    // entity. With kind Scene, "/Room" fails the check; with kind Object, "/Room/" fails it.
    const bool shapeFits =
        kind == EntityKind::Any || path.empty() ||
        (kind == EntityKind::Scene ? shape != PathShape::Object : shape == PathShape::Object);
    Scriptable* target = shapeFits ? GetOrCreateScriptable(path) : nullptr;
    // A registered or newly made entity whose type tag does not match the kind is rejected.
    if (target && kind != EntityKind::Any) {
        const uint32_t tag = target->GetTypeTag();
        if (kind == EntityKind::Scene ? !IsSceneTag(tag) : !IsObjectTag(tag)) target = nullptr;
    }
    // The warning is given for a wrong shape or a registered entity of the wrong kind. A path that
    // could not be created is left to the warning GetOrCreateScriptable already gave.
    if (!target && !path.empty() && (!shapeFits || FindScriptable(path))) {
        LogWarning("Field `%s` names `%s`, which is not %s", field, path.c_str(),
                   kind == EntityKind::Scene ? "a scene" : "an object");
    }
    // The result is true whenever the field exists, even when out ends up null.
    out = target;
    return true;
}

bool Serializer::ReadGUDPointer(const char* field, GUDPointer& out) const {
    String text;
    if (!ReadString(field, text)) return false;
    out.FromText(text);
    return true;
}

bool Serializer::ReadTransformation(Transformation& out) {
    // Fields missing inside the element keep the values out already had.
    if (!EnterElement("Transformation")) return false;
    ReadPoint("Translation", out.Translation);
    ReadFloat("Rotation", out.Rotation);
    ReadPoint("Scale", out.Scale);
    ReadPoint("Pivot", out.Pivot);
    LeaveElement();
    return true;
}

XmlNode* Serializer::ListNode(const char* field) const {
    XmlNode* element = FindChildElement(field);
    // This returns the field's "elements" child, or null when either element is missing.
    return element ? ChildElement(element, "elements") : nullptr;
}

bool Serializer::ReadNumberArray(const char* field, double* values, uint32_t count) {
    // The start callback zeroes every slot, whatever count the list stores. Items past count are
    // skipped, so 5 stored items fill 3 slots with the first 3, and 2 items leave the third slot
    // at 0.
    return ReadList(
        field, [&](uint32_t) { std::fill(values, values + count, 0.0); },
        [&](uint32_t index) {
            if (index < count) values[index] = ReadNumberValue();
        });
}

bool Serializer::ReadIntArray(const char* field, int32_t* values, uint32_t count) {
    // The int array is filled by the same rules as ReadNumberArray: zeroed first, extra items
    // dropped.
    return ReadList(
        field, [&](uint32_t) { std::fill(values, values + count, 0); },
        [&](uint32_t index) {
            if (index < count) values[index] = ReadIntValue();
        });
}

} // namespace ZYL
