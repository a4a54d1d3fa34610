// Translation tables: the same table from every supported encoding, sections, numbered and keyed
// rows, quoting, line ends, lookups, and loading through the resource manager.
#include "Engine/Foundation/Core/TextConversion.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Scene/Drawables/Translation.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/SceneDoubles.h"

#include <gtest/gtest.h>

namespace ZYL {
namespace {

using Fixtures::TempFolder;

// The table covers a leading column-header row, rows before any bracketed section, quoted fields
// holding a comma or doubled quotes, a numbered row with an empty key, a row with only two fields,
// a row with seven fields, a blank line, non-ASCII UTF-8 bytes in text and in a key, and a section
// header with an empty name. The queries below show that the second column is read as metadata and
// the fifth as text: "short,only" gives metadata "only" and empty text, and "wide" keeps "a" and
// "d" and drops the columns after the fifth.
const char* const Table =
    "Key,Meta,B,C,Text\n"
    "greeting,m0,,,Hi\n"
    "[menu]\n"
    "start,m1,x,y,\"Start, now\"\n"
    "quote,,,,\"say \"\"hi\"\"\"\n"
    ",,,,first numbered\n"
    "short,only\n"
    "wide,a,b,c,d,extra,more\n"
    "[zeta]\n"
    "start,,,,Zeta start\n"
    "\n"
    "accent,,,,\xC3\xA9t\xC3\xA9\n"
    "caf\xC3\xA9,,,,coffee\n"
    "[]\n"
    "unfound,,,,in a section without a name\n";

// Writes each UTF-16 code unit as two bytes in the chosen order, with an optional 0xFEFF mark in
// front. For example, unit 0x0041 becomes bytes 0x41 0x00 in little-endian order and 0x00 0x41 in
// big-endian order. Surrogate units get no special handling.
std::string Utf16Bytes(const std::u16string& text, bool littleEndian, bool mark) {
    std::string out;
    auto put = [&](char16_t unit) {
        const char low = char(unit & 0xFF), high = char(unit >> 8);
        out += littleEndian ? std::string{low, high} : std::string{high, low};
    };
    if (mark) put(0xFEFF);
    for (char16_t unit : text)
        put(unit);
    return out;
}

// A row lookup flattened into one value, so that a single EXPECT_EQ compares found, text and
// metadata together through the defaulted ==; text and meta are empty when nothing is found.
struct Looked {
    std::string text, meta;
    bool found;
    bool operator==(const Looked&) const = default;
};

// Converts the row's UTF-16 fields back to UTF-8 so they can be compared with the narrow literals
// in the queries.
Looked Lookup(const Translation& table, const char* section, const char* key) {
    const TranslationRow* row = table.Find(section, key);
    if (!row) return {"", "", false};
    return {Utf16ToUtf8(row->Text()), Utf16ToUtf8(row->Metadata()), true};
}

class TranslationTable : public Testing::SceneTest {};

TEST_F(TranslationTable, EveryEncodingGivesTheSameTable) {
    // Every UTF-16 variant is built from this one conversion, so each file below carries exactly
    // the same content in a different encoding.
    const std::u16string wide = Utf8ToUtf16(Table);
    const std::pair<const char*, std::string> files[] = {
        {"utf-8", Table},
        {"utf-8 with mark", "\xEF\xBB\xBF" + std::string(Table)},
        {"utf-16le with mark", Utf16Bytes(wide, true, true)},
        {"utf-16be with mark", Utf16Bytes(wide, false, true)},
        {"utf-16le without mark", Utf16Bytes(wide, true, false)},
        {"utf-16be without mark", Utf16Bytes(wide, false, false)},
        {"windows line ends", [] {
             // Turns each LF into CRLF; the parser has to treat both line ends alike, or values
             // such as "Hi" would come back with a trailing carriage return.
             std::string crlf;
             for (char c : std::string(Table))
                 crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }()},
    };
    struct Query {
        const char* section;
        const char* key;
        Looked expected;
    };
    // The misses show that lookups are scoped to one section ("greeting" exists only before the
    // first bracket). They also show that a numbered row can be reached neither by its number as a
    // key ("0") nor by its empty key. The same key "start" resolves separately in "menu" and
    // "zeta".
    const Query queries[] = {
        {"", "greeting", {"Hi", "m0", true}},
        {"menu", "start", {"Start, now", "m1", true}},
        {"menu", "quote", {"say \"hi\"", "", true}},
        {"menu", "short", {"", "only", true}},
        {"menu", "wide", {"d", "a", true}},
        {"zeta", "start", {"Zeta start", "", true}},
        {"zeta", "accent", {"\xC3\xA9t\xC3\xA9", "", true}},
        {"zeta", "caf\xC3\xA9", {"coffee", "", true}},
        {"menu", "greeting", {"", "", false}},
        {"menu", "0", {"", "", false}},
        {"menu", "", {"", "", false}},
        {"nope", "start", {"", "", false}},
    };
    for (const auto& [name, bytes] : files) {
        std::u16string decoded;
        ASSERT_TRUE(DecodeTextBytes(bytes, decoded)) << name;
        // A null manager is enough here because ParseTable is fed the decoded text directly and no
        // file is loaded.
        Translation table(nullptr, "t.csv");
        table.ParseTable(decoded);
        for (const Query& q : queries)
            EXPECT_EQ(Lookup(table, q.section, q.key), q.expected) << name << " [" << q.section << "]" << q.key;
        // Sections sorted by name; every stored row is covered by exactly one section.
        uint32_t covered = 0;
        std::vector<std::string> names;
        for (const TranslationSection& section : table.GetSections()) {
            names.push_back(Utf16ToUtf8(section.Name));
            covered += section.Count;
        }
        // There are two empty names: one for the rows before the first bracket and one for the
        // "[]" section.
        EXPECT_EQ(names, (std::vector<std::string>{"", "", "menu", "zeta"})) << name;
        EXPECT_EQ(covered, table.GetRows().size()) << name;
    }
}

TEST_F(TranslationTable, RowKindsAndSorting) {
    std::u16string decoded;
    // The first line, "title", is not stored: the leading section holds only n0 and b, which gives
    // a count of 2 with 1 numbered row.
    ASSERT_TRUE(DecodeTextBytes("title\n,,,,n0\nb,,,,B\n[s]\na,,,,A\n,,,,n1\n,,,,n2\n", decoded));
    Translation table(nullptr, "t.csv");
    table.ParseTable(decoded);
    const auto& sections = table.GetSections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].Count, 2u);
    EXPECT_EQ(sections[0].Numbered, 1u);
    const TranslationSection& s = sections[1];
    EXPECT_EQ(s.Count, 4u);
    EXPECT_EQ(s.Numbered, 2u);
    std::vector<int32_t> kinds;
    for (uint32_t i = s.First; i < s.First + s.Count; ++i)
        kinds.push_back(table.GetRows()[i].Kind);
    // In storage, the header comes first and numbered rows come before keyed ones, even though the
    // keyed row "a" comes first in the source.
    EXPECT_EQ(kinds, (std::vector<int32_t>{ROW_SECTION_HEADER, ROW_NUMBERED, ROW_NUMBERED, ROW_KEYED}));
    // Numbering starts again at 0 in each section, even though the leading section already used 0
    // for n0.
    EXPECT_EQ(table.GetRows()[s.First + 1].Number, 0u);
    // Numbered rows keep their source order, so n2 sits right after n1.
    EXPECT_EQ(Utf16ToUtf8(table.GetRows()[s.First + 2].Text()), "n2");
}

