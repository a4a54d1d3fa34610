// Translation: the resource holding one language's text table, read from a CSV file in any of
// the usual encodings, split into sections and rows sorted once for binary-search lookups.
#pragma once

#include "Engine/Foundation/Resources/Resource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZYL {

enum TranslationRowKind : int32_t { ROW_SECTION_HEADER = 1, ROW_NUMBERED = 2, ROW_KEYED = 3 };

struct TranslationRow {
    // The key's text (the section's name for a header); the running number for a numbered row.
    const char16_t* Key = nullptr;
    uint32_t Number = 0;
    int32_t Kind = ROW_KEYED;
    // Metadata first, the text last; an absent column is the empty text.
    const char16_t* Values[4] = {nullptr, nullptr, nullptr, nullptr};

    const char16_t* Metadata() const { return Values[0]; }
    const char16_t* Text() const { return Values[3]; }
};

struct TranslationSection {
    const char16_t* Name = nullptr;
    uint32_t First = 0;
    uint32_t Count = 0;
    uint32_t Numbered = 0;
};

// A text file decoded to UTF-16 (by its byte-order mark or its first bytes), ended by two NUL
// units. False, with a warning for UCS-4, when there is no text.
bool DecodeTextFile(const String& path, std::u16string& out);
bool DecodeTextBytes(std::string_view bytes, std::u16string& out);

class Translation : public Resource::Resource {
public:
    Translation(ResourceManager* owner, String name);
    ~Translation() override;

    uint32_t GetTypeBit() const override { return 16; }
    int Load() override;
    int FreeData() override;

    // The keyed row of the section; null when either is missing. Header and numbered rows are
    // never returned.
    const TranslationRow* Find(const char* section, const char* key) const;

    const std::vector<TranslationRow>& GetRows() const { return rows; }
    const std::vector<TranslationSection>& GetSections() const { return sections; }

    // Cuts the decoded text into rows and sections in place and sorts them (the loader's step,
    // open for tests of the table alone).
    void ParseTable(std::u16string decoded);

private:
    std::vector<TranslationRow> rows;
    std::vector<TranslationSection> sections;
    // One block; every key and value points into it.
    std::unique_ptr<char16_t[]> text;
};

} // namespace ZYL
