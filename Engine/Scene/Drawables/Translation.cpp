// Translation tables: decoding the file, cutting it into rows and sections, sorting and lookup.
#include "Engine/Scene/Drawables/Translation.h"

#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/TextConversion.h"
#include "Engine/Foundation/Resources/ResourceManager.h"

#include <algorithm>
#include <cstring>

namespace ZYL {

namespace {

// The shared empty text for absent fields and the nameless first section; it has static storage,
// so it stays valid whatever happens to the table.
const char16_t EmptyText[1] = {0};

enum class Encoding { Utf8, Utf16LE, Utf16BE };

// Decodes one-, two- and three-byte sequences into single UTF-16 units from the lead's payload
// bits and the low six bits of each following byte; C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
void DecodeUtf8(const uint8_t* bytes, size_t size, std::u16string& out) {
    size_t i = 0;
    // Reads past the end as 0; the length checks below keep the two- and three-byte reads in
    // range.
    auto continuation = [&](size_t at) { return at < size ? static_cast<uint32_t>(bytes[at] & 0x3F) : 0u; };
    while (i < size) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
        } else if ((lead & 0xE0) == 0xC0) {
            // A sequence cut by the end of the file is no character.
            if (i + 1 >= size) { out.push_back(0xFFFD); break; }
            out.push_back(static_cast<char16_t>(((lead & 0x1F) << 6) | continuation(i + 1)));
            i += 2;
        } else if ((lead & 0xF0) == 0xE0) {
            if (i + 2 >= size) { out.push_back(0xFFFD); break; }
            out.push_back(static_cast<char16_t>(((lead & 0x0F) << 12) | (continuation(i + 1) << 6) | continuation(i + 2)));
            i += 3;
        } else if ((lead & 0xF8) == 0xF0) {
            // A four-byte lead gives one replacement and skips four bytes even when fewer remain,
            // which then ends the loop.
            out.push_back(0xFFFD);
            i += 4;
        } else {
            // A byte that starts no sequence stands for itself as a replacement.
            out.push_back(0xFFFD);
            ++i;
        }
    }
}

// Compares NUL-ended texts unit by unit as unsigned values; a text that is a prefix of the other
// sorts first, because its NUL is the lower unit.
int CompareWide(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

int CompareWide(const char16_t* a, const std::u16string& b) {
    return CompareWide(a, b.c_str());
}

} // namespace

// Picks the encoding from a byte-order mark and skips the mark; without one it guesses UTF-16 from
// a zero in the first two bytes, else UTF-8. Empty input yields just the two NULs and true.
bool DecodeTextBytes(std::string_view input, std::u16string& out) {
    out.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    const size_t size = input.size();
    auto starts = [&](std::initializer_list<uint8_t> mark) {
        return size >= mark.size() && std::equal(mark.begin(), mark.end(), bytes);
    };
    // The UCS-4 marks are tested before the UTF-16 ones, because FF FE 00 00 also begins with the
    // UTF-16LE mark.
    if (starts({0xFF, 0xFE, 0x00, 0x00})) {
        LogWarning("Unsupported encoding: %s\n", "UCS4-LE");
        return false;
    }
    if (starts({0x00, 0x00, 0xFE, 0xFF})) {
        LogWarning("Unsupported encoding: %s\n", "UCS4-BE");
        return false;
    }
    Encoding encoding = Encoding::Utf8;
    size_t skip = 0;
    if (starts({0xFF, 0xFE})) {
        encoding = Encoding::Utf16LE;
        skip = 2;
    } else if (starts({0xFE, 0xFF})) {
        encoding = Encoding::Utf16BE;
        skip = 2;
    } else if (starts({0xEF, 0xBB, 0xBF})) {
        skip = 3;
    } else if (size >= 1 && bytes[0] == 0) {
        encoding = Encoding::Utf16BE;
    } else if (size >= 2 && bytes[1] == 0) {
        encoding = Encoding::Utf16LE;
    }
    const uint8_t* body = bytes + skip;
    const size_t length = size - skip;
    if (encoding == Encoding::Utf8) {
        out.reserve(length + 2);
        DecodeUtf8(body, length, out);
    } else {
        out.reserve(length / 2 + 2);
        // Units are built from byte pairs; an odd last byte is dropped.
        for (size_t i = 0; i + 1 < length; i += 2) {
            const uint8_t first = body[i], second = body[i + 1];
            out.push_back(static_cast<char16_t>(encoding == Encoding::Utf16LE ? first | (second << 8)
                                                                             : (first << 8) | second));
        }
    }
    // An embedded NUL also ends the text, because ParseTable finds the end by scanning for the
    // first NUL.
    out.push_back(0);
    out.push_back(0);
    return true;
}

