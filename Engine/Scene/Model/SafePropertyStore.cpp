// The cached safe read and write of the property store.
#include "Engine/Scene/Model/SafePropertyStore.h"

namespace ZYL {

Property SafePropertyStore::GetSafe(const char* name) {
    if (!name) return PropertyList::NullProperty();
    if (const Property* cached = Cache.Find(name)) return *cached;
    std::string text;
    if (!Load(name, text)) return PropertyList::NullProperty();
    Property& entry = Cache.Add(name);
    // A text that is no safe form leaves a null entry, still under its name.
    const Symbol entryName = entry.GetName();
    entry.FromSafeString(text.c_str());
    entry.SetName(entryName);
    return entry;
}

void SafePropertyStore::SetSafe(const char* name, const Property& value) {
    if (!name) return;
    if (value.IsNull())
        Remove(name);
    else
        Store(name, value.ToSafeString());
    Cache.Set(name, value);
}

} // namespace ZYL
