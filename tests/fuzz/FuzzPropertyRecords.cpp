// The property store's two enciphered records of one property, as found in a player's
// ".properties" file: the first byte gives the size of the name's key record, the rest of the
// input after that record is the value record.
#include "Engine/Foundation/Storage/KeyValueStore.h"
#include "Engine/Foundation/Storage/PropertyStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

ZYL::PropertyStore store;
// A second connection to the same file writes the records as an editor of the file would.
ZYL::KeyValueStore records;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace ZYL;
    Fuzz::QuietEngine();
    if (!store.Open(Fuzz::WorkFolder())) std::abort();
    if (records.Open(Fuzz::WorkFolder() + ".properties") != KeyValueStore::OpenResult::Opened) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZYL;
    if (size == 0) return 0;
    const std::string_view input = Fuzz::AsText(data + 1, size - 1);
    const size_t keySize = std::min<size_t>(data[0], input.size());
    const std::string name = "Fuzz";
    records.Store(store.KeyRecordName(name), input.substr(0, keySize));
    records.Store(store.ValueRecordName(name), input.substr(keySize));
    std::string value;
    if (store.Load(name, value) && value.size() > PropertyStore::MaxValueSize) __builtin_trap();
    store.Remove(name);
    return 0;
}
