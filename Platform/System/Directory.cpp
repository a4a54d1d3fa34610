// Folder and file calls on Linux: lstat, opendir, mkdir, rmdir, unlink, rename and a plain copy loop.
#include "Platform/System/Directory.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZYL::Platform {

namespace {

// Copies the lstat fields into the status. `readOnly` looks only at the owner's write bit, not at
// who is calling. For a link, `size` is whatever lstat reports for the link itself, because the
// link is not followed.
void FillStatus(const struct stat& info, PathStatus& out) {
    out.exists = true;
    out.isDirectory = S_ISDIR(info.st_mode);
    out.isSymbolicLink = S_ISLNK(info.st_mode);
    out.readOnly = (info.st_mode & S_IWUSR) == 0;
    out.size = static_cast<uint64_t>(info.st_size);
}

// Loops until every byte is written, because write may take only part of the buffer. An
// interrupted call (EINTR) is retried. Returns 0 on success or the errno value of the first real
// failure.
int WriteAllOrErrno(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

// Takes HOME when it is set and non-empty, else the home folder from the password entry of the
// real user id. Returns an empty string when neither gives one.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

// The value of XDG_PICTURES_DIR in user-dirs.dirs: a quoted absolute path or "$HOME/..." path.
std::string PicturesFolderFromUserDirs(const std::string& home) {
    // The settings folder is XDG_CONFIG_HOME when set and non-empty, else "<home>/.config".
    // Without either, no file is read and the result is empty.
    std::string config;
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && *configHome)
        config = configHome;
    else if (!home.empty())
        config = home + "/.config";
    else
        return {};
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // Leading spaces and tabs are skipped. Every line that does not then start with the key is
        // ignored, comment lines included.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        // Only a quoted value counts. The text between the opening quote and the next quote is
        // kept, and anything after the closing quote is dropped.
        if (value.size() < 2 || value.front() != '"') continue;
        const size_t close = value.find('"', 1);
        if (close == std::string::npos) continue;
        value = value.substr(1, close - 1);
        // A leading "$HOME" is replaced by the home folder. With home "/h", "$HOME/Pictures/"
        // becomes "/h/Pictures/", and the loop below trims it to "/h/Pictures".
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        }
        // A value that is not absolute after expansion is skipped, so a later line with the same
        // key can still match.
        if (value.empty() || value.front() != '/') continue;
        // Trailing slashes are trimmed, but a lone "/" is kept.
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        return value;
    }
    return {};
}

} // namespace

bool QueryPathStatus(const std::string& path, PathStatus& out, int* error) {
    // `out` is reset first, so on failure the caller sees a status with `exists` false.
    out = PathStatus{};
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (error) *error = errno;
        return false;
    }
    FillStatus(info, out);
    // Only a link is followed a second time. A dangling link, or a link to a non-folder, leaves
    // `targetIsDirectory` false.
    if (out.isSymbolicLink) {
        struct stat target {};
        out.targetIsDirectory = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    }
    return true;
}

bool PathExists(const std::string& path) {
    struct stat info {};
    // stat follows links, so a dangling link gives false.
    return ::stat(path.c_str(), &info) == 0;
}

bool QueryFileSizeFollowingLinks(const std::string& path, uint64_t& size) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    // A folder reports size 0 rather than its st_size.
    size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    return true;
}

// Entries are appended to `out`, which is not cleared first.
bool ReadDirectory(const std::string& folder, std::vector<DirectoryEntry>& out, int* error) {
    // An empty name must never mean the working folder: callers delete what they list.
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir) {
        if (folder.empty()) errno = ENOENT;
        if (error) *error = errno;
        return false;
    }
    // fstatat relative to the open folder looks each name up in that folder, independent of the
    // caller's working folder.
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        DirectoryEntry item;
        item.name = entry->d_name;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            FillStatus(info, item.status);
            if (item.status.isSymbolicLink) {
                struct stat target {};
                item.status.targetIsDirectory =
                    ::fstatat(dirFd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
            }
        } else {
            // Vanished between readdir and fstatat: still report the name the folder held.
            item.status.exists = true;
        }
        out.push_back(std::move(item));
    }
    ::closedir(dir);
    return true;
}

