// Precompiled Lua chunks: header check, loading from bytes, dumping without debug information.
#include "Engine/Game/Script/ScriptChunk.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ZYL {

namespace {

// Signature, version, format, byte order, four type sizes, number kind and the six tail bytes.
constexpr size_t ChunkHeaderSize = 18;

// Writer for lua_dump that appends each block to the std::string passed as target. An exception
// from append, such as a failed allocation, becomes the nonzero status that stops lua_dump instead
// of escaping into Lua's C code.
int AppendBlock(lua_State*, const void* block, size_t size, void* target) {
    try {
        static_cast<std::string*>(target)->append(static_cast<const char*>(block), size);
        return 0;
    } catch (...) {
        return 1;
    }
}

// Input for ReadWholeChunk: the whole chunk in one buffer, plus a flag that records whether it was
// already handed out.
struct ChunkReader {
    const char* data;
    size_t size;
    bool given;
};

const char* ReadWholeChunk(lua_State*, void* reader, size_t* size) {
    auto* chunk = static_cast<ChunkReader*>(reader);
    // The first call hands over the whole buffer. Every later call, and any call on an empty
    // buffer, returns nullptr with size 0, which lua_load reads as the end of input.
    if (chunk->given || chunk->size == 0) {
        *size = 0;
        return nullptr;
    }
    chunk->given = true;
    *size = chunk->size;
    return chunk->data;
}

// Copies the parts of a function a stripped chunk keeps, and replaces its debug information by
// empty lists. Every count is checked against the bytes left before it is used.
class ChunkStripper {
public:
    explicit ChunkStripper(const std::string& chunk) : in(chunk) {}

    // The header bytes are copied verbatim. Success needs the main function to parse and every
    // input byte to be consumed, so trailing data rejects the chunk.
    bool Run(std::string& out) {
        out.assign(in, 0, ChunkHeaderSize);
        pos = ChunkHeaderSize;
        return Function(out, 0) && pos == in.size();
    }

private:
    static constexpr int MaxDepth = 256;

    bool Take(size_t count, std::string* out) {
        // pos never exceeds in.size(), so comparing against the remaining bytes cannot wrap the
        // way pos + count could. A null out skips the bytes.
        if (count > in.size() - pos) return false;
        if (out) out->append(in, pos, count);
        pos += count;
        return true;
    }
    bool Int(int& value, std::string* out) {
        // Counts are read in host byte order and negatives are rejected; the header has already
        // been matched against this build.
        if (sizeof value > in.size() - pos) return false;
        std::memcpy(&value, in.data() + pos, sizeof value);
        return value >= 0 && Take(sizeof value, out);
    }
    // The size is read but not copied, because debug strings are skipped and constant strings are
    // copied whole by their caller.
    bool Size(size_t& value) {
        if (sizeof value > in.size() - pos) return false;
        std::memcpy(&value, in.data() + pos, sizeof value);
        pos += sizeof value;
        return true;
    }
    bool SkipString() {
        size_t length = 0;
        return Size(length) && Take(length, nullptr);
    }
    bool Items(std::string* out, size_t itemSize) {
        int count = 0;
        if (!Int(count, out)) return false;
        // Dividing the remaining bytes avoids overflowing count * itemSize. For example, 10 bytes
        // left with itemSize 4 allow at most 2 items.
        if (static_cast<size_t>(count) > (in.size() - pos) / itemSize) return false;
        return Take(static_cast<size_t>(count) * itemSize, out);
    }
    static void WriteZeroInt(std::string& out) { out.append(sizeof(int), '\0'); }

