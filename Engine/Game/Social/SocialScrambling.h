// The scrambling of "data/socials.json": every byte combined by exclusive or with a 16-byte key,
// the key index starting at 0 with the file's first byte. The key is the console variable
// `cvSocialsKey` (32 hex digits, settable from "data/config.lua"); every key byte has its high bit
// set, so a file of plain ASCII text never descrambles into JSON by accident.
#pragma once

#include "Engine/Foundation/Core/CVar.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZYL::Social {

inline constexpr size_t SocialsKeySize = 16;
using SocialsKey = std::array<uint8_t, SocialsKeySize>;

// 32 hex digits whose 16 bytes all have their high bit set; nothing otherwise.
std::optional<SocialsKey> ParseSocialsKey(std::string_view hex);
// The setting's key; a setting that is not a usable key warns and gives the built-in default.
SocialsKey CurrentSocialsKey();
// Scrambles or unscrambles (the same operation) in place.
void ScrambleSocials(std::string& bytes, const SocialsKey& key);

} // namespace ZYL::Social
