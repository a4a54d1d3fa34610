// The property store: digest-named records, PBKDF2-derived keys and AES-enciphered values.
#include "Engine/Foundation/Storage/PropertyStore.h"

#include "Engine/Foundation/Core/FileSystem.h"
#include "Engine/Foundation/Core/Log.h"
#include "Platform/System/Directory.h"

#include <tomcrypt.h>

#include <algorithm>

namespace ZYL {

namespace {

// The five built-in constants in the order of the key layout.
constexpr char DefaultStoreKey[] = "Psi"
                                   "W/*;NX-p2dqL%$0pfG;23sjk0PonkS{]"
                                   "DqW"
                                   "H*xf=d7bn@!r?O!B9MvE4xIi_.~Wo,rs"
                                   "+-H-Jnm@KA|[WGU|ZJ89;3%t=K(vv.F9";
// By the offsets below the layout is a 3-byte prefix and 32-byte salt for key record names, the
// same pair for value record names, then a 32-byte salt for key derivation: 102 bytes in all.
static_assert(sizeof(DefaultStoreKey) - 1 == PropertyStore::BuiltInKeySize);

constexpr size_t PrefixSize = 3;
constexpr size_t SaltSize = 32;
constexpr size_t KeySize = 32;
constexpr size_t BlockSize = 16;
constexpr size_t NameSize = 48;
constexpr int DerivationRounds = 10;
const char VersionRecord[] = "v";
// Only its first character is compared when the store is opened.
const char CurrentVersion[] = "4";

const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}
unsigned char* Bytes(std::string& text) {
    return reinterpret_cast<unsigned char*>(text.data());
}

// AES-256 in ECB mode over whole blocks.
bool Encipher(int cipher, const std::string& key, const std::string& in, std::string& out, bool encrypt) {
    // The output is sized to the input first, so an empty input gives an empty output and
    // succeeds.
    out.assign(in.size(), '\0');
    if (in.empty()) return true;
    // Only whole 16-byte blocks and a 32-byte key are accepted, and anything else fails before the
    // cipher starts.
    if (in.size() % BlockSize != 0 || key.size() != KeySize) return false;
    symmetric_ECB ecb;
    if (ecb_start(cipher, Bytes(key), int(KeySize), 0, &ecb) != CRYPT_OK) return false;
    const int result = encrypt ? ecb_encrypt(Bytes(in), Bytes(out), in.size(), &ecb)
                               : ecb_decrypt(Bytes(in), Bytes(out), in.size(), &ecb);
    ecb_done(&ecb);
    return result == CRYPT_OK;
}

// PBKDF2 with HMAC-SHA-384, 32 bytes; empty on failure.
std::string Pbkdf2(int hash, const std::string& password, const std::string& salt) {
    std::string key(KeySize, '\0');
    // size carries the wanted length in and the written length out, and anything but 32 counts as
    // failure.
    unsigned long size = KeySize;
    if (pkcs_5_alg2(Bytes(password), password.size(), Bytes(salt), salt.size(), DerivationRounds, hash,
                    Bytes(key), &size) != CRYPT_OK ||
        size != KeySize)
        return {};
    return key;
}

// The old file goes aside with its journal, so SQLite cannot replay that journal into the new one.
void SetAside(const std::string& path, const std::string& aside) {
    // A journal left from an earlier set-aside is removed first, so the journal moved below takes
    // its place.
    Platform::RemoveFile(aside + "-journal");
    Platform::RenamePath(path, aside);
    Platform::RenamePath(path + "-journal", aside + "-journal");
}

} // namespace

HiddenTextCVar cvPropertyStoreKey("cvPropertyStoreKey",
                                  std::string(DefaultStoreKey, PropertyStore::BuiltInKeySize));

