// The enum tables: global Lua tables of engine constants, made once at start-up.
#pragma once

#include <cstdint>
#include <span>

struct lua_State;

namespace ZYL {

struct EnumEntry {
    const char* Name;
    int32_t Value;
};

struct EnumTable {
    const char* Name;
    std::span<const EnumEntry> Entries;
};

// The 31 tables in the order they are made, each with its entries in order.
std::span<const EnumTable> EnumTables();
// Makes every table and stores it as a global, replacing what the scripts had there.
void CreateEnumTables(lua_State* state);

} // namespace ZYL
