// The property store with its cache of parsed safe values: the safe global properties as the
// Game reads and writes them. The store itself keeps text; the values are Properties, which
// belong to the object model, so the cache lives here.
#pragma once

#include "Engine/Foundation/Storage/PropertyStore.h"
#include "Engine/Scene/Model/Property.h"

namespace ZYL {

class SafePropertyStore : public PropertyStore {
public:
    // The cached value; else the stored record, parsed from its safe text form into a new cache
    // entry (null when the text is not a safe form); else the shared null property, not cached.
    Property GetSafe(const char* name);
    // Stores the value's safe text form, or removes the record for a null value; the cache takes
    // the value either way.
    void SetSafe(const char* name, const Property& value);
    const PropertyList& GetCache() const { return Cache; }
    void ClearCache() { Cache.Clear(); }

private:
    PropertyList Cache;
};

} // namespace ZYL