TEST_F(TranslationTable, DecodingEdges) {
    struct Case {
        const char* name;
        std::string bytes;
        bool decoded;
        std::u16string text;
    };
    // Both UCS-4 byte-order marks are refused outright. Every other malformed input still decodes,
    // with each bad or cut sequence collapsed into a single U+FFFD. A four-byte UTF-8 sequence
    // also becomes one U+FFFD rather than a surrogate pair. A UTF-16 input with an odd length
    // drops its last byte.
    const Case cases[] = {
        {"ucs-4 le", std::string("\xFF\xFE\0\0a\0\0\0", 8), false, u""},
        {"ucs-4 be", std::string("\0\0\xFE\xFF\0\0\0a", 8), false, u""},
        {"mark alone", "\xEF\xBB", true, u"\xFFFD"},
        {"one byte", std::string("\xFF"), true, u"\xFFFD"},
        {"utf-16 odd byte", std::string("\xFF\xFE" "a\0b", 5), true, u"a"},
        {"cut two-byte sequence", "ab\xC3", true, u"ab\xFFFD"},
        {"cut three-byte sequence", "ab\xE2\x82", true, u"ab\xFFFD"},
        {"four-byte sequence", "a\xF0\x9F\x98\x80z", true, u"a\xFFFDz"},
        {"stray continuation", "a\x80z", true, u"a\xFFFDz"},
        {"empty", "", true, u""},
    };
    for (const Case& c : cases) {
        std::u16string out;
        EXPECT_EQ(DecodeTextBytes(c.bytes, out), c.decoded) << c.name;
        if (!c.decoded) continue;
        // Each successful decode ends with two NUL units after the text, even for empty input,
        // which gives exactly u"\0\0".
        EXPECT_EQ(out, c.text + std::u16string(2, u'\0')) << c.name;
    }
    EXPECT_TRUE(Warned("Unsupported encoding: UCS4-LE\n"));
    EXPECT_TRUE(Warned("Unsupported encoding: UCS4-BE\n"));
}

