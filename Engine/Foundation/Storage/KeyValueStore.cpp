// The key/value file on SQLite: one table of blob keys and blob values, checked on open.
#include "Engine/Foundation/Storage/KeyValueStore.h"

#include "Engine/Foundation/Core/Strings.h"

#include <sqlite3.h>

namespace ZYL {

namespace {

// Marks the database file as ours, so another program's SQLite file is told apart.
constexpr int ApplicationId = int(FourCC("ZYLP"));

// SQLite binds a null pointer as NULL; an empty blob needs a real one.
const void* BlobData(std::string_view bytes) {
    return bytes.empty() ? "" : bytes.data();
}

} // namespace

KeyValueStore::~KeyValueStore() {
    Close();
}

KeyValueStore::OpenResult KeyValueStore::Open(const std::string& path) {
    Close();
    errorText.clear();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // On failure SQLite may still hand out a handle, whose message is read before Close frees it.
    // A null handle means not even that could be allocated.
    if (sqlite3_open_v2(path.c_str(), &database, flags, nullptr) != SQLITE_OK) {
        errorText = database ? sqlite3_errmsg(database) : "out of memory";
        Close();
        return OpenResult::Failed;
    }
    // A lock held by another connection is waited on for up to 2000 ms before a call gives up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(database, 2000);
    // Every commit reaches the disk (journal, file and folder) before it returns, whatever
    // default the library was built with, so a power loss cannot leave a half-written store.
    sqlite3_exec(database, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    // SQLite quietly falls back to reading only; every later write would then fail.
    if (sqlite3_db_readonly(database, "main") == 1) {
        errorText = "the file cannot be written";
        Close();
        return OpenResult::Failed;
    }
    // The reason is copied and put back around Close, so the caller of a failed layout check can
    // still read why.
    const OpenResult result = CheckOrCreateLayout();
    if (result != OpenResult::Opened) {
        const std::string reason = errorText;
        Close();
        errorText = reason;
    }
    return result;
}

KeyValueStore::OpenResult KeyValueStore::CheckOrCreateLayout() {
    // Reading the header is where a file of another format shows.
    sqlite3_stmt* check = nullptr;
    // A file that is no database can already fail here with SQLITE_NOTADB or SQLITE_CORRUPT, which
    // mean Unusable; any other code is Failed.
    if (sqlite3_prepare_v2(database, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(database);
        Fail();
        return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? OpenResult::Unusable : OpenResult::Failed;
    }
    int step = sqlite3_step(check);
    // Healthy only when a row came and its text is ok; the column is read only after a row.
    const bool healthy =
        step == SQLITE_ROW &&
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    const int code = sqlite3_errcode(database);
    sqlite3_finalize(check);
    if (!healthy) {
        // A step error other than NOTADB or CORRUPT is Failed. A row other than ok is a damaged
        // file, and NOTADB or CORRUPT from the step gives Unusable with SQLite's text for that
        // code.
        if (step != SQLITE_ROW && code != SQLITE_NOTADB && code != SQLITE_CORRUPT) {
            Fail();
            return OpenResult::Failed;
        }
        errorText = step == SQLITE_ROW ? "the database is damaged" : sqlite3_errstr(code);
        return OpenResult::Unusable;
    }

    sqlite3_stmt* layout = nullptr;
    // One row of three numbers: the file's application id, how many objects the schema holds, and
    // how many of them are a table named records.
    const char* query = "SELECT (SELECT application_id FROM pragma_application_id),"
                        " (SELECT count(*) FROM sqlite_schema),"
                        " (SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'records')";
    if (sqlite3_prepare_v2(database, query, -1, &layout, nullptr) != SQLITE_OK) {
        Fail();
        return OpenResult::Failed;
    }
    step = sqlite3_step(layout);
    const int application = sqlite3_column_int(layout, 0);
    const int entries = sqlite3_column_int(layout, 1);
    const int tables = sqlite3_column_int(layout, 2);
    sqlite3_finalize(layout);
    if (step != SQLITE_ROW) {
        Fail();
        return OpenResult::Failed;
    }

    // Ours only with our id and exactly one schema object, the records table. For example, id 0
    // with 0 objects is a new empty file and gets the layout, while id 0 with 2 objects, or any
    // other nonzero id, is refused.
    if (application == ApplicationId && entries == 1 && tables == 1) return OpenResult::Opened;
    if (application != 0 || entries != 0) {
        errorText = "the file belongs to another program";
        return OpenResult::Unusable;
    }
    // Table and application id are written in one transaction, so on success both are present
    // together.
    const std::string create =
        "BEGIN; CREATE TABLE records (key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL)"
        " WITHOUT ROWID; PRAGMA application_id = " +
        std::to_string(ApplicationId) + "; COMMIT;";
    if (Execute(create.c_str())) return OpenResult::Opened;
    Execute("ROLLBACK");
    return OpenResult::Failed;
}

void KeyValueStore::Close() {
    // Statements are finalized before the connection closes. Finalizing a null one does nothing,
    // so this also holds for statements never prepared.
    for (sqlite3_stmt** statement : {&fetchStatement, &storeStatement, &deleteStatement}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (database) sqlite3_close_v2(database);
    database = nullptr;
}

bool KeyValueStore::Fail() {
    errorText = database ? sqlite3_errmsg(database) : "the store is not open";
    return false;
}

bool KeyValueStore::Execute(const char* statement) {
    if (!database) return Fail();
    char* message = nullptr;
    if (sqlite3_exec(database, statement, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite's own message is copied and then freed when given; otherwise the connection's
        // last error is used.
        errorText = message ? message : sqlite3_errmsg(database);
        sqlite3_free(message);
        return false;
    }
    return true;
}

sqlite3_stmt* KeyValueStore::Prepare(sqlite3_stmt*& cached, const char* statement) {
    // Each statement is prepared once, on first use, and kept for the life of the connection,
    // marked as long-lived with SQLITE_PREPARE_PERSISTENT.
    if (!database || (!cached && sqlite3_prepare_v3(database, statement, -1, SQLITE_PREPARE_PERSISTENT,
                                                    &cached, nullptr) != SQLITE_OK)) {
        Fail();
        return nullptr;
    }
    // A cached statement may still hold a finished step and old bindings from its last run, and
    // both are cleared before new values are bound.
    sqlite3_reset(cached);
    sqlite3_clear_bindings(cached);
    return cached;
}

KeyValueStore::FetchResult KeyValueStore::Fetch(std::string_view key, std::string& value) {
    sqlite3_stmt* statement = Prepare(fetchStatement, "SELECT value FROM records WHERE key = ?1");
    if (!statement) return FetchResult::Failed;
    // SQLITE_STATIC binds the bytes without copying them, so they must stay valid until the step
    // and reset below.
    sqlite3_bind_blob(statement, 1, BlobData(key), int(key.size()), SQLITE_STATIC);
    const int step = sqlite3_step(statement);
    FetchResult result = FetchResult::Missing;
    if (step == SQLITE_ROW) {
        const int size = sqlite3_column_bytes(statement, 0);
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        // A zero-length blob comes back as a null pointer and is read as an empty value.
        value.assign(data ? data : "", size_t(size));
        result = FetchResult::Found;
    } else if (step != SQLITE_DONE) {
        Fail();
        result = FetchResult::Failed;
    }
    sqlite3_reset(statement);
    return result;
}

bool KeyValueStore::Store(std::string_view key, std::string_view value) {
    // The key is the primary key, so storing an existing key replaces its row instead of adding a
    // second one.
    sqlite3_stmt* statement =
        Prepare(storeStatement, "INSERT OR REPLACE INTO records (key, value) VALUES (?1, ?2)");
    if (!statement) return false;
    sqlite3_bind_blob(statement, 1, BlobData(key), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_blob(statement, 2, BlobData(value), int(value.size()), SQLITE_STATIC);
    const bool stored = sqlite3_step(statement) == SQLITE_DONE;
    if (!stored) Fail();
    sqlite3_reset(statement);
    return stored;
}

bool KeyValueStore::Delete(std::string_view key) {
    sqlite3_stmt* statement = Prepare(deleteStatement, "DELETE FROM records WHERE key = ?1");
    if (!statement) return false;
    sqlite3_bind_blob(statement, 1, BlobData(key), int(key.size()), SQLITE_STATIC);
    // Deleting a key that is not there still steps to SQLITE_DONE.
    const bool deleted = sqlite3_step(statement) == SQLITE_DONE;
    if (!deleted) Fail();
    sqlite3_reset(statement);
    return deleted;
}

bool KeyValueStore::DeleteAll() {
    return Execute("DELETE FROM records");
}
bool KeyValueStore::Begin() {
    // IMMEDIATE takes the write lock at BEGIN, so any busy wait happens here and not partway
    // through the writes.
    return Execute("BEGIN IMMEDIATE");
}
bool KeyValueStore::Commit() {
    return Execute("COMMIT");
}
bool KeyValueStore::Rollback() {
    return Execute("ROLLBACK");
}

} // namespace ZYL
