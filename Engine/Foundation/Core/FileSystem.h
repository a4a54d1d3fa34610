// File-system functions on UTF-8 paths: existence, size, listing, folders, copying, joining, and
// whole-file and line-wise reading and writing.
#pragma once

#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/Strings.h"

#include <cstdint>
#include <vector>

namespace ZYL::FS {

// Attribute bits of a DirEntry, with the values Windows gives them.
constexpr uint32_t FileAttributeReadOnly = 0x1;
constexpr uint32_t FileAttributeDirectory = 0x10;
constexpr uint32_t FileAttributeNormal = 0x80;
constexpr uint32_t FileAttributeReparsePoint = 0x400; // a symbolic link

struct DirEntry {
    String name;
    uint32_t attributes = 0;
};

// An existing file or folder (links followed).
bool FileExists(const String& path);
// The low 32 bits of the size; 0 with SDL's error text set when the file is missing.
uint32_t QueryFileSize(const String& path);
// Appends the folder's entries whose names do not begin with "."; false when it cannot be listed.
bool ListDirectory(const String& folder, std::vector<DirEntry>& out);
// Creates the one folder; an existing folder is fine. False (with a warning) on other failures.
bool MakeDirectory(const String& folder);
// Deletes the folder and everything below it. Symbolic links are removed, never followed.
// A folder holding a name that begins with "." is kept (such names are not listed).
bool DeleteDirectory(const String& folder);
// Deletes the files directly in the folder whose names end with "save.xml" in any letter case;
// returns how many matched.
int DeleteSaveFiles(const String& folder);
// Copies a file; without `overwrite` an existing destination is kept. False with a warning on failure.
bool CopyFileTo(const String& source, const String& destination, bool overwrite);
// Joins two path parts with one "/"; an absolute second part stands alone. Empty with a warning
// when the result is too long for the system.
String CombinePath(const String& first, const String& second);
// Why a relative name (a scene, a resource, a save file, read from a file the player can edit)
// would not stay inside the folder it names a place in: "is absolute", "holds a backslash",
// "holds a NUL byte" or "leads out of its folder". Null when it stays inside: "." segments, and
// ".." segments that never climb above the folder, are fine.
const char* WhyNameLeavesFolder(std::string_view name);
// Why a name taken below a root folder (a resource name below the data root) would not stay
// inside it, or null. Its leading "/"s name the root itself: they are taken off first, and
// `below`, when given, receives what remains.
const char* WhyNameLeavesRoot(std::string_view name, std::string_view* below = nullptr);
// The user's pictures folder; empty when unknown.
String GetMyPicturesFolder();
// Copies the lower-cased source into the sub-folder of the pictures folder; true when the source
// exists, whether or not the copy worked.
bool CopyFileToMyPictures(const String& source, const String& fileName, const String& subFolder,
                          bool overwrite);
// The whole file plus a NUL, or null when it cannot be opened; the byte count goes to `size`.
FileBuffer ReadFileToBuffer(const String& path, size_t* size = nullptr);
// Replaces `lines` by the file's lines split at line feeds (carriage returns stay). False, with
// `lines` untouched, when the file cannot be opened.
bool ReadLines(const String& path, std::vector<String>& lines);
// The hidden temporary file a replacing write of `path` goes through: ".<name>.tmp" beside it.
String TemporaryPathBeside(const String& path);
enum class ReplaceResult { Replaced, NotCreated, NotWritten };
// Replaces the file whole and durably: the bytes go to the hidden temporary file (a stale one of
// that name, left by a run that was killed, is removed first), which is flushed to the disk and
// renamed over the file, and then the folder is flushed. On failure the old file stays, the
// temporary file is removed, and nothing is logged: the callers say what failed.
ReplaceResult ReplaceFileDurably(const String& path, std::string_view bytes);
// Writes each line followed by a line feed. The file is replaced whole through a hidden temporary
// file, so a failed write leaves the old one. False with a warning on failure.
bool WriteLines(const String& path, const std::vector<String>& lines);

} // namespace ZYL::FS