TEST_F(TranslationTable, LoadsThroughTheResourceManager) {
    TempFolder data, saves;
    // The file is written in lower case and requested with a capital T, so name lookup through the
    // manager does not depend on case.
    data.Write("translations/en.csv", std::string(Table));
    // This file holds only a UCS-4 mark, so decoding fails, in the same way the DecodingEdges case
    // does.
    data.Write("translations/xx.csv", std::string("\xFF\xFE\0\0", 4));
    ResourceManager manager(saves.Path().string() + "/");
    manager.SetDataRoot(data.Path().string() + "/");
    ResourcePtr<Translation> english = manager.GetTranslation("Translations/en.csv");
    ASSERT_TRUE(english);
    EXPECT_EQ(english->GetTypeBit(), 16u);
    // A synchronous request finishes loading before it returns, which is why IsLoaded can be
    // checked right away.
    english->Request(Resource::LevelSynchronous);
    EXPECT_TRUE(english->IsLoaded());
    EXPECT_EQ(Lookup(*english, "menu", "start").text, "Start, now");
    // A second request, differing only in case, returns the same cached object rather than a new
    // load.
    EXPECT_EQ(manager.GetTranslation("translations/EN.csv").Get(), english.Get());

    // A file that cannot be decoded and a file that does not exist both end in StateFailed and
    // report a fatal error that names the resource.
    for (const char* missing : {"Translations/xx.csv", "Translations/none.csv"}) {
        ResourcePtr<Translation> broken = manager.GetTranslation(missing);
        broken->Request(Resource::LevelSynchronous);
        EXPECT_EQ(broken->GetState(), Resource::StateFailed) << missing;
        // This is asserted first because calling back() on an empty list would be undefined.
        ASSERT_FALSE(Fatals().empty());
        EXPECT_EQ(Fatals().back(), "Could not load translation file {" + broken->GetName() + "}");
    }
    // The test drops its own handle before UnloadAll runs.
    english.Reset();
    manager.UnloadAll();
}

} // namespace
} // namespace ZYL