bool PropertyStore::Open(const std::string& folder) {
    Close();
    // The key is read from the cvar at each open. A wrong length falls back to the default,
    // because every offset in this file assumes 102 bytes.
    builtInKey = cvPropertyStoreKey.Get();
    if (builtInKey.size() != BuiltInKeySize) {
        LogWarning("cvPropertyStoreKey must hold %i bytes; the built-in key is used instead.",
                   int(BuiltInKeySize));
        builtInKey = cvPropertyStoreKey.GetDefault();
    }

    const std::string path = FS::CombinePath(folder, ".properties");
    KeyValueStore::OpenResult result = database.Open(path);
    // An Unusable file is set aside as .properties.bad and a new store is opened once. A Failed
    // open, or a second failure, ends at the check below.
    if (result == KeyValueStore::OpenResult::Unusable) {
        const std::string reason = database.ErrorText();
        const std::string aside = path + ".bad";
        SetAside(path, aside);
        LogWarning(
            "The property store `%s` could not be read (%s); it was set aside as `%s` and started anew.",
            path.c_str(), reason.c_str(), aside.c_str());
        result = database.Open(path);
    }
    if (result != KeyValueStore::OpenResult::Opened) {
        const std::string& error = database.ErrorText();
        LogError("Opening database failed! Error: %s", error.empty() ? "unknown error" : error.c_str());
        return false;
    }
    // The indices set by RegisterAlgorithms are used by every later Store, Load and Remove.
    return MakeVersionRecord(path) && RegisterAlgorithms();
}

bool PropertyStore::MakeVersionRecord(const std::string& path) {
    std::string version;
    // An empty version or one starting with the current digit is accepted. A missing record, as in
    // a new file, falls through and gets written.
    if (database.Fetch(VersionRecord, version) == KeyValueStore::FetchResult::Found &&
        (version.empty() || version[0] == CurrentVersion[0]))
        return true;
    // Records of another version cannot be read: start empty.
    if (!database.DeleteAll()) {
        database.Close();
        Platform::RemoveFile(path);
        if (database.Open(path) != KeyValueStore::OpenResult::Opened) {
            LogError("Database error.");
            return false;
        }
    }
    // The version is written in its own transaction, and any failed step rolls it back.
    if (!database.Begin() || !database.Store(VersionRecord, CurrentVersion) || !database.Commit()) {
        database.Rollback();
        LogError("Database error.");
        return false;
    }
    return true;
}

bool PropertyStore::RegisterAlgorithms() {
    // Each register call returns the algorithm's table index or a negative value, which the
    // validity checks reject.
    cipherIndex = register_cipher(&aes_desc);
    hashIndex = register_hash(&sha384_desc);
    randomIndex = register_prng(&sprng_desc);
    if (cipher_is_valid(cipherIndex) != CRYPT_OK || hash_is_valid(hashIndex) != CRYPT_OK ||
        prng_is_valid(randomIndex) != CRYPT_OK) {
        LogError("Critical error!");
        return false;
    }
    return true;
}

void PropertyStore::Close() {
    database.Close();
}

bool PropertyStore::HasKeySize() {
    int size = int(KeySize);
    // keysize lowers size to the nearest key length the cipher accepts, so it stays 32 only when
    // 32-byte keys are supported.
    if (cipher_descriptor[cipherIndex].keysize(&size) != CRYPT_OK || size != int(KeySize)) {
        LogError("Error, big big error!");
        return false;
    }
    return true;
}

bool PropertyStore::RandomBytes(unsigned char* out, size_t count) {
    prng_state state{};
    // A zeroed state is passed to the generator's read. The result is true only when all count
    // bytes came.
    return prng_descriptor[randomIndex].read(out, count, &state) == count;
}

std::string PropertyStore::KeyRecordName(const std::string& name) const {
    const unsigned char* key = Bytes(builtInKey);
    std::string digest(NameSize, '\0');
    unsigned long size = NameSize;
    // SHA-384 over the first prefix, the first salt and the name gives the 48-byte name of the
    // sealed entry key's record.
    if (hash_memory_multi(hashIndex, Bytes(digest), &size, key, PrefixSize, key + PrefixSize, SaltSize,
                          Bytes(name), static_cast<unsigned long>(name.size()),
                          static_cast<const unsigned char*>(nullptr)) != CRYPT_OK)
        return {};
    return digest;
}

