// Reads an image file whole through an SDL stream.
#include "Engine/Foundation/ImageFileData.h"

#include "Engine/Foundation/Log.h"

#include <SDL.h>

namespace ZYL {

ResultCode ImageFileData::Open(const char* path) {
    bytes.clear();
    SDL_RWops* stream = path ? SDL_RWFromFile(path, "rb") : nullptr;
    if (!stream) {
        // Decoding runs on the loader thread, where no script's stack belongs to the warning.
        LogScriptWarning(nullptr, "Could not open file {%s} (mode %s)", path ? path : "", "rb");
        return FourCC("FILF");
    }
    const Sint64 size = SDL_RWsize(stream);
    ResultCode result = 0;
    if (size <= 0) {
        result = FourCC("FILH");
    } else {
        bytes.resize(size_t(size));
        if (SDL_RWread(stream, bytes.data(), 1, bytes.size()) != bytes.size()) {
            bytes.clear();
            result = FourCC("FILH");
        }
    }
    SDL_RWclose(stream);
    return result;
}

} // namespace ZYL
