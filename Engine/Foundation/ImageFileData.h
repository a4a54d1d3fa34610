// The whole contents of an image file, held for the time of one decode.
#pragma once

#include "Engine/Foundation/Strings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZYL {

class ImageFileData {
public:
    // 0, or the file layer's code: FILF when the file cannot be opened, FILH when it cannot be read.
    ResultCode Open(const char* path);
    const uint8_t* Data() const { return bytes.data(); }
    size_t Size() const { return bytes.size(); }

private:
    std::vector<uint8_t> bytes;
};

} // namespace ZYL