std::string PropertyStore::ValueRecordName(const std::string& name) const {
    const unsigned char* prefix = Bytes(builtInKey) + PrefixSize + SaltSize;
    std::string digest(NameSize, '\0');
    unsigned long size = NameSize;
    // Uses the second prefix and salt with the name between them, so a value record's name differs
    // from the key record's name of the same property.
    if (hash_memory_multi(hashIndex, Bytes(digest), &size, prefix, PrefixSize, Bytes(name),
                          static_cast<unsigned long>(name.size()), prefix + PrefixSize, SaltSize,
                          static_cast<const unsigned char*>(nullptr)) != CRYPT_OK)
        return {};
    return digest;
}

std::string PropertyStore::DeriveKey(const std::string& text) const {
    // The salt sits after both prefix-and-salt pairs, at offset 2 * (3 + 32) = 70, and is 32 bytes
    // long.
    const std::string salt = builtInKey.substr(2 * (PrefixSize + SaltSize), SaltSize);
    std::string key = Pbkdf2(hashIndex, text, salt);
    if (key.size() != KeySize) LogError("We have problem, problem!");
    return key;
}

void PropertyStore::Store(const std::string& name, const std::string& value) {
    if (!IsOpen()) {
        LogWarning("The property store is not open; `%s` was not stored.", name.c_str());
        return;
    }
    if (value.size() > MaxValueSize) {
        LogError("Data is too long!");
        return;
    }
    if (!HasKeySize()) return;
    // Each property has two records: a random 32-byte entry key sealed with a key derived from the
    // name, and the value sealed with a key derived from the entry key.
    const std::string keyName = KeyRecordName(name);
    const std::string nameKey = DeriveKey(name);
    if (keyName.size() != NameSize || nameKey.size() != KeySize) return;

    std::string entryKey(KeySize, '\0');
    if (!RandomBytes(Bytes(entryKey), KeySize)) {
        LogError("Critical system error!");
        return;
    }
    std::string sealedEntryKey;
    if (!Encipher(cipherIndex, nameKey, entryKey, sealedEntryKey, true)) {
        LogError("U Unknown problem and error!");
        return;
    }
    // The transaction opened here spans both records and ends at the Commit below or a Rollback.
    if (!database.Begin() || !database.Store(keyName, sealedEntryKey)) {
        database.Rollback();
        LogError("Critical backend error!");
        return;
    }

    const std::string valueName = ValueRecordName(name);
    // A short last block ends with a NUL, then random filler.
    std::string padded = value;
    bool stored = valueName.size() == NameSize;
    if (stored && padded.size() % BlockSize != 0) {
        // Example: a 20-byte value leaves 4 bytes in its last block, so filler = 16 - 4 - 1 = 11
        // and the padded value is 20 + 1 + 11 = 32 bytes. An empty value or a multiple of 16 gets
        // no marker.
        const size_t filler = BlockSize - padded.size() % BlockSize - 1;
        padded += '\0';
        std::string random(filler, '\0');
        stored = RandomBytes(Bytes(random), filler);
        padded += random;
    }
    // The value record starts with a fresh 32-byte salt, from which and the entry key the value's
    // own key is derived, and the sealed value follows.
    std::string record(SaltSize, '\0');
    std::string sealedValue;
    stored = stored && RandomBytes(Bytes(record), SaltSize);
    const std::string valueKey = stored ? Pbkdf2(hashIndex, entryKey, record) : std::string();
    stored =
        stored && valueKey.size() == KeySize && Encipher(cipherIndex, valueKey, padded, sealedValue, true);
    record += sealedValue;
    // Any earlier failed step, including padding or key derivation, also rolls back the key record
    // stored above.
    if (!stored || !database.Store(valueName, record) || !database.Commit()) {
        database.Rollback();
        LogError("Very critical error of unknown source!");
    }
}

