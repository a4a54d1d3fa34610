// The enciphered property store: round trips, record layout, golden vectors and damaged files.
#include "Engine/Foundation/Storage/PropertyStore.h"
#include "Engine/Foundation/Storage/KeyValueStore.h"
#include "Engine/Foundation/Core/Log.h"
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <tomcrypt.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZYL {
namespace {

namespace fs = std::filesystem;

using Testing::ReadFile;

// Turns each pair of hex digits into one byte, so a 96-digit constant gives 48 bytes. A trailing
// odd digit is dropped by the i + 1 < size bound, and std::stoi throws on a pair that is not hex.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Views the string's bytes as unsigned for libtomcrypt without copying. The pointer is only good
// while the string lives unchanged.
const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The built-in key's five parts, written out again here so that a change to the code's
// copy shows up as a failing golden vector.
const std::string KeyPrefix = "Psi";
const std::string KeySalt = "W/*;NX-p2dqL%$0pfG;23sjk0PonkS{]";
const std::string ValuePrefix = "DqW";
const std::string ValueSalt = "H*xf=d7bn@!r?O!B9MvE4xIi_.~Wo,rs";
const std::string DerivationSalt = "+-H-Jnm@KA|[WGU|ZJ89;3%t=K(vv.F9";

// Values computed outside this program (Python's hashlib) for the name "Gold".
const std::string GoldKeyRecord = "f19fc301a0a2772264c9d6d7a870ce88732f8b2300108c5faacd93ad67972bcc"
                                  "12f390640e07f9e3b87ee226b1c29e0e";
const std::string GoldValueRecord = "0933514b012654a4cc0d5d5ad447f531d6a680b41b88e8392776d2533d2d4d20"
                                    "0b3fc35884208da8f0f4336007aed599";
const std::string GoldNameKey = "4e2c7d82de7a1a8a96668190553ec51a00cee9f2219daae999c3a9f922fd7799";

// Hashes the parts as one stream, in order, so {"ab", "c"} and {"a", "bc"} give the same 48-byte
// digest. Only the concatenation matters.
std::string Sha384(const std::vector<std::string>& parts) {
    hash_state state;
    sha384_init(&state);
    for (const std::string& part : parts)
        sha384_process(&state, Bytes(part), part.size());
    std::string digest(48, '\0');
    sha384_done(&state, reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

// PBKDF2 with SHA-384, 10 iterations and a 32-byte output; the golden test shows this matches the
// store's DeriveKey. register_hash supplies the descriptor's table index, which pkcs_5_alg2 takes.
// EXPECT is used because the helper returns a value; on failure the key stays all zeros.
std::string Pbkdf2Sha384(const std::string& password, const std::string& salt) {
    std::string key(32, '\0');
    unsigned long size = key.size();
    const int hash = register_hash(&sha384_desc);
    EXPECT_EQ(pkcs_5_alg2(Bytes(password), password.size(), Bytes(salt), salt.size(), 10, hash,
                          reinterpret_cast<unsigned char*>(key.data()), &size),
              CRYPT_OK);
    return key;
}

// Runs AES block by block in ECB mode, with the key's length choosing the variant. Any tail
// shorter than 16 bytes is left as zeros in the output, so callers pass whole blocks.
std::string AesBlocks(const std::string& key, const std::string& data, bool encrypt) {
    symmetric_key schedule;
    EXPECT_EQ(aes_setup(Bytes(key), int(key.size()), 0, &schedule), CRYPT_OK);
    std::string out(data.size(), '\0');
    for (size_t i = 0; i + 16 <= data.size(); i += 16) {
        auto* to = reinterpret_cast<unsigned char*>(out.data() + i);
        if (encrypt)
            aes_ecb_encrypt(Bytes(data) + i, to, &schedule);
        else
            aes_ecb_decrypt(Bytes(data) + i, to, &schedule);
    }
    return out;
}

class PropertyStoreTest : public ::testing::Test {
public:
    // Collects every warning per test, so a test can count the warnings and search their text.
    void SetUp() override { AddLogSink(std::make_unique<Testing::WarningCatcher>(warnings)); }
    void TearDown() override {
        RemoveLogSinks();
        // Puts the built-in key back, because one test replaces it and the setting outlives each
        // test.
        cvPropertyStoreKey.Set(cvPropertyStoreKey.GetDefault());
    }

    // The file's records as another reader sees them.
    std::string Raw(const std::string& key) {
        // Each call opens its own KeyValueStore on the file, so it sees what reached the file
        // rather than anything the store under test holds.
        KeyValueStore raw;
        EXPECT_EQ(raw.Open(path), KeyValueStore::OpenResult::Opened);
        std::string value;
        return raw.Fetch(key, value) == KeyValueStore::FetchResult::Found ? value : "<missing>";
    }
    void RawStore(const std::string& key, const std::string& value) {
        KeyValueStore raw;
        ASSERT_EQ(raw.Open(path), KeyValueStore::OpenResult::Opened);
        ASSERT_TRUE(raw.Store(key, value));
    }
    void RawDelete(const std::string& key) {
        KeyValueStore raw;
        ASSERT_EQ(raw.Open(path), KeyValueStore::OpenResult::Opened);
        ASSERT_TRUE(raw.Delete(key));
    }
    // Counts rows through SQLite itself, bypassing both stores. It gives -1 when the query yields
    // no row.
    int RecordCount() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &query, nullptr);
        const int count = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int(query, 0) : -1;
        sqlite3_finalize(query);
        sqlite3_close(db);
        return count;
    }

    // The padded plain text of a stored value, deciphered without the store's own code paths.
    std::string Decipher(const std::string& keyRecord, const std::string& valueRecord,
                         const std::string& nameKey) {
        // The key record is 32 bytes enciphered with the name key; deciphering it gives the entry
        // key.
        const std::string entryKey = AesBlocks(nameKey, Raw(keyRecord), false);
        const std::string record = Raw(valueRecord);
        // The value record starts with a 32-byte salt. PBKDF2 over the entry key and that salt
        // gives the key for the blocks that follow.
        const std::string valueKey = Pbkdf2Sha384(entryKey, record.substr(0, 32));
        return AesBlocks(valueKey, record.substr(32), false);
    }

    Testing::TemporaryFolder temporary;
    std::string folder = temporary.Path() + "/";
    // path is the one file the store keeps in folder; the tests read, corrupt or delete it behind
    // the store's back.
    std::string path = folder + ".properties";
    std::vector<std::string> warnings;
};

// Characters cycle through '!' (33) to 'z' (122) in steps of 7 modulo 90. The text is printable
// and never holds '\0', which keeps it apart from the end marker.
std::string TextOfLength(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += char('!' + (i * 7) % 90);
    return text;
}

TEST_F(PropertyStoreTest, ValuesOfUpTo80BytesRoundTripAcrossTwoStores) {
    {
        PropertyStore first;
        ASSERT_TRUE(first.Open(folder));
        // Stores every length from 0 through MaxValueSize inclusive, each under its own name.
        for (size_t length = 0; length <= PropertyStore::MaxValueSize; ++length)
            first.Store("p" + std::to_string(length), TextOfLength(length));
        first.Close();
    }
    // A second store on the same folder must read what the first one wrote and closed.
    PropertyStore second;
    ASSERT_TRUE(second.Open(folder));
    for (size_t length = 0; length <= PropertyStore::MaxValueSize; ++length) {
        std::string value = "stale";
        ASSERT_TRUE(second.Load("p" + std::to_string(length), value)) << length;
        EXPECT_EQ(value, TextOfLength(length));
    }
    // Loading a name that was never stored fails and leaves the output untouched.
    std::string value = "stale";
    EXPECT_FALSE(second.Load("never stored", value));
    EXPECT_EQ(value, "stale");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PropertyStoreTest, GoldenVectorsPinTheRecordNamesAndKeyDerivation) {
    // The test's copy of the built-in key gives the outside values step by step.
    ASSERT_EQ(Sha384({KeyPrefix, KeySalt, "Gold"}), FromHex(GoldKeyRecord));
    ASSERT_EQ(Sha384({ValuePrefix, "Gold", ValueSalt}), FromHex(GoldValueRecord));
    ASSERT_EQ(Pbkdf2Sha384("Gold", DerivationSalt), FromHex(GoldNameKey));
    EXPECT_EQ(cvPropertyStoreKey.Get(), KeyPrefix + KeySalt + ValuePrefix + ValueSalt + DerivationSalt);

    PropertyStore store;
    ASSERT_TRUE(store.Open(folder));
    EXPECT_EQ(store.KeyRecordName("Gold"), FromHex(GoldKeyRecord));
    EXPECT_EQ(store.ValueRecordName("Gold"), FromHex(GoldValueRecord));
    EXPECT_EQ(store.DeriveKey("Gold"), FromHex(GoldNameKey));

    store.Store("Gold", "treasure");
    store.Close();
    // "v" is the version record.
    EXPECT_EQ(Raw("v"), "4");
    // The key record is 32 bytes. The value record is 48 bytes: the 32-byte salt plus one block,
    // since "treasure" and its marker make 9 bytes.
    ASSERT_EQ(Raw(FromHex(GoldKeyRecord)).size(), 32u);
    ASSERT_EQ(Raw(FromHex(GoldValueRecord)).size(), 48u);
    const std::string first =
        Decipher(FromHex(GoldKeyRecord), FromHex(GoldValueRecord), FromHex(GoldNameKey));
    // The first 9 bytes are the value and its '\0' marker; the other 7 are filler.
    EXPECT_EQ(first.substr(0, 9), std::string("treasure\0", 9));

    // The filler after the end marker is random, not a fixed pattern.
    ASSERT_TRUE(store.Open(folder));
    store.Store("Gold", "treasure");
    store.Close();
    const std::string second =
        Decipher(FromHex(GoldKeyRecord), FromHex(GoldValueRecord), FromHex(GoldNameKey));
    EXPECT_EQ(second.substr(0, 9), first.substr(0, 9));
    // The name and value are the same but the filler differs, so the padding is drawn afresh on
    // each Store.
    EXPECT_NE(second.substr(9), first.substr(9));
}

TEST_F(PropertyStoreTest, ValuesArePaddedToWholeBlocks) {
    struct Case {
        size_t length;
        size_t recordSize;
        bool endMarker;
    };
    // Record size is 32 + 16 × ceil(length / 16): 17 gives 32 + 32 = 64, and 79 gives 32 + 80 =
    // 112. A '\0' marker follows the text only when the length is not a multiple of 16. Lengths 0,
    // 16 and 80 fill their blocks exactly, and 0 has no block at all.
    const Case cases[] = {{0, 32, false},  {1, 48, true},  {5, 48, true},   {15, 48, true},
                          {16, 48, false}, {17, 64, true}, {79, 112, true}, {80, 112, false}};
    PropertyStore store;
    ASSERT_TRUE(store.Open(folder));
    for (const Case& c : cases)
        store.Store("n" + std::to_string(c.length), TextOfLength(c.length));
    store.Close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name = "n" + std::to_string(c.length);
        // Record names are computed independently, from the test's copies of the key parts.
        const std::string keyRecord = Sha384({KeyPrefix, KeySalt, name});
        const std::string valueRecord = Sha384({ValuePrefix, name, ValueSalt});
        ASSERT_EQ(Raw(keyRecord).size(), 32u);
        ASSERT_EQ(Raw(valueRecord).size(), c.recordSize);
        const std::string plain = Decipher(keyRecord, valueRecord, Pbkdf2Sha384(name, DerivationSalt));
        EXPECT_EQ(plain.substr(0, c.length), TextOfLength(c.length));
        if (c.endMarker) {
            EXPECT_EQ(plain[c.length], '\0');
        } else {
            // Without a marker there is no extra block: the plain text is exactly the value.
            EXPECT_EQ(plain.size(), c.length);
        }
    }
}

TEST_F(PropertyStoreTest, StoringAgainReplacesAndRemoveDeletesBothRecords) {
    PropertyStore store;
    ASSERT_TRUE(store.Open(folder));
    store.Store("Level", "first value");
    store.Store("Level", "2");
    std::string value;
    ASSERT_TRUE(store.Load("Level", value));
    EXPECT_EQ(value, "2");
    // Three records: version, key and value. The second Store replaced the pair instead of adding
    // another.
    EXPECT_EQ(RecordCount(), 3);

    store.Remove("Level");
    EXPECT_FALSE(store.Load("Level", value));
    // Only the version record remains once both records of the name are deleted.
    EXPECT_EQ(RecordCount(), 1);
    // Removing a name that is already gone must not warn.
    store.Remove("Level");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PropertyStoreTest, AStoreOfAnotherVersionStartsEmpty) {
    struct Case {
        const char* label;
        const char* version; // nullptr: no version record
        bool kept;
    };
    // A missing version or "3" drops the stored name and writes "4" back. "4.1" and an empty
    // version keep the records and leave "v" as it was.
    const Case cases[] = {
        {"no version", nullptr, false},
        {"version 3", "3", false},
        {"version 4 with more text", "4.1", true},
        {"empty version", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(path);
        {
            PropertyStore store;
            ASSERT_TRUE(store.Open(folder));
            // The store is destroyed at the end of this block, before the raw writes touch the
            // version record.
            store.Store("Name", "Anna");
        }
        if (c.version)
            RawStore("v", c.version);
        else
            RawDelete("v");

        PropertyStore store;
        ASSERT_TRUE(store.Open(folder));
        std::string value;
        EXPECT_EQ(store.Load("Name", value), c.kept);
        store.Close();
        EXPECT_EQ(Raw("v"), c.kept ? c.version : "4");
        // Kept: version, key and value records. Not kept: only the rewritten version record.
        EXPECT_EQ(RecordCount(), c.kept ? 3 : 1);
    }
}

TEST_F(PropertyStoreTest, AnUnreadableFileIsSetAsideAndReplaced) {
    struct Case {
        const char* label;
        std::function<void()> make;
    };
    // Two kinds of unreadable file: bytes that are not a database, and a valid SQLite file that
    // lacks the records table.
    const Case cases[] = {
        {"garbage",
         [&] {
             std::ofstream out(path, std::ios::binary);
             for (int i = 0; i < 3000; ++i)
                 out.put(char(i * 131 + 7));
         }},
        {"another program's database",
         [&] {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE unqlite (x)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(path);
        fs::remove(path + ".bad");
        c.make();
        // The bytes before opening, used to check that the set-aside copy is identical.
        const std::string before = ReadFile(path);
        warnings.clear();

        PropertyStore store;
        ASSERT_TRUE(store.Open(folder));
        ASSERT_EQ(warnings.size(), 1u);
        // One warning that names the ".properties.bad" copy; the copy holds the original bytes
        // unchanged.
        EXPECT_NE(warnings[0].find(".properties.bad"), std::string::npos);
        EXPECT_EQ(ReadFile(path + ".bad"), before);

        // A fresh file replaces the bad one and works at once.
        store.Store("After", "works");
        std::string value;
        ASSERT_TRUE(store.Load("After", value));
        EXPECT_EQ(value, "works");
    }
}

TEST_F(PropertyStoreTest, DamagedRecordsReadAsMissingAndAreRemoved) {
    const std::string name = "Damaged";
    const std::string keyRecord = Sha384({KeyPrefix, KeySalt, name});
    const std::string valueRecord = Sha384({ValuePrefix, name, ValueSalt});
    const std::string nameKey = Pbkdf2Sha384(name, DerivationSalt);

    struct Case {
        const char* label;
        std::function<void()> damage;
        bool warned;
        bool valueRecordStays;
    };
    // Each case damages one record after a valid Store. Warned cases log one message naming the
    // property in backticks. Every case ends with the key record gone; only a missing key record
    // leaves the value record behind.
    const Case cases[] = {
        {"key record cut short", [&] { RawStore(keyRecord, Raw(keyRecord).substr(0, 31)); }, true, false},
        {"key record too long", [&] { RawStore(keyRecord, Raw(keyRecord) + "x"); }, true, false},
        {"value record shorter than its salt", [&] { RawStore(valueRecord, Raw(valueRecord).substr(0, 20)); },
         true, false},
        {"value record cut inside a block", [&] { RawStore(valueRecord, Raw(valueRecord).substr(0, 47)); },
         true, false},
        {"value record too long", [&] { RawStore(valueRecord, Raw(valueRecord) + std::string(96, 'z')); },
         true, false},
        {"end marker before the last block",
         [&] {
             // Builds a correctly enciphered two-block record whose '\0' sits at index 2, in the
             // first block. Only the marker's position is wrong.
             const std::string entryKey = AesBlocks(nameKey, Raw(keyRecord), false);
             const std::string salt(32, 's');
             const std::string plain = std::string("ab\0", 3) + std::string(29, 'q');
             RawStore(valueRecord, salt + AesBlocks(Pbkdf2Sha384(entryKey, salt), plain, true));
         },
         true, false},
        {"value record missing", [&] { RawDelete(valueRecord); }, false, false},
        {"key record missing", [&] { RawDelete(keyRecord); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(path);
        {
            PropertyStore store;
            ASSERT_TRUE(store.Open(folder));
            // The value is 27 bytes, so two blocks and a 64-byte value record. The cuts above are
            // measured against this: 20 is shorter than the salt, 47 − 32 = 15 leaves a partial
            // block, and 64 + 96 = 160 passes the 112 bytes an 80-byte value takes.
            store.Store(name, "a value of two blocks, 27 b");
        }
        // The damage goes through a separate KeyValueStore after the store has closed.
        c.damage();
        warnings.clear();

        PropertyStore store;
        ASSERT_TRUE(store.Open(folder));
        std::string value = "stale";
        EXPECT_FALSE(store.Load(name, value));
        EXPECT_EQ(value, "stale");
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_NE(warnings[0].find("`Damaged`"), std::string::npos);
        }
        store.Close();
        EXPECT_EQ(Raw(keyRecord), "<missing>");
        // The value record stays only in the case where its key record was the one missing.
        EXPECT_EQ(Raw(valueRecord) == "<missing>", !c.valueRecordStays);

        // Gone for good: the next load is quiet, and the name can be stored again.
        warnings.clear();
        // After reopening, the damaged name must not warn a second time.
        ASSERT_TRUE(store.Open(folder));
        EXPECT_FALSE(store.Load(name, value));
        EXPECT_TRUE(warnings.empty());
        // Storing again works, even over an orphaned value record.
        store.Store(name, "fresh");
        ASSERT_TRUE(store.Load(name, value));
        EXPECT_EQ(value, "fresh");
    }
}

TEST_F(PropertyStoreTest, RefusedStoresAreFatal) {
    struct Case {
        const char* name;
        std::string value;
        const char* report;
    };
    // Each Store ends the process with exit code 3 and prints the report. EXPECT_EXIT runs the
    // Store in a child process, so the parent's file never sees the write.
    const Case cases[] = {
        {"Long", TextOfLength(81), "Data is too long!"},
        // PBKDF2 refuses an empty password, so an empty name has no key.
        {"", "x", "We have problem, problem!"},
    };
    PropertyStore store;
    ASSERT_TRUE(store.Open(folder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EXIT(store.Store(c.name, c.value), ::testing::ExitedWithCode(3), c.report);
    }
    // Only the version record is present: neither refused Store wrote anything.
    EXPECT_EQ(RecordCount(), 1);
}

TEST_F(PropertyStoreTest, TheBuiltInKeyIsASettingThatIsNeverShown) {
    // The key is a registered setting, found by name and settable from configuration.
    CVarBase* setting = FindCVar("cvPropertyStoreKey");
    ASSERT_EQ(setting, &cvPropertyStoreKey);
    EXPECT_TRUE(setting->IsConfigSettable());
    // Its printed form shows neither salt.
    EXPECT_EQ(setting->ToString().find(KeySalt), std::string::npos);
    EXPECT_EQ(setting->ToString().find(DerivationSalt), std::string::npos);

    {
        PropertyStore store;
        ASSERT_TRUE(store.Open(folder));
        store.Store("Secret", "42");
    }
    std::string value;
    // Any key of BuiltInKeySize bytes is accepted without a warning. It changes every record name,
    // so "Secret" no longer finds its records.
    cvPropertyStoreKey.Set(std::string(PropertyStore::BuiltInKeySize, 'k'));
    {
        PropertyStore store;
        ASSERT_TRUE(store.Open(folder));
        EXPECT_NE(store.KeyRecordName("Secret"), Sha384({KeyPrefix, KeySalt, "Secret"}));
        EXPECT_FALSE(store.Load("Secret", value));
    }
    EXPECT_TRUE(warnings.empty());

    // A key of the wrong length falls back to the built-in one, without showing either.
    cvPropertyStoreKey.Set("too short");
    PropertyStore store;
    ASSERT_TRUE(store.Open(folder));
    // One warning names the setting but not its rejected value. The built-in key is used instead,
    // so the earlier record loads again.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cvPropertyStoreKey"), std::string::npos);
    EXPECT_EQ(warnings[0].find("too short"), std::string::npos);
    ASSERT_TRUE(store.Load("Secret", value));
    EXPECT_EQ(value, "42");
}

TEST_F(PropertyStoreTest, AClosedStoreWarnsInsteadOfCrashing) {
    PropertyStore store;
    std::string value = "stale";
    // This store was never opened. Its calls leave the output unchanged and create no file.
    store.Store("Name", "value");
    EXPECT_FALSE(store.Load("Name", value));
    store.Remove("Name");
    EXPECT_EQ(value, "stale");
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace ZYL
