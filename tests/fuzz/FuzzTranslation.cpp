// A translation file in any encoding, loaded as the resource loader does, then looked up.
#include "Engine/Scene/Drawables/Translation.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZYL::Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZYL;
    Translation table(nullptr, Fuzz::WriteInput("strings.csv", data, size));
    if (table.Load() != 0) return 0;
    // Every key and value must be a terminated text inside the table.
    volatile size_t units = 0;
    for (const TranslationRow& row : table.GetRows()) {
        for (const char16_t* text : {row.Key, row.Values[0], row.Values[1], row.Values[2], row.Values[3]})
            if (text)
                while (*text++) units = units + 1;
    }
    for (const TranslationSection& section : table.GetSections())
        if (section.First + section.Count > table.GetRows().size()) __builtin_trap();
    table.Find("Dialogs", "Greeting");
    table.Find("", "");
    table.FreeData();
    return 0;
}