int CreateDirectory(const std::string& folder) {
    // The folder gets mode 0777 less the process umask.
    return ::mkdir(folder.c_str(), 0777) == 0 ? 0 : errno;
}
int RemoveDirectory(const std::string& folder) {
    return ::rmdir(folder.c_str()) == 0 ? 0 : errno;
}
int RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}
int RenamePath(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

namespace {

// Set by SetDiskSyncObserver and read on every successful flush, with no lock around it.
void (*diskSyncObserver)(const std::string&) = nullptr;

// An interrupted fsync (EINTR) is retried. The observer hears only of flushes that succeeded.
int SyncDescriptor(int fd, const std::string& path) {
    while (::fsync(fd) != 0)
        if (errno != EINTR) return errno;
    if (diskSyncObserver) diskSyncObserver(path);
    return 0;
}

} // namespace

void SetDiskSyncObserver(void (*observer)(const std::string& path)) {
    diskSyncObserver = observer;
}

int WriteNewFileDurably(const std::string& path, std::string_view bytes, bool* created) {
    if (created) *created = false;
    // O_EXCL refuses an existing file and O_NOFOLLOW a link, so only a new file is written. Its
    // mode is 0666 less the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    // `created` turns true as soon as the open succeeds, even if the file is removed again below.
    if (created) *created = true;
    int error = WriteAllOrErrno(fd, bytes.data(), bytes.size());
    // The steps run in order: write, then fsync, then close. The first error is the one returned,
    // and any error makes the file be unlinked.
    if (error == 0) error = SyncDescriptor(fd, path);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(path.c_str());
    return error;
}

int SyncDirectory(const std::string& folder) {
    // An empty folder name means the working folder ".". The observer is still given the empty
    // name.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = SyncDescriptor(fd, folder);
    ::close(fd);
    return error;
}

CopyFailure CopyRegularFile(const std::string& source, const std::string& destination, bool overwrite) {
    // O_NONBLOCK keeps a FIFO from stalling the open; regular files ignore it.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A source that cannot be opened is reported with `atDestination` false.
    if (in < 0) return {errno, false};
    struct stat sourceInfo {};
    int sourceError = 0;
    // A source that cannot be examined gives its errno. A folder gives EISDIR, and any other
    // non-regular file gives EINVAL.
    if (::fstat(in, &sourceInfo) != 0)
        sourceError = errno;
    else if (!S_ISREG(sourceInfo.st_mode))
        sourceError = S_ISDIR(sourceInfo.st_mode) ? EISDIR : EINVAL;
    if (sourceError != 0) {
        ::close(in);
        return {sourceError, false};
    }
    // Truncating the source through another name of it would destroy it.
    struct stat destinationInfo {};
    // stat follows links, so a link or hard link to the source is caught too. That gives EBUSY
    // with `overwrite` and EEXIST without it.
    const bool destinationExists = ::stat(destination.c_str(), &destinationInfo) == 0;
    if (destinationExists && destinationInfo.st_dev == sourceInfo.st_dev &&
        destinationInfo.st_ino == sourceInfo.st_ino) {
        ::close(in);
        return {overwrite ? EBUSY : EEXIST, true};
    }
    // With `overwrite`, an existing destination is truncated; without it, O_EXCL refuses it. The
    // source's permission bits, less the umask, serve as the mode when the file is created here.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
    const int out = ::open(destination.c_str(), flags, sourceInfo.st_mode & 0777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return {error, true};
    }
    CopyFailure result;
    // The 64 KiB buffer lives on the stack, and each chunk read is written out in full before the
    // next read.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            // A read failure is blamed on the source. A write failure, below, is blamed on the
            // destination.
            result = {errno, false};
            break;
        }
        if (got == 0) break;
        if (const int error = WriteAllOrErrno(out, buffer, static_cast<size_t>(got))) {
            result = {error, true};
            break;
        }
    }
    // A close error on the destination is kept only when no earlier error was recorded.
    if (::close(out) != 0 && result.error == 0) result = {errno, true};
    ::close(in);
    // On any failure the destination is unlinked. This includes a file that existed before and was
    // truncated for the overwrite.
    if (result.error != 0) ::unlink(destination.c_str());
    return result;
}

bool StreamIsDirectory(FILE* stream) {
    // A null stream gives false.
    if (!stream) return false;
    struct stat info {};
    return ::fstat(::fileno(stream), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string PicturesFolder() {
    const std::string home = HomeFolder();
    std::string folder = PicturesFolderFromUserDirs(home);
    // The user-dirs setting wins. Otherwise the fallback is "<home>/Pictures", or empty without a
    // home folder.
    if (!folder.empty()) return folder;
    return home.empty() ? std::string() : home + "/Pictures";
}

size_t MaximumPathLength() {
    // The PATH_MAX constant from <climits>, fixed at build time.
    return PATH_MAX;
}

} // namespace ZYL::Platform
