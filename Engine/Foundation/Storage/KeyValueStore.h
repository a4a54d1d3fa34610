// A small key/value file of byte strings with transactions, kept in an SQLite database.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ZYL {

class KeyValueStore {
public:
    enum class OpenResult {
        Opened,
        // The file exists but is no store of ours (another format, damaged, other tables).
        Unusable,
        // The file could not be opened or created at all.
        Failed,
    };
    enum class FetchResult { Found, Missing, Failed };

    KeyValueStore() = default;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    ~KeyValueStore();

    // Opens the file, creating it when missing; closes a store that is open first.
    OpenResult Open(const std::string& path);
    void Close();
    bool IsOpen() const { return database != nullptr; }

    FetchResult Fetch(std::string_view key, std::string& value);
    // Adds the record or replaces its value.
    bool Store(std::string_view key, std::string_view value);
    // A missing record is no error.
    bool Delete(std::string_view key);
    bool DeleteAll();

    bool Begin();
    bool Commit();
    bool Rollback();

    // The text of the last failure; empty when there was none.
    const std::string& ErrorText() const { return errorText; }

private:
    OpenResult CheckOrCreateLayout();
    bool Execute(const char* statement);
    sqlite3_stmt* Prepare(sqlite3_stmt*& cached, const char* statement);
    bool Fail();

    sqlite3* database = nullptr;
    sqlite3_stmt* fetchStatement = nullptr;
    sqlite3_stmt* storeStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    std::string errorText;
};

} // namespace ZYL