bool DecodeTextFile(const String& path, std::u16string& out) {
    size_t size = 0;
    FileBuffer buffer = FS::ReadFileToBuffer(path, &size);
    if (!buffer) return false;
    return DecodeTextBytes(std::string_view(buffer.get(), size), out);
}

// --- Translation ---------------------------------------------------------------------------------

Translation::Translation(ResourceManager* owner, String name) : Resource(owner, std::move(name)) {}

Translation::~Translation() {
    FreeData();
}

// Returns 1 without work unless the resource is unloaded or queued, and 1 after reporting a file
// that cannot be read or decoded; returns 0 once the table is parsed and published as the
// resource's data.
int Translation::Load() {
    const int32_t state = GetState();
    if (state != ::ZYL::Resource::StateUnloaded && state != ::ZYL::Resource::StateQueued) return 1;
    std::u16string decoded;
    if (!DecodeTextFile(GetName(), decoded)) {
        ReportLoadFailure(FormatPrintf("Could not load translation file {%s}", GetName().c_str()));
        return 1;
    }
    ParseTable(std::move(decoded));
    SetData(text.get());
    // Published last, as every kind does: a load on the calling thread starts from state 0.
    SetState(::ZYL::Resource::StateReady);
    return 0;
}

// Clears only when data is set, so a second call or one before any load does nothing; the data
// pointer goes first, then the rows and sections that point into the block, then the block itself.
int Translation::FreeData() {
    if (GetData()) {
        SetData(nullptr);
        rows.clear();
        sections.clear();
        text.reset();
    }
    return 0;
}

