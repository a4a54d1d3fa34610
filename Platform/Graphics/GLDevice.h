// The OpenGL 3.3 core backend of the graphics device layer.
#pragma once

#include "Platform/Graphics/GraphicsDevice.h"

#include <cstdint>
#include <vector>

namespace ZYL::Gfx {

// Fixed attribute locations of the vertex inputs: position 0, texture coordinates 1-8, colours 9-10.
constexpr uint32_t AttributeLocation(DeclUsage usage, uint32_t index) {
    return usage == DeclUsage::Position ? 0 : usage == DeclUsage::TexCoord ? 1 + index : 9 + index;
}

// Presents the back buffer into the window's own back buffer without swapping and reads that back
// (A8R8G8B8, rows top first). For checking what a present shows. False for other devices.
bool ReadPresentedWindow(Device* device, std::vector<uint32_t>& out, uint32_t& width, uint32_t& height);
// True when the device draws its back buffer straight into the window (no off-screen copy).
bool PresentsDirectly(Device* device);

} // namespace ZYL::Gfx