    bool Function(std::string& out, int depth) {
        // Nesting deeper than MaxDepth fails instead of recursing further.
        if (depth > MaxDepth) return false;
        // Line numbers, parameter count, vararg flag and stack size; then the code.
        if (!Take(2 * sizeof(int) + 3, &out) || !Items(&out, sizeof(uint32_t))) return false;
        int constants = 0;
        if (!Int(constants, &out)) return false;
        for (int i = 0; i < constants; ++i) {
            if (!Take(1, &out)) return false;
            // The tag byte just copied is read back from out. An unknown tag rejects the whole
            // chunk.
            switch (out.back()) {
            case LUA_TNIL:
                break;
            case LUA_TBOOLEAN:
                if (!Take(1, &out)) return false;
                break;
            case LUA_TNUMBER:
                if (!Take(sizeof(lua_Number), &out)) return false;
                break;
            case LUA_TSTRING: {
                // A string constant is copied together with its size prefix, by appending the
                // range from start once both have been checked.
                const size_t start = pos;
                size_t length = 0;
                if (!Size(length) || !Take(length, nullptr)) return false;
                out.append(in, start, pos - start);
                break;
            }
            default:
                return false;
            }
        }
        int functions = 0;
        if (!Int(functions, &out)) return false;
        for (int i = 0; i < functions; ++i)
            if (!Function(out, depth + 1)) return false;
        if (!Items(&out, 2)) return false;
        // Debug information: source name, line table, locals, upvalue names.
        if (!SkipString() || !Items(nullptr, sizeof(int))) return false;
        int locals = 0;
        if (!Int(locals, nullptr)) return false;
        for (int i = 0; i < locals; ++i)
            if (!SkipString() || !Take(2 * sizeof(int), nullptr)) return false;
        int upvalueNames = 0;
        if (!Int(upvalueNames, nullptr)) return false;
        for (int i = 0; i < upvalueNames; ++i)
            if (!SkipString()) return false;
        // These stand in for the skipped debug information: a zero-size source string, then zero
        // counts for line info, locals and upvalue names, in the order they were read.
        out.append(sizeof(size_t), '\0');
        WriteZeroInt(out);
        WriteZeroInt(out);
        WriteZeroInt(out);
        return true;
    }

    const std::string& in;
    size_t pos = 0;
};

} // namespace

const std::string& RunningChunkHeader() {
    // The header is computed once, by dumping an empty chunk in a fresh state and truncating it to
    // ChunkHeaderSize. If the state or the load fails, the header comes out shorter, and both
    // users below then treat every chunk as a mismatch.
    static const std::string header = [] {
        std::string chunk;
        lua_State* state = luaL_newstate();
        if (state && luaL_loadstring(state, "return") == LUA_OK) lua_dump(state, AppendBlock, &chunk);
        if (state) lua_close(state);
        chunk.resize(std::min(chunk.size(), ChunkHeaderSize));
        return chunk;
    }();
    return header;
}

bool IsPrecompiledChunk(const char* data, size_t size) {
    // Only the first byte is tested. Anything else is handed to lua_load as source text.
    return size > 0 && data && data[0] == LUA_SIGNATURE[0];
}

int LoadChunkBytes(lua_State* state, const char* data, size_t size, const char* name) {
    if (IsPrecompiledChunk(data, size)) {
        const std::string& header = RunningChunkHeader();
        // A precompiled chunk must match this build's header byte for byte. Otherwise an error
        // message is pushed and LUA_ERRSYNTAX is returned without calling lua_load.
        if (header.size() != ChunkHeaderSize || size < header.size() ||
            std::memcmp(data, header.data(), header.size()) != 0) {
            lua_pushfstring(state, "%s: precompiled chunk made for another Lua build", name);
            return LUA_ERRSYNTAX;
        }
    }
    ChunkReader reader{data, size, false};
    // A null mode lets lua_load accept either text or binary chunks.
    return lua_load(state, ReadWholeChunk, &reader, name, nullptr);
}

bool DumpFunction(lua_State* state, int index, std::string& out) {
    out.clear();
    // Only Lua functions can be dumped. C functions and non-functions return false with out left
    // empty.
    if (!lua_isfunction(state, index) || lua_iscfunction(state, index)) return false;
    // lua_dump works on the top of the stack, so a copy is pushed there and popped afterwards,
    // leaving the stack as it was.
    lua_pushvalue(state, index);
    const bool dumped = lua_dump(state, AppendBlock, &out) == 0;
    lua_pop(state, 1);
    if (!dumped) {
        out.clear();
        return false;
    }
    // The stripping result is ignored. If stripping fails, out keeps the full dump.
    StripChunkDebugInfo(out);
    return true;
}

bool StripChunkDebugInfo(std::string& chunk) {
    const std::string& header = RunningChunkHeader();
    // Chunks from another build are refused, because the stripper reads ints and sizes with this
    // build's layout.
    if (chunk.size() < ChunkHeaderSize || chunk.compare(0, ChunkHeaderSize, header) != 0) return false;
    std::string stripped;
    if (!ChunkStripper(chunk).Run(stripped)) return false;
    // The chunk is replaced only after a complete parse. On any failure the caller's string is
    // left unchanged.
    chunk.swap(stripped);
    return true;
}

} // namespace ZYL
