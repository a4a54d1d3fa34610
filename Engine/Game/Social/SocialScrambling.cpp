// The scrambling key setting and the byte combination.
#include "Engine/Game/Social/SocialScrambling.h"

#include "Engine/Foundation/Core/Log.h"

namespace ZYL::Social {

namespace {

// Value 0 to 15 of one hex digit in either case; any other character gives -1, which makes
// ParseSocialsKey refuse the whole key.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<SocialsKey> ParseSocialsKey(std::string_view hex) {
    // Two digits make one byte, so only exactly 32 characters can fill the 16 bytes; an empty or
    // odd-length string gives nothing.
    if (hex.size() != SocialsKeySize * 2) return std::nullopt;
    SocialsKey key{};
    for (size_t i = 0; i < SocialsKeySize; ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        key[i] = static_cast<uint8_t>(high * 16 + low);
        // For example "9F" gives 9*16+15 = 159 and is kept, while "7F" gives 127, below 0x80, and
        // refuses the key.
        if (key[i] < 0x80) return std::nullopt;
    }
    return key;
}

SocialsKey CurrentSocialsKey() {
    if (std::optional<SocialsKey> key = ParseSocialsKey(cvSocialsKey.Get())) return *key;
    LogWarning("cvSocialsKey must be 32 hex digits whose bytes are all 80 or above; the built-in key is used");
    // The default is dereferenced unchecked, so it must pass the same rules as the setting.
    return *ParseSocialsKey(cvSocialsKey.GetDefault());
}

void ScrambleSocials(std::string& bytes, const SocialsKey& key) {
    // Byte i uses key[i % 16], so byte 17 uses key[1]; applying the same key twice restores the
    // bytes.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ key[i % SocialsKeySize]);
}

} // namespace ZYL::Social