// Parses in place: quote removal only shortens a field, so the write position never passes the
// read position, and each field stays where it began, ended by a NUL written over its comma or
// line end.
void Translation::ParseTable(std::u16string decoded) {
    rows.clear();
    sections.clear();
    // The block keeps two NULs after the whole decoded text, and t[end] is a NUL by the definition
    // of end, so any read at end sees 0.
    const size_t end = std::char_traits<char16_t>::length(decoded.c_str());
    text = std::make_unique<char16_t[]>(decoded.size() + 2);
    std::copy(decoded.begin(), decoded.end(), text.get());
    char16_t* t = text.get();
    t[decoded.size()] = 0;
    t[decoded.size() + 1] = 0;

    auto lineEndsAt = [&](size_t at) {
        // A carriage return right before a line feed belongs to the line end.
        return at >= end || t[at] == u'\n' || (t[at] == u'\r' && at + 1 < end && t[at + 1] == u'\n');
    };
    // Steps over a line end: two units for CR LF, one for LF, none at the end of the text. A lone
    // CR is not a line end and stays in the field's text.
    auto skipLineEnd = [&](size_t at) { return at >= end ? at : at + (t[at] == u'\r' ? 2 : 1); };

    // The first line holds the column titles.
    size_t p = 0;
    // The title line is skipped up to its line feed; a file of one line has no rows.
    while (p < end && t[p] != u'\n')
        ++p;
    p = p < end ? p + 1 : end;

    // Rows before the first header form a nameless section. It is kept only if it has rows.
    TranslationSection current{EmptyText, 0, 0, 0};
    bool startSection = true;
    uint32_t running = 0;
    while (p < end) {
        // Empty lines give no row.
        if (lineEndsAt(p)) {
            p = skipLineEnd(p);
            continue;
        }
        // Absent fields point at the shared empty text, so every row's key and values are
        // non-null.
        const char16_t* fields[5] = {EmptyText, EmptyText, EmptyText, EmptyText, EmptyText};
        size_t fieldCount = 0;
        bool lineDone = false;
        while (!lineDone) {
            char16_t* start = t + p;
            size_t write = p;
            // A quoted field ends at its closing quote or at the line end, so it cannot span
            // lines. A doubled quote gives one quote, and any text after the closing quote up to
            // the comma is appended: "a""b",x gives a"b.
            if (p < end && t[p] == u'"') {
                ++p;
                while (!lineEndsAt(p)) {
                    if (t[p] == u'"') {
                        if (p + 1 < end && t[p + 1] == u'"') {
                            t[write++] = u'"';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    t[write++] = t[p++];
                }
            }
            while (p < end && t[p] != u',' && !lineEndsAt(p))
                t[write++] = t[p++];
            if (p < end && t[p] == u',') {
                ++p;
            } else {
                p = skipLineEnd(p);
                lineDone = true;
            }
            // The NUL lands on the comma, on the line end, or at end, never past the read
            // position.
            t[write] = 0;
            // Fields after the fifth are ignored.
            if (fieldCount < 5) fields[fieldCount] = start;
            ++fieldCount;
        }

        TranslationRow row;
        for (int i = 0; i < 4; ++i)
            row.Values[i] = fields[i + 1];
        const char16_t* key = fields[0];
        const auto rowIndex = static_cast<uint32_t>(rows.size());
        // A key starting with '[' opens a section named by the key without its first and last
        // unit: [Menu] gives Menu, while [ and [] give the empty name.
        if (key[0] == u'[') {
            char16_t* name = const_cast<char16_t*>(key) + 1;
            const size_t length = std::char_traits<char16_t>::length(name);
            if (length > 0) name[length - 1] = 0;
            // Each header closes the section before it. Only the leading nameless section can be
            // empty, because later ones count at least their header row, so only it is dropped.
            if (!(startSection && current.Count == 0)) sections.push_back(current);
            startSection = false;
            current = {name, rowIndex, 0, 0};
            running = 0;
            // A header with an empty name is not a header row: it becomes numbered row 0 of its
            // section.
            if (name[0] != 0) {
                row.Kind = ROW_SECTION_HEADER;
                row.Key = name;
            } else {
                row.Kind = ROW_NUMBERED;
                row.Number = running++;
                ++current.Numbered;
            }
        } else if (key[0] == 0) {
            // An empty key makes a numbered row, counted from 0 again in each section: three such
            // rows after [Menu] get 0, 1 and 2.
            row.Kind = ROW_NUMBERED;
            row.Number = running++;
            ++current.Numbered;
        } else {
            row.Kind = ROW_KEYED;
            row.Key = key;
        }
        ++current.Count;
        rows.push_back(row);
    }
    // The last section is always added, so a file without rows still has one empty nameless
    // section.
    sections.push_back(current);

    // The sort is stable, so sections with the same name keep file order; Find takes the first of
    // them and searches only the earliest.
    std::stable_sort(sections.begin(), sections.end(), [](const TranslationSection& a, const TranslationSection& b) {
        return CompareWide(a.Name, b.Name) < 0;
    });
    for (const TranslationSection& section : sections) {
        auto first = rows.begin() + section.First;
        // Rows move only within each section's own range, so First and Count stay valid. The kind
        // values put the header first, then numbered rows by number, then keyed rows by key, the
        // order Find's search depends on.
        std::sort(first, first + section.Count, [](const TranslationRow& a, const TranslationRow& b) {
            if (a.Kind != b.Kind) return a.Kind < b.Kind;
            if (a.Kind == ROW_NUMBERED) return a.Number < b.Number;
            return CompareWide(a.Key, b.Key) < 0;
        });
    }
}

// Runs two binary searches: the section by name, then the keyed row by key within that section's
// row range.
const TranslationRow* Translation::Find(const char* section, const char* key) const {
    if (!section || !key || sections.empty()) return nullptr;
    // Converted once, so keys with characters beyond ASCII are found too.
    const std::u16string wideSection = Utf8ToUtf16(section);
    const std::u16string wideKey = Utf8ToUtf16(key);
    auto found = std::lower_bound(sections.begin(), sections.end(), wideSection,
                                  [](const TranslationSection& s, const std::u16string& name) {
                                      return CompareWide(s.Name, name) < 0;
                                  });
    if (found == sections.end() || CompareWide(found->Name, wideSection) != 0) return nullptr;
    auto first = rows.begin() + found->First;
    auto last = first + found->Count;
    // Header and numbered rows count as below every key, matching the sort that put them first, so
    // the search lands among the keyed rows.
    auto row = std::lower_bound(first, last, wideKey, [](const TranslationRow& r, const std::u16string& k) {
        return r.Kind != ROW_KEYED || CompareWide(r.Key, k) < 0;
    });
    if (row == last || row->Kind != ROW_KEYED || CompareWide(row->Key, wideKey) != 0) return nullptr;
    return &*row;
}

ResourcePtr<Translation> ResourceManager::GetTranslation(const String& name) {
    return GetOrCreate<Translation>(name);
}

} // namespace ZYL
