// Precompiled Lua chunks: the running Lua's own header, loading a chunk from bytes, writing a
// function with its debug information left out.
#pragma once

#include <cstddef>
#include <string>

struct lua_State;

namespace ZYL {

// The header this Lua writes in front of every precompiled chunk (size_t and number sizes included).
const std::string& RunningChunkHeader();
// True for bytes that start with Lua's binary-chunk signature.
bool IsPrecompiledChunk(const char* data, size_t size);
// Loads source or precompiled bytes as one function on the top of the stack. A precompiled
// chunk whose header is not the running Lua's is refused with a message; the result is
// lua_load's, with the message on the top on failure.
int LoadChunkBytes(lua_State* state, const char* data, size_t size, const char* name);
// Writes the Lua function at `index` as a precompiled chunk without debug information.
// False, and nothing written, when the value is not a Lua function.
bool DumpFunction(lua_State* state, int index, std::string& out);
// Rewrites a precompiled chunk of the running Lua with its debug information left out. False,
// and the chunk unchanged, when the bytes do not parse as such a chunk.
bool StripChunkDebugInfo(std::string& chunk);

} // namespace ZYL
