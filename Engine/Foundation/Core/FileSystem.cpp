// File-system functions over the platform's folder calls and FS::File.
#include "Engine/Foundation/Core/FileSystem.h"

#include "Engine/Foundation/Core/Log.h"
#include "Platform/System/Directory.h"

#include <SDL.h>

#include <cerrno>

namespace ZYL::FS {

namespace {

// Builds Windows-style attribute bits from a platform status. A link reports ReparsePoint, plus
// Directory when its target is a folder, so callers can tell a linked folder from a real one.
uint32_t AttributesOf(const Platform::PathStatus& status) {
    uint32_t attributes = 0;
    if (status.isSymbolicLink) {
        attributes |= FileAttributeReparsePoint;
        if (status.targetIsDirectory) attributes |= FileAttributeDirectory;
    } else if (status.isDirectory) {
        attributes |= FileAttributeDirectory;
    }
    if (status.readOnly) attributes |= FileAttributeReadOnly;
    // When no bit applies, as for a plain writable file, Normal (0x80) stands alone. A read-only
    // file gives just 0x1.
    return attributes != 0 ? attributes : FileAttributeNormal;
}

// Compares the last strlen(suffix) bytes case-insensitively; the size check rejects a shorter text
// before the pointer could go before its start. For example, "Slot1Save.XML" matches "save.xml".
bool EndsWithNoCase(const String& text, const char* suffix) {
    const size_t length = SDL_strlen(suffix);
    return text.size() >= length && SDL_strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

// Adds a '/' only when the folder does not already end in one, so "a/" and "a" both give "a/b". An
// empty folder gives "/b".
String JoinInFolder(const String& folder, const String& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

bool FileExists(const String& path) {
    return !path.empty() && Platform::PathExists(path);
}

uint32_t QueryFileSize(const String& path) {
    uint64_t size = 0;
    // An empty path fails the same way as a missing file, with the error text set.
    if (path.empty() || !Platform::QueryFileSizeFollowingLinks(path, size)) {
        SDL_SetError("Could not get attributes for file %s", path.c_str());
        return 0;
    }
    // The cast keeps the low 32 bits: a file of 4,294,967,296 + 100 bytes reports 100.
    return static_cast<uint32_t>(size);
}

bool ListDirectory(const String& folder, std::vector<DirEntry>& out) {
    std::vector<Platform::DirectoryEntry> entries;
    // On failure nothing is appended; on success the entries add to whatever `out` already holds.
    if (!Platform::ReadDirectory(folder, entries)) return false;
    for (const auto& entry : entries) {
        // Skipping every dot-leading name also drops "." and "..", so no walk recurses into itself
        // or its parent.
        if (entry.name.empty() || entry.name[0] == '.') continue;
        out.push_back({entry.name, AttributesOf(entry.status)});
    }
    return true;
}

bool MakeDirectory(const String& folder) {
    const int error = Platform::CreateDirectory(folder);
    if (error == 0) return true;
    Platform::PathStatus status;
    // EEXIST counts as success only when the existing path is a folder or a link to one; an
    // ordinary file of that name falls through to the warning.
    if (error == EEXIST && Platform::QueryPathStatus(folder, status) &&
        (status.isDirectory || status.targetIsDirectory))
        return true;
    LogWarning("Cannot create directory `%s`: Error %i", folder.c_str(), error);
    return false;
}

bool DeleteDirectory(const String& folder) {
    if (folder.empty()) return false;
    // A trailing "/" would make the system look through a link, so examine the bare name.
    String bare = folder;
    // Strips trailing slashes but keeps a lone "/", so the root never becomes an empty name:
    // "a/b//" becomes "a/b".
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    Platform::PathStatus status;
    if (Platform::QueryPathStatus(bare, status) && status.isSymbolicLink) {
        // What a link points to belongs to someone else: only the link goes.
        return Platform::RemoveFile(bare) == 0;
    }
    std::vector<DirEntry> entries;
    // The listing is taken whole before anything is removed, so removals do not disturb the walk.
    if (!ListDirectory(folder, entries)) return false;
    for (const DirEntry& entry : entries) {
        const String path = CombinePath(folder, entry.name);
        // CombinePath returns empty when the joined path is too long; deletion stops there, and
        // what was already removed stays removed.
        if (path.empty()) return false;
        // A link to a folder carries both Directory and ReparsePoint; it is handled as a file, so
        // RemoveFile takes only the link and recursion enters real folders only.
        const bool isFolder = (entry.attributes & FileAttributeDirectory) != 0 &&
                              (entry.attributes & FileAttributeReparsePoint) == 0;
        if (isFolder ? !DeleteDirectory(path) : Platform::RemoveFile(path) != 0) return false;
    }
    // The folder itself is removed last, once its contents are gone.
    if (const int error = Platform::RemoveDirectory(folder); error != 0) {
        LogWarning("Could not delete directory {%s} (Error %u)", folder.c_str(),
                   static_cast<unsigned>(error));
        return false;
    }
    return true;
}

int DeleteSaveFiles(const String& folder) {
    std::vector<Platform::DirectoryEntry> entries;
    // An unreadable folder counts as zero matches.
    if (!Platform::ReadDirectory(folder, entries)) return 0;
    int matches = 0;
    for (const auto& entry : entries) {
        // Entries whose status marks them as folders are skipped even when the name matches.
        if (entry.status.isDirectory || !EndsWithNoCase(entry.name, "save.xml")) continue;
        ++matches;
        // The removal result is ignored, so the count is of matching names, not of files actually
        // deleted.
        Platform::RemoveFile(JoinInFolder(folder, entry.name));
    }
    return matches;
}

namespace {

// The Windows code a copy failure of that system error would have given, so the warnings read as
// they do there; an error with no counterpart is a general failure.
unsigned WindowsCopyError(int error, bool atDestination) {
    switch (error) {
    case ENOENT:
        return atDestination ? 3 : 2; // path not found, file not found
    // A non-folder in the middle of either path maps to the same code as a missing destination
    // path.
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5; // access denied
    case EEXIST:
        return 80; // file exists
    case EBUSY:
    case ETXTBSY:
        return 32; // sharing violation
    case ENOSPC:
    case EDQUOT:
        return 112; // disk full
    case EMFILE:
    case ENFILE:
        return 4; // too many open files
    case ENOMEM:
        return 8; // not enough memory
    case EINVAL:
        return 87; // invalid parameter
    case ENAMETOOLONG:
        return 206; // file name too long
    case EFBIG:
        return 223; // file too large
    case ELOOP:
        return 1921; // the name cannot be resolved
    case EIO:
        return 1117; // device input/output error
    default:
        return 31; // general failure
    }
}

} // namespace

bool CopyFileTo(const String& source, const String& destination, bool overwrite) {
    // The platform call gives an errno-style error, 0 on success, and whether it arose at the
    // destination; for ENOENT that flag picks code 3 over 2.
    const Platform::CopyFailure failure = Platform::CopyRegularFile(source, destination, overwrite);
    if (failure.error == 0) return true;
    const char* from = source.c_str();
    const char* to = destination.c_str();
    const unsigned code = WindowsCopyError(failure.error, failure.atDestination);
    // Three codes get words; any other prints the mapped number, so ENOSPC logs "windows error
    // 112".
    if (code == 2)
        LogWarning("Could not copy file {%s} to {%s}: source file not found", from, to);
    else if (code == 5)
        LogWarning("Could not copy file {%s} to {%s}: access denied", from, to);
    else if (code == 3)
        LogWarning("Could not copy file {%s} to {%s}: path not found", from, to);
    else
        LogWarning("Could not copy file {%s} to {%s}: windows error %u", from, to, code);
    return false;
}

const char* WhyNameLeavesFolder(std::string_view name) {
    // Checks run in order and the first reason found is returned: "/a\\b" reports "is absolute".
    if (!name.empty() && name.front() == '/') return "is absolute";
    if (name.find('\\') != std::string_view::npos) return "holds a backslash";
    if (name.find('\0') != std::string_view::npos) return "holds a NUL byte";
    // Depth counts named segments entered minus ".." segments; below zero the name has climbed
    // out. "a/../b" passes, "a/../../b" reaches -1.
    int depth = 0;
    size_t start = 0;
    // The <= visits the empty segment after a trailing '/'. Empty segments, such as those from
    // "//", change nothing.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view segment = name.substr(start, end - start);
        if (segment == "..") {
            if (--depth < 0) return "leads out of its folder";
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        // After the last segment, end equals size, so start becomes size + 1 and the loop stops.
        start = end + 1;
    }
    return nullptr;
}

const char* WhyNameLeavesRoot(std::string_view name, std::string_view* below) {
    // All leading slashes go: "///a/b" is checked as "a/b". A name made only of slashes leaves an
    // empty rest, which gives no reason.
    const size_t first = name.find_first_not_of('/');
    const std::string_view rest = first == std::string_view::npos ? std::string_view() : name.substr(first);
    if (below) *below = rest;
    return WhyNameLeavesFolder(rest);
}

String CombinePath(const String& first, const String& second) {
    String joined;
    // An empty first part, or a second part that starts with '/', gives the second part unchanged.
    if (first.empty() || (!second.empty() && second[0] == '/'))
        joined = second;
    else if (second.empty())
        joined = first;
    else
        joined = JoinInFolder(first, second);
    // The limit applies to every result, even one that is just an input unchanged. A result of
    // MaximumPathLength characters or more yields empty.
    if (joined.size() >= Platform::MaximumPathLength()) {
        LogWarning("Could not concatenate path {%s / %s}", first.c_str(), second.c_str());
        return {};
    }
    return joined;
}

String GetMyPicturesFolder() {
    return Platform::PicturesFolder();
}

bool CopyFileToMyPictures(const String& source, const String& fileName, const String& subFolder,
                          bool overwrite) {
    // The trailing '/' keeps the later CombinePath from adding a second slash.
    const String folder = CombinePath(GetMyPicturesFolder(), subFolder) + "/";
    // The result is ignored; if the folder is missing, the copy below fails and logs.
    MakeDirectory(folder);
    const String destination = CombinePath(folder, fileName);
    const String lowerSource = ToLowerCopy(source);
    CopyFileTo(lowerSource, destination, overwrite);
    return FileExists(lowerSource);
}

FileBuffer ReadFileToBuffer(const String& path, size_t* size) {
    // Zeroed first, so the size reads 0 when the open fails.
    if (size) *size = 0;
    File file;
    if (file.Open(path, FileModeRead) != 0) return nullptr;
    return file.ReadAll(size);
}

bool ReadLines(const String& path, std::vector<String>& lines) {
    File file;
    if (file.Open(path, FileModeRead) != 0) return false;
    String text;
    file.ReadText(text, false);
    // Cleared only after a successful open, which is what leaves the caller's lines alone on
    // failure.
    lines.clear();
    size_t start = 0;
    // Each '\n' ends a line: "a\nb\n" gives two lines, and the final feed adds no empty line after
    // them.
    for (size_t feed; (feed = text.find('\n', start)) != String::npos; start = feed + 1)
        lines.push_back(text.substr(start, feed - start));
    // Text after the last feed becomes the last line, so "a\nb" also gives two lines and an empty
    // file gives none.
    if (start < text.size()) lines.push_back(text.substr(start));
    return true;
}

String TemporaryPathBeside(const String& path) {
    // With no slash the file is in the current folder: "cfg.ini" gives ".cfg.ini.tmp", and
    // "dir/cfg.ini" gives "dir/.cfg.ini.tmp".
    const size_t slash = path.rfind('/');
    if (slash == String::npos) return "." + path + ".tmp";
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp";
}

ReplaceResult ReplaceFileDurably(const String& path, std::string_view bytes) {
    const String temporary = TemporaryPathBeside(path);
    // Only a file or link of our own temporary name goes; a folder there makes the write fail.
    Platform::PathStatus stale;
    if (Platform::QueryPathStatus(temporary, stale) && !stale.isDirectory) Platform::RemoveFile(temporary);
    bool created = false;
    // `created` tells whether the temporary file existed before the failure, which chooses
    // NotWritten over NotCreated.
    if (Platform::WriteNewFileDurably(temporary, bytes, &created) != 0)
        return created ? ReplaceResult::NotWritten : ReplaceResult::NotCreated;
    if (Platform::RenamePath(temporary, path) != 0) {
        // Removing the temporary file after a failed rename keeps it from lingering beside the
        // target.
        Platform::RemoveFile(temporary);
        return ReplaceResult::NotWritten;
    }
    const size_t slash = path.rfind('/');
    // Flushes the folder that holds the new name: "dir/a" syncs "dir", "/a" syncs "/", and a bare
    // name syncs ".". The sync's result does not change the outcome.
    Platform::SyncDirectory(slash == String::npos ? String(".") : path.substr(0, slash == 0 ? 1 : slash));
    return ReplaceResult::Replaced;
}

bool WriteLines(const String& path, const std::vector<String>& lines) {
    String text;
    for (const String& line : lines) {
        // Every line, the last included, ends in '\n', so ReadLines returns the same vector unless
        // a line itself holds a '\n'.
        text += line;
        text += '\n';
    }
    // NotWritten breaks out of the switch to reach the shared write warning below it.
    switch (ReplaceFileDurably(path, text)) {
    case ReplaceResult::Replaced:
        return true;
    case ReplaceResult::NotCreated:
        LogWarning("Could not open file `%s`", path.c_str());
        return false;
    case ReplaceResult::NotWritten:
        break;
    }
    LogWarning("Could not write file `%s`", path.c_str());
    return false;
}

} // namespace ZYL::FS
