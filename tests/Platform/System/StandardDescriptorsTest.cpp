// Closed standard descriptors filled at start-up, in child processes with each combination of 0, 1
// and 2 closed: a closed one gets /dev/null, for reading (0) or writing (1, 2) and kept across
// exec; an open one is left as it was; one that cannot be opened stays closed.
#include "Platform/System/StandardDescriptors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What a descriptor is now: "closed", "null r" or "null w" (with " cloexec" when it would not
// survive an exec), "kept" for the pipe it was before, "other" for anything else.
std::string DescribeStandardDescriptor(int descriptor, const struct stat& null, const struct stat& kept) {
    struct stat now {};
    if (fstat(descriptor, &now) != 0) return "closed";
    std::string text;
    if (S_ISCHR(now.st_mode) && now.st_rdev == null.st_rdev) {
        const int mode = fcntl(descriptor, F_GETFL) & O_ACCMODE;
        text = mode == O_RDONLY ? "null r" : mode == O_WRONLY ? "null w" : "null rw";
    } else if (now.st_dev == kept.st_dev && now.st_ino == kept.st_ino) {
        text = "kept";
    } else {
        text = "other";
    }
    if (fcntl(descriptor, F_GETFD) & FD_CLOEXEC) text += " cloexec";
    return text;
}

// In a child: the descriptors of `closed` closed, the others a pipe's, the limit of open
// descriptors lowered to `descriptorLimit` when it is not 0, then the routine. Returns the three
// descriptors described, joined by ", ".
std::string FillInChild(const std::vector<int>& closed, rlim_t descriptorLimit = 0) {
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        // The report and the pipe for the open ones lie above 2, where no freed number can go.
        const int out = fcntl(report[1], F_DUPFD, 10);
        close(report[0]);
        close(report[1]);
        int keptPipe[2];
        if (out < 0 || pipe(keptPipe) != 0) _exit(1);
        const int keptEnd = fcntl(keptPipe[1], F_DUPFD, 10);
        close(keptPipe[0]);
        close(keptPipe[1]);
        struct stat null {};
        struct stat kept {};
        if (keptEnd < 0 || stat("/dev/null", &null) != 0 || fstat(keptEnd, &kept) != 0) _exit(1);
        for (int descriptor = 0; descriptor <= 2; ++descriptor)
            if (dup2(keptEnd, descriptor) != descriptor) _exit(1);
        for (const int descriptor : closed)
            close(descriptor);
        if (descriptorLimit != 0) {
            const rlimit limit{descriptorLimit, descriptorLimit};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(1);
        }
        ZYL::OpenNullOntoClosedStandardDescriptors();
        std::string text;
        for (int descriptor = 0; descriptor <= 2; ++descriptor)
            text += (descriptor ? ", " : "") + DescribeStandardDescriptor(descriptor, null, kept);
        const ssize_t written = write(out, text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(report[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += " (child status " + std::to_string(status) + ")";
    return text;
}

TEST(StandardDescriptors, EachClosedOneGetsDevNullInItsModeAndTheOpenOnesStay) {
    const struct {
        std::vector<int> closed;
        const char* expected;
    } cases[] = {
        {{}, "kept, kept, kept"},         {{0}, "null r, kept, kept"},
        {{1}, "kept, null w, kept"},      {{2}, "kept, kept, null w"},
        {{0, 1}, "null r, null w, kept"}, {{0, 2}, "null r, kept, null w"},
        {{1, 2}, "kept, null w, null w"}, {{0, 1, 2}, "null r, null w, null w"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.closed));
        EXPECT_EQ(FillInChild(c.closed), c.expected);
    }
}

// Allowed two open descriptors, the process gets /dev/null on 0 and 1 only: 2 stays closed, and the
// routine returns.
TEST(StandardDescriptors, OneThatCannotBeOpenedStaysClosed) {
    EXPECT_EQ(FillInChild({0, 1, 2}, 2), "null r, null w, closed");
}

} // namespace
