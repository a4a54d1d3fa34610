// File-system functions: existence and size, listing, folder creation and recursive deletion,
// save-file deletion, copying, path joining, the pictures folder, and line-wise files.
#include "Engine/Foundation/Core/FileSystem.h"
#include "Platform/System/Directory.h"
#include "fixtures/FileTestSupport.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace ZYL {
namespace {

namespace fs = std::filesystem;

// Tests here use root as the test's folder, Path for names under it, MakeFile and Contents to
// write and read files, and warnings and Warned to check captured warnings, all from FileTestBase.
class FileSystemTest : public Testing::FileTestBase {};

TEST_F(FileSystemTest, ExistenceAndSize) {
    const std::string file = MakeFile("f.bin", std::string(12345, 'x'));
    // A link whose target does not exist: FileExists follows links, so this one counts as missing
    // even though the link itself is on disk.
    fs::create_symlink(Path("nowhere"), Path("dangling"));
    EXPECT_TRUE(FS::FileExists(file));
    // A folder counts as existing, not just a regular file.
    EXPECT_TRUE(FS::FileExists(root));
    EXPECT_FALSE(FS::FileExists(Path("missing")));
    EXPECT_FALSE(FS::FileExists(Path("dangling")));
    EXPECT_FALSE(FS::FileExists(""));

    // 12345 bytes were written, so the size comes from the file itself and not from a default.
    EXPECT_EQ(FS::QueryFileSize(file), 12345u);
    // A missing file reports size 0, and its reason is left in SDL's error string, which the next
    // line checks word for word.
    EXPECT_EQ(FS::QueryFileSize(Path("missing")), 0u);
    EXPECT_EQ(std::string(SDL_GetError()), "Could not get attributes for file " + Path("missing"));
}

TEST_F(FileSystemTest, ListDirectorySkipsDotNamesAndMarksFolders) {
    MakeFile("a.txt", "a");
    MakeFile(".hidden", "h");
    fs::create_directory(Path("sub"));
    fs::create_directory_symlink(Path("sub"), Path("link"));
    // The vector starts with one entry so the test can show that ListDirectory appends rather than
    // clearing.
    std::vector<FS::DirEntry> entries{{"kept", 0}};
    ASSERT_TRUE(FS::ListDirectory(root, entries));
    // Directory order is not fixed, so the listed entries are sorted by name. The first entry is
    // left out of the sort so that the preset one stays at index 0.
    std::sort(entries.begin() + 1, entries.end(), [](auto& x, auto& y) { return x.name < y.name; });
    // Four is the preset entry plus a.txt, link and sub; .hidden is absent because names starting
    // with a dot are skipped.
    ASSERT_EQ(entries.size(), 4u) << "appends to what the vector held";
    EXPECT_EQ(entries[0].name, "kept");
    EXPECT_EQ(entries[1].name, "a.txt");
    EXPECT_EQ(entries[1].attributes & FS::FileAttributeDirectory, 0u);
    EXPECT_EQ(entries[2].name, "link");
    // A link to a folder carries both the folder bit and the reparse-point bit, so callers can
    // tell it apart from a real folder.
    EXPECT_EQ(entries[2].attributes, FS::FileAttributeDirectory | FS::FileAttributeReparsePoint);
    EXPECT_EQ(entries[3].name, "sub");
    // A real folder carries only the folder bit.
    EXPECT_EQ(entries[3].attributes, FS::FileAttributeDirectory);

    // Each failure returns false: a missing folder, the empty name, and a path naming a plain
    // file.
    EXPECT_FALSE(FS::ListDirectory(Path("missing"), entries));
    EXPECT_FALSE(FS::ListDirectory("", entries)) << "an empty name is not the working folder";
    EXPECT_FALSE(FS::ListDirectory(Path("a.txt"), entries));
}

TEST_F(FileSystemTest, MakeDirectoryCreatesOneFolder) {
    // MakeDirectory creates a single level here; the parent, root, already exists.
    EXPECT_TRUE(FS::MakeDirectory(Path("new")));
    EXPECT_TRUE(fs::is_directory(Path("new")));
    // The trailing separator names the same existing folder, and that is taken as success without
    // any warning.
    EXPECT_TRUE(FS::MakeDirectory(Path("new/")));
    EXPECT_TRUE(warnings.empty()) << "an existing folder is no error";

    // The parent is missing and is not created, so this fails, and the warning carries the
    // system's error number.
    EXPECT_FALSE(FS::MakeDirectory(Path("missing/child")));
    EXPECT_TRUE(Warned("Cannot create directory `" + Path("missing/child") + "`: Error 2"));
    MakeFile("plain", "");
    // A plain file already holds the name, so this fails too, with a different error number in the
    // warning.
    EXPECT_FALSE(FS::MakeDirectory(Path("plain")));
    EXPECT_TRUE(Warned("Cannot create directory `" + Path("plain") + "`: Error 17"));
}

TEST_F(FileSystemTest, DeleteDirectoryRemovesATree) {
    // Three levels with a file at each, so the deletion has to work down to the bottom before the
    // folders above it can go.
    fs::create_directories(Path("tree/a/b"));
    MakeFile("tree/top.txt", "1");
    MakeFile("tree/a/mid.txt", "2");
    MakeFile("tree/a/b/low.txt", "3");
    EXPECT_TRUE(FS::DeleteDirectory(Path("tree")));
    EXPECT_FALSE(fs::exists(Path("tree")));
    // Once the folder is gone, deleting it again returns false.
    EXPECT_FALSE(FS::DeleteDirectory(Path("tree"))) << "missing folder";
}

TEST_F(FileSystemTest, DeleteDirectoryRemovesLinksButNotWhatTheyLeadTo) {
    fs::create_directories(Path("outside/deep"));
    const std::string precious = MakeFile("outside/deep/precious.txt", "keep");
    MakeFile("outside.txt", "keep too");
    fs::create_directory(Path("tree"));
    // These links inside the tree point out of it. Removal must delete the links themselves and
    // never descend into or delete their targets.
    fs::create_directory_symlink(Path("outside"), Path("tree/folder-link"));
    fs::create_symlink(Path("outside.txt"), Path("tree/file-link"));
    fs::create_directory_symlink(Path("outside"), Path("top-link"));

    EXPECT_TRUE(FS::DeleteDirectory(Path("tree")));
    EXPECT_FALSE(fs::exists(Path("tree")));
    // Even named with a trailing separator, the top-level link is removed as a link, while
    // outside/ and its files stay.
    EXPECT_TRUE(FS::DeleteDirectory(Path("top-link/")));
    EXPECT_FALSE(fs::is_symlink(Path("top-link")));
    // Both targets keep their bytes, showing that nothing was followed.
    EXPECT_EQ(Contents(precious), "keep");
    EXPECT_EQ(Contents(Path("outside.txt")), "keep too");
}

TEST_F(FileSystemTest, DeleteDirectoryKeepsAFolderHoldingADotName) {
    fs::create_directory(Path("tree"));
    // The listing skips dot names, so this file is never removed; the folder stays non-empty and
    // its own removal fails.
    MakeFile("tree/.hidden", "h");
    MakeFile("tree/shown", "s");
    EXPECT_FALSE(FS::DeleteDirectory(Path("tree")));
    EXPECT_TRUE(fs::exists(Path("tree/.hidden")));
    // The visible file is still deleted: the failure stops only the folder's own removal, not the
    // work done before it.
    EXPECT_FALSE(fs::exists(Path("tree/shown")));
    // The warning names the folder in braces, followed by the system's error number.
    EXPECT_TRUE(Warned("Could not delete directory {" + Path("tree") + "} (Error 39)"));
}

TEST_F(FileSystemTest, DeleteSaveFilesDeletesOnlyMatchingFiles) {
    // Matching is on the ending "save.xml", ignoring case. 1save.xml, scene_save.xml, save.xml and
    // OLD_SAVE.XML match; save.txt, saves.xml and x.xml do not.
    for (const char* name :
         {"1save.xml", "scene_save.xml", "save.xml", "OLD_SAVE.XML", "save.txt", "saves.xml", "x.xml"})
        MakeFile(name, "");
    // A folder whose name matches must not be touched; only files count.
    fs::create_directory(Path("foldersave.xml"));
    // The return value is the number of files deleted, here the four matching ones.
    EXPECT_EQ(FS::DeleteSaveFiles(root + "/"), 4);
    for (const char* gone : {"1save.xml", "scene_save.xml", "save.xml", "OLD_SAVE.XML"})
        EXPECT_FALSE(fs::exists(Path(gone))) << gone;
    for (const char* kept : {"save.txt", "saves.xml", "x.xml", "foldersave.xml"})
        EXPECT_TRUE(fs::exists(Path(kept))) << kept;
    MakeFile("2save.xml", "");
    // Given without its trailing separator, the folder still yields 2save.xml, made just before.
    EXPECT_EQ(FS::DeleteSaveFiles(root), 1) << "a folder without its separator";
    // A missing folder deletes nothing and gives 0 rather than an error.
    EXPECT_EQ(FS::DeleteSaveFiles(Path("missing/")), 0);
}

TEST_F(FileSystemTest, CopyFileToCopiesAndWarnsByCause) {
    // 200000 bytes plus a distinct tail, so a copy that stops early or loses the end shows up in
    // the comparison.
    const std::string source = MakeFile("source", std::string(200000, 'q') + "end");
    EXPECT_TRUE(FS::CopyFileTo(source, Path("copy"), false));
    EXPECT_EQ(Contents(Path("copy")), Contents(source));

    MakeFile("existing", "old");
    // Without overwrite, an existing destination is refused and left as it was.
    EXPECT_FALSE(FS::CopyFileTo(source, Path("existing"), false));
    EXPECT_EQ(Contents(Path("existing")), "old");
    EXPECT_TRUE(
        Warned("Could not copy file {" + source + "} to {" + Path("existing") + "}: windows error 80"));
    // With overwrite, the same destination is replaced by the source's bytes.
    EXPECT_TRUE(FS::CopyFileTo(source, Path("existing"), true));
    EXPECT_EQ(Contents(Path("existing")), Contents(source));

    // A missing source and a missing destination folder each end their warning in a cause text of
    // their own.
    EXPECT_FALSE(FS::CopyFileTo(Path("missing"), Path("x"), true));
    EXPECT_TRUE(Warned("Could not copy file {" + Path("missing") + "} to {" + Path("x") +
                       "}: source file not found"));
    EXPECT_FALSE(FS::CopyFileTo(source, Path("nofolder/x"), true));
    EXPECT_TRUE(
        Warned("Could not copy file {" + source + "} to {" + Path("nofolder/x") + "}: path not found"));
    // The failed copy from a missing source left no file named x behind.
    EXPECT_FALSE(fs::exists(Path("x")));
}

TEST_F(FileSystemTest, CopyFileToNeverTruncatesItsOwnSource) {
    const std::string source = MakeFile("source", "precious");
    // The alias is a link to the source, so the destination is the same file under another name; a
    // copy that opened it with truncation would empty the source before reading it.
    fs::create_symlink(source, Path("alias"));
    EXPECT_FALSE(FS::CopyFileTo(source, Path("alias"), true));
    // Copying a file onto itself is refused for the same reason.
    EXPECT_FALSE(FS::CopyFileTo(source, source, true));
    EXPECT_EQ(Contents(source), "precious");
}

// The number in a copy warning is always a Windows-style code, never the system's own error number.
TEST_F(FileSystemTest, CopyFailuresNameWindowsStyleCodes) {
    const std::string source = MakeFile("source", "s");
    MakeFile("existing", "old");
    fs::create_directory(Path("folder"));
    // A named pipe is neither a file nor a folder, so the copy has to judge it by its type.
    // Opening a pipe for reading waits for a writer, which would hang this test.
    mkfifo(Path("pipe").c_str(), 0600);
    // Each case holds the copy's arguments and the text expected at the end of its warning; the
    // trailing comments give the cause of each.
    const struct {
        std::string from, to;
        bool overwrite;
        std::string ending;
    } cases[] = {
        {source, Path("existing"), false, "windows error 80"}, // the file exists
        {source, source, true, "windows error 32"},            // onto itself: in use
        {Path("folder"), Path("x"), true, "access denied"},    // a folder is not copied
        {Path("pipe"), Path("x"), true, "windows error 87"},   // nor anything but a file
    };
    for (const auto& c : cases) {
        // Names the failing case in any failure message from the loop body.
        SCOPED_TRACE(c.from + " -> " + c.to);
        EXPECT_FALSE(FS::CopyFileTo(c.from, c.to, c.overwrite));
        EXPECT_TRUE(Warned("Could not copy file {" + c.from + "} to {" + c.to + "}: " + c.ending));
    }
}

// Writes warnings to stderr, where a death test's child can show them.
class StderrWarnings : public LogSink {
public:
    // Only warnings are printed; every other level is dropped.
    void Write(LogLevel level, const char* text) override {
        if (level == LogLevel::Warn) std::fprintf(stderr, "%s\n", text);
    }
};

TEST_F(FileSystemTest, CopyFileToReportsAccessDenied) {
    const std::string source = MakeFile("source", "s");
    fs::create_directory(Path("locked"));
    // Others get read and search rights on root so that the unprivileged user in the child can
    // reach locked/.
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // No one has write rights on locked/, so creating locked/x fails for any user but the
    // superuser.
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    // The child exits with 0 only if the copy fails; 1 means it succeeded, and 2 that it could not
    // drop its rights. _exit skips the child's normal shutdown, and the new sink replaces the ones
    // already in place so that the warning reaches stderr for the pattern to match.
    const std::string destination = Path("locked/x");
    // Permissions do not bind the superuser, so the child gives up its rights first.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
            RemoveLogSinks();
            AddLogSink(std::make_unique<StderrWarnings>());
            _exit(FS::CopyFileTo(source, destination, true) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "Could not copy file .*source.* to .*locked/x.*: access denied");
}

TEST(CombinePath, JoinsWithOneSeparator) {
    // Each case gives two parts and the expected join. An empty part yields the other one
    // unchanged, an absolute second part replaces the first, and a separator already at the end of
    // the first is not doubled, as "/" + "x" gives "/x".
    const struct {
        const char* first;
        const char* second;
        const char* joined;
    } cases[] = {
        {"data", "scripts.dat", "data/scripts.dat"},
        {"data/", "scripts.dat", "data/scripts.dat"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"a", "/abs/b", "/abs/b"},
        {"/", "x", "/x"},
        {"a/b", "c/d", "a/b/c/d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FS::CombinePath(c.first, c.second), c.joined) << c.first << " + " << c.second;
}

// Names read from the player's files: only those that stay inside their folder are accepted.
TEST(WhyNameLeavesFolder, RefusesNamesThatLeaveTheirFolder) {
    using namespace std::string_literals;
    // The reasons are compared as text with EXPECT_STREQ, so the strings the function returns must
    // match these exactly.
    const char* const absolute = "is absolute";
    const char* const backslash = "holds a backslash";
    const char* const nul = "holds a NUL byte";
    const char* const out = "leads out of its folder";
    // A null why means the name stays inside. Names are std::string, so the cases built with the s
    // suffix keep their embedded NUL; a plain literal would end at it. Dots are tracked as depth:
    // a/.. ends at the folder itself and is accepted, while x/..//.. climbs one level above it.
    // "..." and "..x" are ordinary names.
    const struct {
        std::string name;
        const char* why; // null: stays inside
    } cases[] = {
        {"Hall", nullptr},
        {"images/sign.png", nullptr},
        {"", nullptr},
        {"a/../b", nullptr},
        {"a/b/../../c", nullptr},
        {"a/..", nullptr},
        {"./x", nullptr},
        {"a/./b/.", nullptr},
        {"a//b", nullptr},
        {"...", nullptr},
        {"..x/y..", nullptr},
        {"/etc/passwd", absolute},
        {"/", absolute},
        {"//x", absolute},
        {"..", out},
        {"../x", out},
        {"a/../../x", out},
        {"a/../..", out},
        {"./../x", out},
        {"././..", out},
        {"a/./../../x", out},
        {"a/b/../../../x", out},
        {"x/..//..", out},
        {"..\\x", backslash},
        {"a\\b", backslash},
        {"a\0/../../x"s, nul},
        {"Hall\0"s, nul},
    };
    // A name with two faults expects one reason: a\0/../../x gives the NUL reason and ..\x the
    // backslash reason, not the leaving-the-folder one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* why = FS::WhyNameLeavesFolder(c.name);
        // A refused name must give exactly its expected reason. An accepted one must give null,
        // and any stray reason is printed with the failure.
        if (c.why)
            EXPECT_STREQ(why, c.why);
        else
            EXPECT_EQ(why, nullptr) << why;
    }
}

TEST_F(FileSystemTest, CombinePathRefusesAPathTooLongForTheSystem) {
    // The join of a 5000-character name is refused: an empty string comes back, and the warning
    // shows both parts joined by " / ".
    const std::string longName(5000, 'n');
    EXPECT_EQ(FS::CombinePath("base", longName), "");
    EXPECT_TRUE(Warned("Could not concatenate path {base / " + longName + "}"));
}

// Points HOME and XDG_CONFIG_HOME into the test's folder for the pictures-folder lookups.
class PicturesFolderTest : public Testing::FileTestBase {
protected:
    // The ScopedEnv members are built before SetUp runs, so HOME already points at home/ and
    // XDG_CONFIG_HOME has been given null when .config is made.
    void SetUp() override {
        FileTestBase::SetUp();
        fs::create_directories(Path("home/.config"));
    }
    // Makes the folder first, then writes the text to user-dirs.dirs inside it.
    void WriteUserDirs(const std::string& folder, const std::string& text) {
        fs::create_directories(folder);
        std::ofstream(folder + "/user-dirs.dirs") << text;
    }
    Testing::ScopedEnv home{"HOME", Path("home").c_str()};
    Testing::ScopedEnv config{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(PicturesFolderTest, ComesFromTheUserDirsSettings) {
    // With no user-dirs.dirs, the answer is $HOME/Pictures.
    EXPECT_EQ(FS::GetMyPicturesFolder(), Path("home") + "/Pictures") << "no settings";
    // $HOME in the value is expanded, and the comment line and the desktop entry are passed over.
    WriteUserDirs(Path("home/.config"),
                  "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(FS::GetMyPicturesFolder(), Path("home") + "/Bilder");
    // Once XDG_CONFIG_HOME is set, its folder is read instead of $HOME/.config, and the trailing
    // separator is trimmed from the result.
    WriteUserDirs(Path("xdg"), "XDG_PICTURES_DIR=\"/srv/pics/\"\n");
    setenv("XDG_CONFIG_HOME", Path("xdg").c_str(), 1);
    EXPECT_EQ(FS::GetMyPicturesFolder(), "/srv/pics");
    // An unquoted relative value is not used, and the answer falls back to $HOME/Pictures.
    WriteUserDirs(Path("xdg"), "XDG_PICTURES_DIR=relative\n");
    EXPECT_EQ(FS::GetMyPicturesFolder(), Path("home") + "/Pictures") << "unusable entry";
}

TEST_F(PicturesFolderTest, CopyFileToMyPicturesAnswersWhetherTheSourceExists) {
    WriteUserDirs(Path("home/.config"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    fs::create_directories(Path("home/Bilder"));
    MakeFile("shot.png", "pixels");
    // MyGame/ does not exist yet under the pictures folder, so the first copy has to create it.
    const std::string copy = Path("home/Bilder/MyGame/copy.png");
    // The source name is lower-cased before use; relative names keep the test folder's own
    // mixed-case name out of it.
    const fs::path previous = fs::current_path();
    // The working folder is process-wide, so the results are stored and checked only after it is
    // restored.
    fs::current_path(root);
    const bool first = FS::CopyFileToMyPictures("SHOT.PNG", "copy.png", "MyGame", false);
    const std::string firstCopy = Contents(copy);
    MakeFile("shot.png", "newer");
    // Without overwrite, the existing copy stays "pixels", yet the call still returns true: the
    // result tells whether the source exists, not whether a copy was made.
    const bool refused = FS::CopyFileToMyPictures("shot.png", "copy.png", "MyGame", false);
    const std::string refusedCopy = Contents(copy);
    // With overwrite, the newer bytes replace the copy; "Shot.png" still finds shot.png because
    // names are lower-cased.
    const bool replaced = FS::CopyFileToMyPictures("Shot.png", "copy.png", "MyGame", true);
    // A missing source returns false.
    const bool missing = FS::CopyFileToMyPictures("missing.png", "copy.png", "MyGame", true);
    fs::current_path(previous);

    EXPECT_TRUE(first);
    EXPECT_EQ(firstCopy, "pixels");
    EXPECT_TRUE(refused) << "the copy was refused, but the source exists";
    EXPECT_EQ(refusedCopy, "pixels");
    EXPECT_TRUE(replaced);
    EXPECT_EQ(Contents(copy), "newer");
    EXPECT_FALSE(missing);
}

TEST_F(FileSystemTest, ReadFileToBufferGivesTheWholeFile) {
    size_t size = 0;
    FileBuffer buffer = FS::ReadFileToBuffer(MakeFile("f", "contents"), &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 8u);
    // EXPECT_STREQ works only because the buffer ends with a NUL after its 8 bytes.
    EXPECT_STREQ(buffer.get(), "contents");
    // The size argument can be left out.
    EXPECT_EQ(FS::ReadFileToBuffer(Path("missing")), nullptr);
    EXPECT_EQ(FS::ReadFileToBuffer(root), nullptr) << "a folder is not a file";
}

TEST_F(FileSystemTest, ReadLinesSplitsAtLineFeeds) {
    // Each case gives the file's text and the lines expected. Only line feeds split lines: a CR
    // stays on its line, a final LF adds no empty line, two LFs give two empty lines, a leading
    // byte order mark is kept, and long lines come back whole.
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a\r", "b"}},
        {"", {}},
        {"\n\n", {"", ""}},
        {"one", {"one"}},
        {"\xEF\xBB\xBFx\n", {"\xEF\xBB\xBFx"}},
        {std::string(1500, 'L') + "\n" + std::string(700, 'M'),
         {std::string(1500, 'L'), std::string(700, 'M')}},
    };
    for (const auto& c : cases) {
        // The vector starts non-empty and the expected lists leave out "previous", so a successful
        // read replaces the contents.
        std::vector<std::string> lines{"previous"};
        ASSERT_TRUE(FS::ReadLines(MakeFile("lines", c.text), lines));
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    std::vector<std::string> untouched{"kept"};
    // A failed read leaves the vector as it was.
    EXPECT_FALSE(FS::ReadLines(Path("missing"), untouched));
    EXPECT_EQ(untouched, std::vector<std::string>{"kept"});
}

TEST_F(FileSystemTest, WriteLinesReplacesTheFileWhole) {
    // The old content is longer, so a write that did not truncate would leave its tail behind.
    const std::string path = MakeFile("list.txt", "a much longer old content\nwith lines\n");
    ASSERT_TRUE(FS::WriteLines(path, {"Alice", "", "Bob"}));
    // Every line, the last one included, ends with a line feed, and an empty string gives an empty
    // line.
    EXPECT_EQ(Contents(path), "Alice\n\nBob\n");
    std::vector<std::string> back;
    ASSERT_TRUE(FS::ReadLines(path, back));
    // ReadLines gives back exactly the lines WriteLines was given.
    EXPECT_EQ(back, (std::vector<std::string>{"Alice", "", "Bob"}));
    // An empty list leaves an empty file rather than removing it.
    ASSERT_TRUE(FS::WriteLines(path, {}));
    EXPECT_EQ(Contents(path), "");
    std::vector<FS::DirEntry> entries;
    fs::directory_iterator listing(root);
    // Only list.txt remains in root, so the temporary file used for the write is gone.
    EXPECT_EQ(std::distance(listing, fs::directory_iterator()), 1) << "no temporary file left";
}

// What the disk had been told when each flush finished: the path flushed and the target's bytes.
std::vector<std::pair<std::string, std::string>>& SyncLog() {
    // Function-local, so it is built on first use.
    static std::vector<std::pair<std::string, std::string>> log;
    return log;
}
// The file whose bytes the observer records at each flush.
std::string syncTarget;

TEST_F(FileSystemTest, ReplacingAFileFlushesItThenRenamesThenFlushesTheFolder) {
    const std::string path = MakeFile("list.txt", "old\n");
    syncTarget = path;
    SyncLog().clear();
    // At each flush, the observer reads the target's bytes as they stand, which shows what a crash
    // at that moment would leave on disk.
    Platform::SetDiskSyncObserver([](const std::string& flushed) {
        std::ifstream in(syncTarget, std::ios::binary);
        SyncLog().emplace_back(flushed, std::string(std::istreambuf_iterator<char>(in), {}));
    });
    const bool written = FS::WriteLines(path, {"new"});
    // The observer is cleared before the assertion, so a failed write cannot leave it set for
    // later tests.
    Platform::SetDiskSyncObserver(nullptr);
    ASSERT_TRUE(written);
    // The temporary file reaches the disk while the old file still stands; the folder after the rename.
    EXPECT_EQ(SyncLog(), (std::vector<std::pair<std::string, std::string>>{{Path(".list.txt.tmp"), "old\n"},
                                                                             {root, "new\n"}}));
}

TEST_F(FileSystemTest, AStaleTemporaryFileOfAKilledRunIsReplaced) {
    const std::string outside = MakeFile("outside.txt", "keep");
    struct Case {
        const char* name;
        std::function<void(const std::string& temporary)> leave;
    };
    // Each case leaves a different leftover at the temporary path before the write. The write must
    // clear it, never write through a link, and never create a link's target.
    const Case cases[] = {
        {"a half-written file", [&](const std::string& t) { MakeFile(fs::path(t).filename().string(), "half"); }},
        {"a read-only file", [&](const std::string& t) {
             MakeFile(fs::path(t).filename().string(), "half");
             // Read-only, so opening it for writing in place fails.
             fs::permissions(t, fs::perms::owner_read);
         }},
        {"a link to another file", [&](const std::string& t) { fs::create_symlink(outside, t); }},
        {"a dangling link", [&](const std::string& t) { fs::create_symlink(Path("nowhere"), t); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh file, so the leftovers of one case do not meet the next.
        const std::string name = "file" + std::to_string(n++) + ".txt";
        const std::string path = MakeFile(name, "old\n");
        // TemporaryPathBeside gives the path the write will use, so the leftover lands exactly
        // where the write will find it.
        c.leave(FS::TemporaryPathBeside(path));
        EXPECT_TRUE(FS::WriteLines(path, {"new"}));
        EXPECT_EQ(Contents(path), "new\n");
        // symlink_status does not follow links, so a dangling link left at the path would still
        // count as existing here.
        EXPECT_FALSE(fs::exists(fs::symlink_status(FS::TemporaryPathBeside(path))));
    }
    // The linked file kept its bytes, and the dangling link's target was never created.
    EXPECT_EQ(Contents(outside), "keep");
    EXPECT_FALSE(fs::exists(Path("nowhere")));
}

TEST_F(FileSystemTest, WriteLinesThatCannotWriteKeepsTheOldFile) {
    const std::string path = MakeFile("list.txt", "old\n");
    // A folder at the temporary path blocks the write before the target is touched.
    fs::create_directory(Path(".list.txt.tmp")); // the temporary cannot be made
    EXPECT_FALSE(FS::WriteLines(path, {"new"}));
    EXPECT_EQ(Contents(path), "old\n");
    // The warning names the target, not the temporary path.
    EXPECT_TRUE(Warned("Could not open file `" + path + "`"));

    // A missing folder fails in the same way, with the same warning.
    EXPECT_FALSE(FS::WriteLines(Path("missing/list.txt"), {"x"}));
    EXPECT_TRUE(Warned("Could not open file `" + Path("missing/list.txt") + "`"));
}

} // namespace
} // namespace ZYL