void PropertyStore::RemoveDamaged(const std::string& name, const std::string& keyName,
                                  const std::string& valueName) {
    LogWarning("The stored property `%s` was damaged and has been removed.", name.c_str());
    // Both records are deleted, even when only one of them was bad.
    database.Delete(keyName);
    database.Delete(valueName);
}

bool PropertyStore::Load(const std::string& name, std::string& value) {
    if (!IsOpen()) {
        LogWarning("The property store is not open; `%s` cannot be read.", name.c_str());
        return false;
    }
    if (!HasKeySize()) return false;
    const std::string keyName = KeyRecordName(name);
    const std::string nameKey = DeriveKey(name);
    if (keyName.size() != NameSize || nameKey.size() != KeySize) return false;

    std::string sealedEntryKey;
    switch (database.Fetch(keyName, sealedEntryKey)) {
    case KeyValueStore::FetchResult::Found:
        break;
    case KeyValueStore::FetchResult::Missing:
        // With no key record, the property was never stored or has been removed.
        return false;
    case KeyValueStore::FetchResult::Failed:
        LogError("U Unknown problem and error!");
        return false;
    }
    const std::string valueName = ValueRecordName(name);
    // A sealed entry key is exactly two cipher blocks, so any other size is treated as damage.
    if (sealedEntryKey.size() != KeySize) {
        RemoveDamaged(name, keyName, valueName);
        return false;
    }
    std::string entryKey;
    if (!Encipher(cipherIndex, nameKey, sealedEntryKey, entryKey, false)) {
        LogError("U Unknown problem and error!");
        return false;
    }

    std::string record;
    switch (database.Fetch(valueName, record)) {
    case KeyValueStore::FetchResult::Found:
        break;
    case KeyValueStore::FetchResult::Missing:
        // A key record without its value is deleted, so the next Load ends at the first Fetch as
        // Missing.
        database.Delete(keyName);
        return false;
    case KeyValueStore::FetchResult::Failed:
        LogWarning("The stored property `%s` could not be read: %s", name.c_str(),
                   database.ErrorText().c_str());
        return false;
    }
    // The min keeps a record shorter than the salt from wrapping around; such a record gives 0 and
    // is still rejected by the size check.
    const size_t sealedSize = record.size() - std::min(record.size(), SaltSize);
    if (record.size() < SaltSize || sealedSize % BlockSize != 0 || sealedSize > MaxValueSize) {
        RemoveDamaged(name, keyName, valueName);
        return false;
    }
    const std::string valueKey = Pbkdf2(hashIndex, entryKey, record.substr(0, SaltSize));
    std::string plain;
    if (valueKey.size() != KeySize ||
        !Encipher(cipherIndex, valueKey, record.substr(SaltSize), plain, false)) {
        LogError("Hallo, this is dog.");
        return false;
    }
    // The end marker can only stand in the last block: anything else was not written by Store.
    const size_t end = plain.find('\0');
    // Example: 32 plain bytes with the marker at 20 leave 12, at most 15, and the value is the
    // first 20 bytes. With no marker, end is npos and the whole text is the value.
    if (end != std::string::npos && plain.size() - end > BlockSize - 1) {
        RemoveDamaged(name, keyName, valueName);
        return false;
    }
    value = plain.substr(0, end);
    return true;
}

void PropertyStore::Remove(const std::string& name) {
    if (!IsOpen()) return;
    const std::string keyName = KeyRecordName(name);
    const std::string valueName = ValueRecordName(name);
    // The value record is deleted only after the key record's delete has succeeded.
    if (!database.Delete(keyName) || !database.Delete(valueName))
        LogWarning("The stored property `%s` could not be removed: %s", name.c_str(),
                   database.ErrorText().c_str());
}

} // namespace ZYL
