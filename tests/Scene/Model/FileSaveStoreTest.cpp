// Save files on disk: whole-file round trips, replacement through a hidden temporary file, and
// failed writes that keep the old file.
#include "Engine/Scene/Model/FileSaveStore.h"
#include "Engine/Scene/Model/Serializer.h"

#include "fixtures/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace ZYL {
namespace {

// Tests work under the base fixture's root folder and check its warnings list; each test gets its
// own FileSaveStore.
class FileSaveStoreTest : public Testing::FileTestBase {
protected:
    // Names in the test folder, hidden ones included.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no fixed order, so the names are sorted before tests
        // compare them with a fixed vector.
        std::sort(names.begin(), names.end());
        return names;
    }

    FileSaveStore store;
};

TEST_F(FileSaveStoreTest, WrittenBytesReadBackExactly) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases cover an empty write, a body with an embedded NUL, CR/LF and a high byte (the
    // length constructor keeps the NUL, which a C string would cut), and a 300000-byte body.
    const Case cases[] = {
        {"text", "<?xml version=\"1.0\" ?><scene name=\"A\"></>"},
        {"empty", ""},
        {"binary", std::string("a\0b\r\n\xff", 6)},
        {"large", std::string(300000, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, with the case name as prefix (for example "emptysave.xml"),
        // so cases cannot see each other's files.
        const std::string path = Path(std::string(c.name) + "save.xml");
        ASSERT_TRUE(store.WriteWholeFile(path, c.bytes));
        EXPECT_EQ(Contents(path), c.bytes);
        // The output starts as other text, so the check shows ReadWholeFile replaces it; this
        // matters most for the empty case.
        std::string read = "stale";
        ASSERT_TRUE(store.ReadWholeFile(path, read));
        EXPECT_EQ(read, c.bytes);
    }
    // None of the successful writes or reads may warn.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(FileSaveStoreTest, WriteReplacesTheOldFileAndLeavesNoTemporary) {
    // The old contents are longer than the new, so a write into the file that did not truncate it
    // would leave trailing bytes behind.
    const std::string path = MakeFile("scene-A-save.xml", "old contents that are longer than the new");
    ASSERT_TRUE(store.WriteWholeFile(path, "new"));
    EXPECT_EQ(Contents(path), "new");
    // Only the target is left in the folder: the temporary used for the replacement is gone.
    EXPECT_EQ(Entries(), std::vector<std::string>{"scene-A-save.xml"});
}

TEST_F(FileSaveStoreTest, TemporaryIsHiddenBesideTheTarget) {
    // The temporary keeps the target's folder, puts a dot before the file name and ".tmp" after
    // it; a path with no folder gives a bare name.
    EXPECT_EQ(FileSaveStore::TemporaryPathFor("/save/1/profile.xml"), "/save/1/.profile.xml.tmp");
    EXPECT_EQ(FileSaveStore::TemporaryPathFor("global.xml"), ".global.xml.tmp");
}

TEST_F(FileSaveStoreTest, MissingFileDoesNotRead) {
    std::string text = "kept";
    // A missing file, an empty path and a folder all fail, and after each failure the output
    // string still holds its earlier value.
    EXPECT_FALSE(store.ReadWholeFile(Path("nothing.xml"), text));
    EXPECT_FALSE(store.ReadWholeFile("", text));
    std::filesystem::create_directory(Path("folder"));
    EXPECT_FALSE(store.ReadWholeFile(Path("folder"), text));
    EXPECT_EQ(text, "kept");
}

TEST_F(FileSaveStoreTest, FailedWritesKeepTheOldFileAndWarn) {
    // Each case leaves a file in the way of one step of the write.
    struct Case {
        const char* name;
        std::function<std::string()> prepare; // returns the path to write
        std::string kept;                     // path whose old bytes must survive, if any
    };
    const Case cases[] = {
        {"temporary cannot be created",
         [&] {
             // A folder at the temporary's path stops the temporary from being created, so a.xml
             // must keep "old a".
             MakeFile("a.xml", "old a");
             std::filesystem::create_directory(Path(".a.xml.tmp"));
             return Path("a.xml");
         },
         "a.xml"},
        {"target is a folder",
         [&] {
             // The target is itself a folder; the file inside it must keep its bytes.
             std::filesystem::create_directory(Path("b.xml"));
             MakeFile("b.xml/inside", "old b");
             return Path("b.xml");
         },
         "b.xml/inside"},
        {"folder is a file",
         [&] {
             // A regular file sits where the parent folder should be, so nothing can be created
             // below it.
             MakeFile("c", "old c");
             return Path("c/save.xml");
         },
         "c"},
        {"folder path", [&] { return root + "/"; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the last warning checked belongs to this case.
        warnings.clear();
        const std::string path = c.prepare();
        std::string before;
        // The old bytes are read before the write, for comparison afterwards; the folder-path case
        // has no file to keep.
        if (!c.kept.empty()) before = Contents(Path(c.kept));
        EXPECT_FALSE(store.WriteWholeFile(path, "new bytes"));
        if (!c.kept.empty()) {
            EXPECT_EQ(Contents(Path(c.kept)), before);
        }
        ASSERT_FALSE(warnings.empty());
        // The warning names the path exactly as it was passed, trailing slash included in the last
        // case.
        EXPECT_EQ(warnings.back(), "Could not write file `" + path + "`");
    }
    // Only what the cases made is there: no temporary file was left behind.
    EXPECT_EQ(Entries(), (std::vector<std::string>{".a.xml.tmp", "a.xml", "b.xml", "c"}));
    // The folder planted at a.xml's temporary path is still empty, so the failed write put nothing
    // inside it.
    EXPECT_TRUE(std::filesystem::is_empty(Path(".a.xml.tmp")));
}

// In a folder the writer may not change, the old file stays. Root may write anywhere, so the
// write runs in a child process that gives up root first.
TEST_F(FileSaveStoreTest, ReadOnlyFolderKeepsTheOldFile) {
    const std::string folder = Path("locked");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/profile.xml";
    std::ofstream(path) << "old profile";
    // Others get execute on the test root, so a child that has switched to another user can still
    // reach the locked folder.
    std::filesystem::permissions(root,
                                 std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    // No one may write to the folder, so no file can be created in it or renamed into it.
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                    std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // Others can read the file, so the child can still read it after switching user; for the owner
    // the file stays writable.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::others_read);
    // The block runs in a child process; exit code 0 means the read worked and the write failed, 1
    // a write that succeeded, 3 a failed user switch and 4 an unreadable file.
    EXPECT_EXIT(
        {
            if (geteuid() == 0) {
                // The child switches to the "nobody" account, or to id 65534 when that account is
                // not found. The group is set before the user, since a process that has given up
                // root can no longer change its group.
                const passwd* nobody = getpwnam("nobody");
                const uid_t uid = nobody ? nobody->pw_uid : 65534;
                const gid_t gid = nobody ? nobody->pw_gid : 65534;
                if (setgid(gid) != 0 || setuid(uid) != 0) _exit(3);
            }
            FileSaveStore child;
            std::string text;
            const bool readable = child.ReadWholeFile(path, text) && text == "old profile";
            _exit(!readable ? 4 : child.WriteWholeFile(path, "new profile") ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Contents(path), "old profile");
    // Owner write access goes back to the folder; the checks that follow show no temporary was
    // left in the root or in the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(Entries(), std::vector<std::string>{"locked"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// The serializer writes and reads its files through the registered store.
TEST_F(FileSaveStoreTest, SerializerGoesThroughTheStore) {
    // The registered store is saved here and put back at the end, so later tests keep the store
    // they had.
    ISaveFileStore* previous = GetSaveFileStore();
    SetSaveFileStore(&store);
    const std::string path = Path("scene-A-save.xml");
    {
        Serializer writer;
        writer.BeginWrite(path);
        writer.WriteDeclaration();
        writer.OpenElement("scene");
        writer.WriteInt("Paused", 2);
        writer.CloseElement();
        writer.Close();
    }
    // The expected bytes show the serializer's compact form: every end tag is written as "</>".
    EXPECT_EQ(Contents(path), "<?xml version=\"1.0\" ?><scene><Paused>2</></>");
    Serializer reader;
    ASSERT_TRUE(reader.BeginRead(path, SaveTrust::PlayerFile));
    int32_t paused = 0;
    EXPECT_TRUE(reader.ReadInt("Paused", paused));
    EXPECT_EQ(paused, 2);
    reader.Close();
    SetSaveFileStore(previous);
}

} // namespace
} // namespace ZYL
