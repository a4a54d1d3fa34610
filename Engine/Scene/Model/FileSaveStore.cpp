// Save files on disk through the file layer.
#include "Engine/Scene/Model/FileSaveStore.h"

#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Platform/System/Directory.h"

namespace ZYL {

std::string FileSaveStore::TemporaryPathFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "." + path + ".tmp";
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp";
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
    // A path ending in "/" names a folder, never a save file.
    if (path.empty() || path.back() == '/') {
        LogWarning("Could not write file `%s`", path.c_str());
        return false;
    }
    const std::string temporary = TemporaryPathFor(path);
    FS::File file;
    // The file layer names the temporary file when it cannot be opened; the warning below names
    // the save file.
    const bool opened = file.Open(temporary, FileModeWrite) == 0;
    const bool written = opened && (bytes.empty() || file.Write(bytes.data(), bytes.size()) == bytes.size());
    // Closing flushes; only a complete file may take the old one's place.
    const bool closed = file.CloseAndCheck();
    if (!written || !closed || Platform::RenamePath(temporary, path) != 0) {
        if (opened) Platform::RemoveFile(temporary);
        LogWarning("Could not write file `%s`", path.c_str());
        return false;
    }
    return true;
}

} // namespace ZYL
