// The intern pool and the engine's text routines.
#include "Engine/Foundation/Strings.h"

#include <cstring>
#include <set>

namespace ZYL {

namespace {

struct UnsignedLess {
    using is_transparent = void;
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Never destroyed: symbols stay valid while static destructors run at exit.
std::set<const char*, UnsignedLess>& InternPool() {
    static auto* pool = new std::set<const char*, UnsignedLess>();
    return *pool;
}

const char EmptySymbol[] = "";

} // namespace

Symbol InternString(const char* text) {
    if (!text || !*text) return EmptySymbol;
    auto& pool = InternPool();
    auto found = pool.find(text);
    if (found != pool.end()) return *found;
    const size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    pool.insert(copy);
    return copy;
}

void FreeInternPool() {
    auto& pool = InternPool();
    for (const char* text : pool) delete[] text;
    pool.clear();
}

} // namespace ZYL
