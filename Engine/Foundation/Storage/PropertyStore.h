// Folder Foundation/Storage: profile slots, the property store and its key/value file.
// Includes Core and Platform.
// The enciphered per-user property store ".properties": values kept under digests of their names.
#pragma once

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Storage/KeyValueStore.h"

#include <string>

namespace ZYL {

// A text setting whose value never appears in the log or in a listing of settings.
class HiddenTextCVar : public CVar<std::string, 0> {
public:
    using CVar::CVar;
    std::string ToString() const override { return "<hidden>"; }
};

// The store's built-in key: the key-record prefix (3 bytes) and salt (32), the value-record
// prefix (3) and salt (32), and the key-derivation salt (32), 102 bytes in a row. A game may
// set its own in "data/config.lua"; records written under one key cannot be found with another.
extern HiddenTextCVar cvPropertyStoreKey;

// Values are text of at most 80 bytes; a NUL byte ends a value. The Game stores the safe
// text form of a property and keeps its own cache in front of the store.
class PropertyStore {
public:
    static constexpr size_t MaxValueSize = 80;
    static constexpr size_t BuiltInKeySize = 102;

    // Opens or creates ".properties" in the folder; a damaged or foreign file is set aside
    // and replaced by an empty store.
    bool Open(const std::string& folder);
    void Close();
    bool IsOpen() const { return database.IsOpen(); }

    // Both records of the property, replaced in one transaction.
    void Store(const std::string& name, const std::string& value);
    // False when the property is not stored, or its records were damaged (then removed).
    bool Load(const std::string& name, std::string& value);
    void Remove(const std::string& name);

    // 48-byte record names and the 32-byte name key.
    std::string KeyRecordName(const std::string& name) const;
    std::string ValueRecordName(const std::string& name) const;
    std::string DeriveKey(const std::string& text) const;

private:
    bool MakeVersionRecord(const std::string& path);
    bool RegisterAlgorithms();
    bool HasKeySize();
    bool RandomBytes(unsigned char* out, size_t count);
    void RemoveDamaged(const std::string& name, const std::string& keyName, const std::string& valueName);

    KeyValueStore database;
    int cipherIndex = -1;
    int hashIndex = -1;
    int randomIndex = -1;
    std::string builtInKey;
};

} // namespace ZYL
