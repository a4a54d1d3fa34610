// The key/value file: records, transactions, persistence and telling our files from others.
#include "Engine/Foundation/Storage/KeyValueStore.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ZYL {
namespace {

namespace fs = std::filesystem;
using Fetch = KeyValueStore::FetchResult;
using Opened = KeyValueStore::OpenResult;

// Every test gets a fresh temporary folder, and the store file ".properties" does not exist until
// a test opens it.
class KeyValueStoreTest : public ::testing::Test {
public:
    // The preset "untouched" and the "<missing>" marker let a test tell a missing record apart
    // from an empty value, since only Found returns the fetched value.
    std::string Get(KeyValueStore& store, std::string_view key) {
        std::string value = "untouched";
        return store.Fetch(key, value) == Fetch::Found ? value : "<missing>";
    }

    // Runs SQL on the file with SQLite itself, as another program would.
    void RunSql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    Testing::TemporaryFolder temporary;
    std::string folder = temporary.Path();
    std::string path = folder + "/.properties";
};

TEST_F(KeyValueStoreTest, RecordsOfAnyBytesRoundTripAcrossReopening) {
    // Keys and values hold NULs, 0xFF bytes, an empty value and a one-byte NUL key, so the store
    // has to treat them as byte blobs and not as C strings. The (pointer, length) constructor is
    // needed to keep the embedded NULs.
    const std::vector<std::pair<std::string, std::string>> records = {
        {"v", "4"},
        {std::string(48, '\xAB'), std::string(112, '\x01')},
        {std::string("a\0b", 3), std::string("\0\0\xff", 3)},
        {"empty value", ""},
        {std::string(1, '\0'), "nul key"},
    };
    {
        // The store is destroyed at the end of this block, so the records must reach the file
        // without an explicit Close.
        KeyValueStore store;
        ASSERT_EQ(store.Open(path), Opened::Opened);
        for (const auto& [key, value] : records)
            ASSERT_TRUE(store.Store(key, value)) << store.ErrorText();
    }
    KeyValueStore store;
    ASSERT_EQ(store.Open(path), Opened::Opened);
    for (const auto& [key, value] : records)
        EXPECT_EQ(Get(store, key), value);
    // A Missing fetch must leave the output string exactly as it was.
    std::string value = "untouched";
    EXPECT_EQ(store.Fetch("never stored", value), Fetch::Missing);
    EXPECT_EQ(value, "untouched");
}

TEST_F(KeyValueStoreTest, StoreReplacesAndDeleteRemoves) {
    KeyValueStore store;
    ASSERT_EQ(store.Open(path), Opened::Opened);
    ASSERT_TRUE(store.Store("k", "first"));
    // Storing under an existing key replaces its value rather than adding a second record.
    ASSERT_TRUE(store.Store("k", "second"));
    ASSERT_TRUE(store.Store("other", "x"));
    EXPECT_EQ(Get(store, "k"), "second");
    EXPECT_TRUE(store.Delete("k"));
    EXPECT_EQ(Get(store, "k"), "<missing>");
    // Deleting a key that is already gone still reports success.
    EXPECT_TRUE(store.Delete("k")) << "a missing record is no error";
    EXPECT_EQ(Get(store, "other"), "x");
    EXPECT_TRUE(store.DeleteAll());
    EXPECT_EQ(Get(store, "other"), "<missing>");
}

TEST_F(KeyValueStoreTest, TransactionsCommitOrRollBack) {
    KeyValueStore store;
    ASSERT_EQ(store.Open(path), Opened::Opened);
    ASSERT_TRUE(store.Store("kept", "1"));

    // The rollback has to undo both a new record and a deletion made in the same transaction.
    ASSERT_TRUE(store.Begin());
    ASSERT_TRUE(store.Store("dropped", "2"));
    ASSERT_TRUE(store.Delete("kept"));
    ASSERT_TRUE(store.Rollback());
    EXPECT_EQ(Get(store, "dropped"), "<missing>");
    EXPECT_EQ(Get(store, "kept"), "1");

    ASSERT_TRUE(store.Begin());
    ASSERT_TRUE(store.Store("committed", "3"));
    ASSERT_TRUE(store.Commit());

    // A transaction still open when the store closes never reaches the file.
    ASSERT_TRUE(store.Begin());
    ASSERT_TRUE(store.Store("unfinished", "4"));
    // Close is called with the transaction still open, so only the earlier commit reaches the
    // file.
    store.Close();

    KeyValueStore again;
    ASSERT_EQ(again.Open(path), Opened::Opened);
    EXPECT_EQ(Get(again, "committed"), "3");
    EXPECT_EQ(Get(again, "unfinished"), "<missing>");
}

// Before Open, every call fails and leaves text behind. A successful Open clears that text, and a
// later failure sets it again.
TEST_F(KeyValueStoreTest, FailuresReportTheirText) {
    KeyValueStore store;
    std::string value;
    EXPECT_EQ(store.Fetch("k", value), Fetch::Failed);
    EXPECT_FALSE(store.Store("k", "v"));
    EXPECT_FALSE(store.ErrorText().empty());

    ASSERT_EQ(store.Open(path), Opened::Opened);
    EXPECT_TRUE(store.ErrorText().empty());
    EXPECT_FALSE(store.Commit()) << "no transaction is open";
    EXPECT_FALSE(store.ErrorText().empty());
}

TEST_F(KeyValueStoreTest, OpeningTellsOurFilesFromOthers) {
    // The make hooks are captureless lambdas, so they convert to plain function pointers and
    // receive the fixture explicitly.
    struct Case {
        const char* label;
        void (*make)(KeyValueStoreTest&);
        Opened expected;
    };
    const Case cases[] = {
        {"missing file", [](KeyValueStoreTest&) {}, Opened::Opened},
        {"empty file", [](KeyValueStoreTest& t) { std::ofstream(t.path); }, Opened::Opened},
        {"our own store",
         [](KeyValueStoreTest& t) {
             KeyValueStore store;
             store.Open(t.path);
             store.Store("a", "b");
         },
         Opened::Opened},
        {"garbage",
         [](KeyValueStoreTest& t) {
             // These 5000 bytes are written only so the file cannot be read as a database.
             std::ofstream out(t.path, std::ios::binary);
             for (int i = 0; i < 5000; ++i)
                 out.put(char(i * 37 + 11));
         },
         Opened::Unusable},
        {"short garbage", [](KeyValueStoreTest& t) { std::ofstream(t.path) << "not a database"; },
         Opened::Unusable},
        {"another program's database",
         [](KeyValueStoreTest& t) { t.RunSql("CREATE TABLE scores (name TEXT, points INTEGER)"); },
         Opened::Unusable},
        {"our table under another program's mark",
         [](KeyValueStoreTest& t) {
             // The schema matches the store's own table, but a different application_id still
             // makes the file Unusable, so the store checks this mark and not just the table.
             t.RunSql(
                 "CREATE TABLE records (key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID;"
                 "PRAGMA application_id = 42;");
         },
         Opened::Unusable},
        {"our store with an extra table",
         [](KeyValueStoreTest& t) {
             {
                 KeyValueStore store;
                 store.Open(t.path);
             }
             // An added table is enough to reject a file the store created itself.
             t.RunSql("CREATE TABLE extra (x)");
         },
         Opened::Unusable},
        {"inside a missing folder", [](KeyValueStoreTest& t) { t.path = t.folder + "/missing/.properties"; },
         Opened::Failed},
    };
    // The last case changes path, so it is restored and any earlier file removed before every
    // case; each case then starts with no file at all.
    const std::string defaultPath = path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        path = defaultPath;
        fs::remove(path);
        c.make(*this);
        KeyValueStore store;
        EXPECT_EQ(store.Open(path), c.expected);
        // IsOpen is true only after an Opened result, and every other result must leave error
        // text.
        EXPECT_EQ(store.IsOpen(), c.expected == Opened::Opened);
        if (c.expected != Opened::Opened) {
            EXPECT_FALSE(store.ErrorText().empty());
        }
    }
}

TEST_F(KeyValueStoreTest, ATruncatedStoreIsUnusable) {
    {
        KeyValueStore store;
        ASSERT_EQ(store.Open(path), Opened::Opened);
        ASSERT_TRUE(store.Begin());
        // 400 records of 80-byte values are committed in one transaction, which makes the file
        // larger than 8192 bytes.
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(store.Store("key" + std::to_string(i), std::string(80, 'x')));
        ASSERT_TRUE(store.Commit());
    }
    const auto size = fs::file_size(path);
    ASSERT_GT(size, 8192u);
    // Cutting the file to half its size plus 100 bytes leaves a readable start with missing data
    // after it; for a 40000-byte file that keeps 20100 bytes.
    fs::resize_file(path, size / 2 + 100);
    KeyValueStore store;
    EXPECT_EQ(store.Open(path), Opened::Unusable);
}

} // namespace
} // namespace ZYL
