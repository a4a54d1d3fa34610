// Save files on disk: whole-file reads, and writes that replace a file only once the new bytes are
// complete.
#pragma once

#include "Engine/Scene/Model/SaveFileStore.h"

namespace ZYL {

class FileSaveStore final : public ISaveFileStore {
public:
    bool ReadWholeFile(const std::string& path, std::string& text) override;
    // Replaces the file durably through a hidden temporary file beside it (FS::ReplaceFileDurably);
    // on failure the old file stays, the temporary file is removed and a warning is logged.
    bool WriteWholeFile(const std::string& path, std::string_view bytes) override;

    // The hidden temporary file a write to `path` goes through.
    static std::string TemporaryPathFor(const std::string& path);
};

} // namespace ZYL
