// Folders and whole files on the operating system: status, listing, creation, removal, copying.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ZYL::Platform {

// What lstat says about a path; a symbolic link is described, never followed, except for
// `targetIsDirectory`.
struct PathStatus {
    bool exists = false;
    bool isDirectory = false;
    bool isSymbolicLink = false;
    bool targetIsDirectory = false; // a link that leads to a folder
    bool readOnly = false;          // the owner may not write
    uint64_t size = 0;
};

struct DirectoryEntry {
    std::string name;
    PathStatus status;
};

// The status of the path without following a final symbolic link. False when it cannot be
// examined; the errno value goes to `error` when given.
bool QueryPathStatus(const std::string& path, PathStatus& out, int* error = nullptr);
// Follows symbolic links: a dangling link does not exist.
bool PathExists(const std::string& path);
bool QueryFileSizeFollowingLinks(const std::string& path, uint64_t& size);

// Every entry of the folder except "." and "..", in the order the system gives them.
// False when the folder cannot be opened.
bool ReadDirectory(const std::string& folder, std::vector<DirectoryEntry>& out, int* error = nullptr);

// Each returns 0 or the errno value of the failure.
int CreateDirectory(const std::string& folder);
int RemoveDirectory(const std::string& folder);
int RemoveFile(const std::string& path);
int RenamePath(const std::string& from, const std::string& to);

// Creates the file (an existing file or link at the path is refused), writes the bytes, flushes
// them to the disk and closes it. 0 or the errno value; a file that could not be completed is
// removed again. `created` tells whether the file could be made at all.
int WriteNewFileDurably(const std::string& path, std::string_view bytes, bool* created = nullptr);
// Flushes the folder's entries to the disk, so that a rename inside it survives a power loss.
// 0 or the errno value.
int SyncDirectory(const std::string& folder);
// Tests: called with the path after each successful flush of a file or folder to the disk.
void SetDiskSyncObserver(void (*observer)(const std::string& path));

// Copies the bytes and permission bits of a regular file. Without `overwrite` an existing
// destination is an error (EEXIST). A partly written destination is removed again.
struct CopyFailure {
    int error = 0;              // errno value, 0 on success
    bool atDestination = false; // the failure concerns the destination, not the source
};
CopyFailure CopyRegularFile(const std::string& source, const std::string& destination, bool overwrite);

// True when the stdio stream refers to a folder (fopen accepts folders for reading here).
bool StreamIsDirectory(FILE* stream);

// The user's pictures folder from the XDG user-dirs settings, else "$HOME/Pictures"; empty
// when no home folder is known.
std::string PicturesFolder();

// Longest path the system accepts.
size_t MaximumPathLength();

} // namespace ZYL::Platform
