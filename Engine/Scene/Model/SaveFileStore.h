// Whole-file reading and writing for the save dialect, provided by the save-file layer.
#pragma once

#include <string>
#include <string_view>

namespace ZYL {

class ISaveFileStore {
public:
    virtual ~ISaveFileStore() = default;
    // The file's bytes; false when it cannot be read.
    virtual bool ReadWholeFile(const std::string& path, std::string& text) = 0;
    // Replaces the file with the bytes without ever leaving it half written; false (the old file
    // kept) on failure.
    virtual bool WriteWholeFile(const std::string& path, std::string_view bytes) = 0;
};

// Set at start-up by the game layer; null until then (files then read as missing and writes
// go nowhere).
void SetSaveFileStore(ISaveFileStore* store);
ISaveFileStore* GetSaveFileStore();

} // namespace ZYL
