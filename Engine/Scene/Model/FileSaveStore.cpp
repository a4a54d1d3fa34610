// Save files on disk through the file layer.
#include "Engine/Scene/Model/FileSaveStore.h"

#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"

namespace ZYL {

std::string FileSaveStore::TemporaryPathFor(const std::string& path) {
    return FS::TemporaryPathBeside(path);
}

bool FileSaveStore::ReadWholeFile(const std::string& path, std::string& text) {
    if (path.empty()) return false;
    size_t size = 0;
    FileBuffer buffer = FS::ReadFileToBuffer(path, &size);
    if (!buffer) return false;
    text.assign(buffer.get(), size);
    return true;
}

bool FileSaveStore::WriteWholeFile(const std::string& path, std::string_view bytes) {
    // A path ending in "/" names a folder, never a save file. A lost save must be seen even when
    // the log cannot grow either, so the warnings also go to standard error.
    if (path.empty() || path.back() == '/') {
        LogWarningAlsoOnStderr("Could not write file `%s`", path.c_str());
        return false;
    }
    if (FS::ReplaceFileDurably(path, bytes) != FS::ReplaceResult::Replaced) {
        LogWarningAlsoOnStderr("Could not write file `%s`", path.c_str());
        return false;
    }
    return true;
}

} // namespace ZYL
