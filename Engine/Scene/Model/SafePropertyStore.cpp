// The cached safe read and write of the property store.
#include "Engine/Scene/Model/SafePropertyStore.h"

namespace ZYL {

Property SafePropertyStore::GetSafe(const char* name) {
    if (!name) return PropertyList::NullProperty();
    if (const Property* cached = Cache.Find(name)) return *cached;
    std::string text;
    if (!Load(name, text)) return PropertyList::NullProperty();
    // A text that is no safe form leaves a null entry, still under its name.
    Property value;
    value.FromSafeString(text.c_str());
    return Cache.Add(name, value);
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
