// Crash dumps: the file the writer leaves, its folder rules, crashes, and the fatal report's end.
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include "Engine/Foundation/Core/Log.h"
#include "Platform/System/CrashDump.h"
#include "Platform/System/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZYL {
namespace {

using Testing::TemporaryFolder;
namespace fs = std::filesystem;

using Testing::FilesWithExtension;
using Testing::ReadFile;

// The sections of a dump by tag; fails the test when the layout is broken.
std::map<std::string, std::string> ParseDump(const std::string& bytes) {
    // A dump opens with a 16-byte header: 8 bytes of magic, then a 4-byte version, and bytes 12 to
    // 15 are not checked. Each section then has a 16-byte header (a 4-byte tag, 4 unread bytes,
    // and an 8-byte length) followed by its payload. For example, an INFO header at offset 16 with
    // length 40 puts the payload at 32 to 72 and the next header at 72.
    std::map<std::string, std::string> sections;
    EXPECT_GE(bytes.size(), 16u);
    // A file shorter than the header fails and returns an empty map, so the memcmp and memcpy
    // below never read past the end.
    if (bytes.size() < 16) return sections;
    EXPECT_EQ(std::memcmp(bytes.data(), DumpMagic, 8), 0);
    uint32_t version = 0;
    // memcpy reads the native-endian value without an unaligned access.
    std::memcpy(&version, bytes.data() + 8, 4);
    EXPECT_EQ(version, DumpFormatVersion);
    size_t offset = 16;
    // The walk stops once fewer than 16 bytes remain for a section header. Any such leftover bytes
    // are caught by the final offset check.
    while (offset + 16 <= bytes.size()) {
        const std::string tag = bytes.substr(offset, 4);
        uint64_t length = 0;
        // The length sits at bytes 8 to 15 of the section header; bytes 4 to 7 are skipped.
        std::memcpy(&length, bytes.data() + offset + 8, 8);
        offset += 16;
        EXPECT_LE(offset + length, bytes.size()) << tag;
        // A length that runs past the end stops the walk, so a truncated payload is never stored.
        // substr would otherwise clamp it quietly.
        if (offset + length > bytes.size()) break;
        // A repeated tag replaces the earlier section of that name.
        sections[tag] = bytes.substr(offset, length);
        offset += length;
    }
    // Every byte must belong to a header or a payload. An early break or trailing bytes leave the
    // offset short of the size.
    EXPECT_EQ(offset, bytes.size());
    return sections;
}

// Missing INFO fails the test. A payload of the wrong size leaves the zeroed DumpInfo, so every
// later nonzero field check fails too.
DumpInfo InfoOf(const std::map<std::string, std::string>& sections) {
    DumpInfo info{};
    const auto found = sections.find("INFO");
    EXPECT_NE(found, sections.end());
    if (found != sections.end() && found->second.size() == sizeof info)
        std::memcpy(&info, found->second.data(), sizeof info);
    return info;
}

TEST(CrashDump, OnRequestWritesOneCompleteFileInAPrivateFolder) {
    TemporaryFolder temp;
    const std::string folder = temp / "Meridel";
    CrashHandler& handler = CrashHandler::Install(folder, nullptr);
    EXPECT_EQ(handler.GetDumpFolder(), folder);
    EXPECT_FALSE(fs::exists(folder)) << "made only when a dump is written";
    std::string id;
    // The id written back is the dump's file name without ".dmp".
    ASSERT_TRUE(handler.WriteDumpNow(&id));

    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits, leaving only the permission bits: 0700 for the
    // folder and 0600 for the file.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const auto dumps = FilesWithExtension(folder, ".dmp");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].filename().string(), id + ".dmp");
    ASSERT_EQ(stat(dumps[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto sections = ParseDump(ReadFile(dumps[0]));
    const DumpInfo dump = InfoOf(sections);
    // requested = 1 with signal 0 marks a dump taken on request rather than in a signal handler.
    EXPECT_EQ(dump.requested, 1u);
    EXPECT_EQ(dump.signal, 0u);
    EXPECT_EQ(dump.processId, static_cast<uint32_t>(getpid()));
    EXPECT_NE(dump.stackPointer, 0u);
    EXPECT_TRUE(sections.count("REGS"));
    ASSERT_TRUE(sections.count("STAK"));
    EXPECT_GT(sections.at("STAK").size(), 8u);
    uint64_t start = 0;
    // The STAK payload begins with the 8-byte address it was copied from, which must equal the
    // recorded stack pointer. More than 8 bytes means some stack memory follows it.
    std::memcpy(&start, sections.at("STAK").data(), 8);
    EXPECT_EQ(start, dump.stackPointer);
    ASSERT_TRUE(sections.count("MAPS"));
    EXPECT_NE(sections.at("MAPS").find("[stack]"), std::string::npos);

    // A second dump is a second file.
    ASSERT_TRUE(handler.WriteDumpNow());
    // A second request never overwrites the first; each dump gets its own file.
    EXPECT_EQ(FilesWithExtension(folder, ".dmp").size(), 2u);
}

TEST(CrashDump, RefusesALinkedFolderOrOneOfAnotherUser) {
    TemporaryFolder temp;
    const std::string real = temp / "real";
    fs::create_directory(real);
    fs::create_directory_symlink(real, temp / "link");
    // The dump folder's path is a symlink to a real folder. The write must fail and leave nothing
    // in the link's target.
    CrashHandler& handler = CrashHandler::Install(temp / "link", nullptr);
    EXPECT_FALSE(handler.WriteDumpNow());
    EXPECT_TRUE(FilesWithExtension(real, ".dmp").empty());

    const std::string plainFile = temp / "file";
    std::ofstream(plainFile) << "x";
    // A regular file at the folder's path is refused as well.
    handler.SetDumpFolder(plainFile);
    EXPECT_FALSE(handler.WriteDumpNow());

    // Only root can chown to another owner, so the foreign-owner check runs only as root.
    if (geteuid() == 0) {
        const std::string foreign = temp / "foreign";
        fs::create_directory(foreign);
        ASSERT_EQ(chown(foreign.c_str(), 4242, 4242), 0);
        handler.SetDumpFolder(foreign);
        EXPECT_FALSE(handler.WriteDumpNow());
        EXPECT_TRUE(FilesWithExtension(foreign, ".dmp").empty());
    }
}

// Early start-up dumps go to a folder of the user's own under the shared temporary folder, which
// belongs to someone else (root for an ordinary user; another user here when the test is root).
TEST(CrashDump, EarlyDumpsGoToAPrivateFolderUnderTheSharedTemporaryFolder) {
    TemporaryFolder temp;
    // An ordinary user gets /tmp as the shared folder. Root instead makes one owned by uid 4242,
    // so the folder still belongs to someone else.
    const std::string shared = geteuid() == 0 ? temp / "shared" : std::string("/tmp");
    if (geteuid() == 0) {
        fs::create_directory(shared);
        ASSERT_EQ(chown(shared.c_str(), 4242, 4242), 0);
        // 01777 is the sticky bit plus full access for everyone, the usual mode of a shared
        // temporary folder.
        ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    }
    Testing::ScopedEnv tmpdir("TMPDIR", shared.c_str());
    // With TMPDIR pointing at the shared folder, the looked-up temporary folder is that shared
    // folder itself, and writing there must fail.
    CrashHandler& handler = CrashHandler::Install(GetTemporaryFolder(), nullptr);
    EXPECT_FALSE(handler.WriteDumpNow()) << "the shared folder itself is refused";

    // The expected name is the shared folder plus "/zyl-" and the effective uid; for uid 1000
    // under /tmp this is "/tmp/zyl-1000".
    const std::string own = shared + "/zyl-" + std::to_string(geteuid());
    struct Case {
        const char* name;
        std::function<void()> leave; // what stands at the folder's name beforehand
        bool named;                  // the named folder is the one used
    };
    // When named is false, GetPrivateTemporaryFolder must pick some other folder. That folder
    // still starts with the "zyl-" prefix and passes the same owner and mode checks.
    const Case cases[] = {
        {"nothing yet", [] {}, true},
        {"the folder of an earlier run",
         [&] {
             fs::create_directory(own);
             fs::permissions(own, fs::perms::owner_all);
         },
         true},
        {"a link to another folder", [&] { fs::create_directory_symlink(temp.Path(), own); }, false},
        {"a file", [&] { std::ofstream(own) << "x"; }, false},
        {"a folder others may enter",
         [&] {
             fs::create_directory(own);
             fs::permissions(own, fs::perms::all);
         },
         false},
        {"a folder of another user",
         [&] {
             fs::create_directory(own);
             fs::permissions(own, fs::perms::owner_all);
             ASSERT_EQ(chown(own.c_str(), 4243, 4243), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root the chown in that case would fail, so it is skipped.
        if (geteuid() != 0 && std::string(c.name) == "a folder of another user") continue;
        std::error_code ignored;
        // Each case starts from an empty name. remove_all removes a symlink itself rather than its
        // target, and the error_code keeps a missing path from throwing.
        fs::remove_all(own, ignored);
        c.leave();
        const std::string folder = GetPrivateTemporaryFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder == own, c.named) << folder;
        EXPECT_EQ(folder.rfind(shared + "/zyl-", 0), 0u) << folder;
        struct stat info {};
        // lstat, not stat, so a symlink handed back would fail the S_ISDIR check instead of being
        // followed.
        ASSERT_EQ(lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, geteuid());
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        handler.SetDumpFolder(folder);
        EXPECT_TRUE(handler.WriteDumpNow());
        EXPECT_EQ(FilesWithExtension(folder, ".dmp").size(), 1u);
        // Each fallback folder is removed after its case, so only the named path is left for the
        // final cleanup.
        if (folder != own) fs::remove_all(folder, ignored);
    }
    // The link case pointed at temp, so a dump found there would mean the link was followed.
    EXPECT_TRUE(FilesWithExtension(temp.Path(), ".dmp").empty()) << "a link was never followed";
    std::error_code ignored;
    fs::remove_all(own, ignored);
}

TEST(CrashDump, TheCallbackHearsOfEveryDump) {
    TemporaryFolder temp;
    // Static, so the captureless callback lambda can reach it.
    static std::vector<std::string> heard;
    heard.clear();
    CrashHandler& handler =
        CrashHandler::Install(temp.Path(), [](const char* folder, const char* id, bool ok) {
            heard.push_back(std::string(folder) + "|" + id + "|" + (ok ? "ok" : "failed"));
            return ok;
        });
    std::string id;
    ASSERT_TRUE(handler.WriteDumpNow(&id));
    // A folder whose parent is missing makes the write fail, and the callback still hears of it
    // with ok false.
    handler.SetDumpFolder(temp / "missing/deeper");
    EXPECT_FALSE(handler.WriteDumpNow());
    // Reinstalling with no callback stops later dumps in this process from reaching the static
    // vector.
    CrashHandler::Install(temp.Path(), nullptr);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], temp.Path() + "|" + id + "|ok");
    // The failed dump's id is never returned, so only the trailing status is compared.
    EXPECT_EQ(heard[1].substr(heard[1].size() - 7), "|failed");
}

// Runs `crash` in a child that has the handler installed; returns the wait status.
template <typename Crash> int CrashInChild(const std::string& folder, Crash crash) {
    // The child installs the handler and crashes. If the crash does not end it, _exit(0) gives a
    // normal exit that fails WIFSIGNALED, and it also skips the child's exit handlers.
    const pid_t child = fork();
    if (child == 0) {
        CrashHandler::Install(folder, nullptr);
        crash();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// A page that faults on every access; the children inherit it at the same address.
volatile int* const ForbiddenPage =
    static_cast<volatile int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));

TEST(CrashDump, ACrashLeavesOneDumpAndStillEndsBySignal) {
    ASSERT_NE(ForbiddenPage, MAP_FAILED);
    struct Case {
        const char* name;
        int signal;
        void (*crash)();
    } cases[] = {
        {"segv", SIGSEGV, [] { *ForbiddenPage = 1; }},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"fpe", SIGFPE, [] { std::raise(SIGFPE); }},
    };
    for (const Case& c : cases) {
        TemporaryFolder temp;
        // A fresh folder per case, so exactly one dump is expected in it.
        const int status = CrashInChild(temp.Path(), c.crash);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
        // After writing the dump, the child must still die by the very signal that crashed it.
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.name;
        const auto dumps = FilesWithExtension(temp.Path(), ".dmp");
        ASSERT_EQ(dumps.size(), 1u) << c.name;
        const DumpInfo info = InfoOf(ParseDump(ReadFile(dumps[0])));
        EXPECT_EQ(info.signal, static_cast<uint32_t>(c.signal)) << c.name;
        EXPECT_EQ(info.requested, 0u);
        EXPECT_NE(info.instructionPointer, 0u);
        if (c.signal == SIGSEGV) {
            // The write targets the page's first int, so the recorded fault address is the page's
            // start.
            EXPECT_EQ(info.faultAddress, reinterpret_cast<uint64_t>(ForbiddenPage));
        }
    }
}

TEST(FatalReport, AnsweredNoLogsExitDumpsAndEndsWithCodeThree) {
    TemporaryFolder temp;
    const std::string dumps = temp / "dumps";
    // The death-test child has CI set and no scripted answers, so the fatal box gets the headless
    // default answer. The child must then exit with code 3 and print the matched text to stderr.
    EXPECT_EXIT(
        {
            setenv("CI", "true", 1);
            unsetenv("ZYL_MESSAGEBOX_ANSWERS");
            CrashHandler::Install(dumps, nullptr);
            OpenLogFileIn(temp.Path());
            LogError("Can't map %s file!", "socials");
        },
        testing::ExitedWithCode(3), "ZYL Error: Error: Can't map socials file!\n\nCheck output window");
    // These checks run in the parent after the child has exited. Unlike CloseLog, which renames
    // zyl.log to zyl.log.old, this exit leaves zyl.log in place.
    EXPECT_EQ(FilesWithExtension(dumps, ".dmp").size(), 1u);
    const std::string log = ReadFile(temp / "zyl.log");
    EXPECT_NE(log.find("Error: Can't map socials file!\n"), std::string::npos);
    EXPECT_NE(log.find("Info: [Exit]\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp / "zyl.log.old"));
}

} // namespace
} // namespace ZYL
