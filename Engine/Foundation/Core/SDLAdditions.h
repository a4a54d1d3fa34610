// The engine's additions to SDL: read-only mapping of a stream's byte range, string functions on
// 16-bit units, and cursors loaded from Windows cursor files.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// A mapped byte range of an SDL stream. `handle` is the file mapping for file streams and the
// stream itself for memory streams. The stream may be closed before the range is unmapped.
typedef struct SDL_RWMapping {
    const void* data;
    Uint32 size;
    SDL_RWops* rwops;
    void* handle;
    Uint32 type;       // the stream's type when it was mapped
    size_t viewLength; // bytes the system mapped from `handle` (file streams)
} SDL_RWMapping;

// Maps `size` bytes from `offset` read-only (size 0: up to the end). Null with SDL's error text
// set on failure. Memory streams are mapped without a copy.
SDL_RWMapping* SDL_MapRW(SDL_RWops* rwops, Uint64 offset, Uint32 size);
// 0, or -1 with SDL's error text set. Frees the record in every case but a null one.
int SDL_UnmapRW(SDL_RWMapping* mapping);

// A colour cursor made from a Windows cursor file (".cur", ".ico" or the first frame of an
// animated ".ani"). Null with SDL's error text set when the file does not load.
SDL_Cursor* SDL_LoadSystemCursor(const char* path);

// The C library's wide-string functions on 16-bit units (SDL's own take 32-bit wchar_t).
// Comparisons give -1, 0 or 1, comparing units as unsigned numbers.
int ZYL_wcscmp(const char16_t* a, const char16_t* b);
int ZYL_wcsncmp(const char16_t* a, const char16_t* b, size_t count);
const char16_t* ZYL_wcschr(const char16_t* text, char16_t unit);
const char16_t* ZYL_wcsstr(const char16_t* text, const char16_t* part);
size_t ZYL_wcscspn(const char16_t* text, const char16_t* reject);
// Whitespace, sign, "0x"/"0" prefixes and overflow (LONG_MIN/LONG_MAX, errno ERANGE) as strtol.
long ZYL_wcstol(const char16_t* text, const char16_t** end, int base);

} // extern "C"

namespace ZYL {

// Decodes a cursor, icon or animated-cursor file held in memory into a new 32-bit surface
// (SDL_PIXELFORMAT_BGRA32, straight alpha) and its hot spot. Of several images the one nearest
// 32 pixels is taken. Null with SDL's error text set when the data is not usable.
SDL_Surface* DecodeCursorImage(const void* data, size_t size, int& hotX, int& hotY);

} // namespace ZYL
