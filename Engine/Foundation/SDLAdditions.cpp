// SDL additions: mapping byte ranges of SDL streams, and wide-string functions on 16-bit units.
#include "Engine/Foundation/SDLAdditions.h"

#include "Platform/System/FileMapping.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

extern "C" {

// Gives back an SDL_calloc'd SDL_RWMapping, which the caller releases with SDL_UnmapRW, or null
// with the SDL error set. A size of 0 means everything from offset to the end. Stdio files get a
// platform memory mapping, and memory streams get a view straight into their buffer.
SDL_RWMapping* SDL_MapRW(SDL_RWops* rwops, Uint64 offset, Uint32 size) {
    if (!rwops) {
        SDL_InvalidParamError("rwops");
        return nullptr;
    }
    switch (rwops->type) {
    case SDL_RWOPS_STDFILE: {
        FILE* stream = rwops->hidden.stdio.fp;
        uint64_t fileSize = 0;
        if (!ZYL::Platform::QueryStreamFileSize(stream, fileSize)) {
            SDL_SetError("Could not memory map file");
            return nullptr;
        }
        if (fileSize == 0) {
            SDL_SetError("Trying to memory map empty file");
            return nullptr;
        }
        // 64-bit bounds: an offset near the top of the range must not wrap past the check.
        if (offset > fileSize || size > fileSize - offset) {
            SDL_SetError("Trying to memory map beyond end of file");
            return nullptr;
        }
        // With a 1000-byte file, offset 200 and size 0 give length 800. Offset 1000 with size 0
        // gives 0, which the next test rejects.
        const uint64_t length = size != 0 ? size : fileSize - offset;
        ZYL::Platform::MappedRange range;
        // The mapping stores its length as Uint32, so longer ranges are refused. The message
        // reports the requested size, not the computed length.
        if (length == 0 || length > UINT32_MAX ||
            !ZYL::Platform::MapStreamRange(stream, offset, length, range)) {
            SDL_SetError("Could not memory map file with requested %" SDL_PRIu64 " offset and %u size",
                         offset, static_cast<unsigned>(size));
            return nullptr;
        }
        // SDL_UnmapRW releases this struct with SDL_free, so it has to come from SDL's allocator.
        auto* mapping = static_cast<SDL_RWMapping*>(SDL_calloc(1, sizeof(SDL_RWMapping)));
        if (!mapping) {
            // The range is already mapped, so it is unmapped here before failing.
            ZYL::Platform::UnmapRange(range);
            SDL_OutOfMemory();
            return nullptr;
        }
        *mapping = {range.data, static_cast<Uint32>(length), rwops, range.base, rwops->type, range.length};
        return mapping;
    }
    case SDL_RWOPS_JNIFILE:
        SDL_SetError("Android file opened on non-android platform!");
        return nullptr;
    case SDL_RWOPS_MEMORY:
    case SDL_RWOPS_MEMORY_RO: {
        // The whole buffer from base to stop counts, whatever the stream's current read position
        // is.
        const uint64_t available = static_cast<uint64_t>(rwops->hidden.mem.stop - rwops->hidden.mem.base);
        if (offset > available || size > available - offset) {
            SDL_SetError("Value of offset+size is beyond the RWops' size");
            return nullptr;
        }
        const uint64_t length = size != 0 ? size : available - offset;
        if (length > UINT32_MAX) {
            SDL_SetError("Value of offset+size is beyond the RWops' size");
            return nullptr;
        }
        auto* mapping = static_cast<SDL_RWMapping*>(SDL_calloc(1, sizeof(SDL_RWMapping)));
        if (!mapping) {
            SDL_OutOfMemory();
            return nullptr;
        }
        *mapping = {
            rwops->hidden.mem.base + offset, static_cast<Uint32>(length), rwops, rwops, rwops->type, 0};
        return mapping;
    }
    default:
        SDL_SetError("Cannot map RWops of this type (%u)", static_cast<unsigned>(rwops->type));
        return nullptr;
    }
}

// Returns 0 or -1. The struct is freed in every case, failure included, so the pointer is dead
// afterwards. A null mapping gives -1 with an invalid-parameter error.
int SDL_UnmapRW(SDL_RWMapping* mapping) {
    if (!mapping) {
        SDL_InvalidParamError("mapping");
        return -1;
    }
    int result = 0;
    switch (mapping->type) {
    case SDL_RWOPS_STDFILE: {
        ZYL::Platform::MappedRange range;
        range.base = mapping->handle;
        range.length = mapping->viewLength;
        if (!ZYL::Platform::UnmapRange(range)) {
            SDL_SetError("Could not unmap file");
            result = -1;
        }
        break;
    }
    case SDL_RWOPS_JNIFILE:
        // SDL_MapRW never makes a mapping of this type. -1 is returned without setting an error.
        result = -1;
        break;
    case SDL_RWOPS_MEMORY:
    case SDL_RWOPS_MEMORY_RO:
        break;
    default:
        SDL_SetError("Cannot unmap RWops of this type (%u)", static_cast<unsigned>(mapping->type));
        result = -1;
        break;
    }
    SDL_free(mapping);
    return result;
}

// Compares units as unsigned 16-bit values and answers only -1, 0 or 1. For example, u"ab" against
// u"abc" meets 0 against 'c' and gives -1.
int ZYL_wcscmp(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

// Looks at no more than count units, and a count of 0 gives 0.
int ZYL_wcsncmp(const char16_t* a, const char16_t* b, size_t count) {
    for (; count > 0; --count, ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
    return 0;
}

// The equality test comes before the terminator test, so searching for unit 0 returns a pointer to
// the terminator rather than null.
const char16_t* ZYL_wcschr(const char16_t* text, char16_t unit) {
    for (;; ++text) {
        if (*text == unit) return text;
        if (*text == 0) return nullptr;
    }
}

// An empty part matches at the start of text. The inner loop also stops at the end of text,
// because text's terminator differs from any nonzero unit of part.
const char16_t* ZYL_wcsstr(const char16_t* text, const char16_t* part) {
    if (*part == 0) return text;
    for (; *text != 0; ++text) {
        size_t i = 0;
        while (part[i] != 0 && text[i] == part[i])
            ++i;
        if (part[i] == 0) return text;
    }
    return nullptr;
}

// Counts the leading units of text that are not in reject; with an empty reject this is the whole
// length.
size_t ZYL_wcscspn(const char16_t* text, const char16_t* reject) {
    size_t length = 0;
    for (; text[length] != 0; ++length)
        if (ZYL_wcschr(reject, text[length])) return length;
    return length;
}

// Keeps the strtol rules: leading space, an optional sign, a base of 0 for auto-detection, end
// left at text when no digit is read, and clamping with ERANGE on overflow.
long ZYL_wcstol(const char16_t* text, const char16_t** end, int base) {
    const char16_t* p = text;
    if (end) *end = text;
    if (base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return 0;
    }
    // Space plus the range tab through carriage return.
    while (*p == u' ' || (*p >= u'\t' && *p <= u'\r'))
        ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    auto digitOf = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'z') return c - u'a' + 10;
        if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
        // 99 is above every allowed base, so any unit that is not a letter or digit ends the digit
        // loop.
        return 99;
    };
    // "0x" counts as a prefix only when a hex digit follows; otherwise the "0" is the number.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && digitOf(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // With base 0 a leading "0" chooses octal. So "0xg" falls here and reads as 0, with end
        // just after the "0".
        base = p[0] == u'0' ? 8 : 10;
    }
    // Negatives may reach LONG_MAX + 1 in magnitude so that LONG_MIN can be represented.
    const unsigned long limit = negative ? static_cast<unsigned long>(LONG_MAX) + 1 : LONG_MAX;
    unsigned long value = 0;
    bool overflow = false;
    const char16_t* digits = p;
    for (int digit; (digit = digitOf(*p)) < base; ++p) {
        // This tests value * base + digit > limit without wrapping. In base 10 with a 64-bit long,
        // value 922337203685477580 plus digit 8 overflows, while digit 7 gives exactly LONG_MAX.
        // After an overflow, digits are still consumed so that end lands past them.
        if (value > (limit - static_cast<unsigned long>(digit)) / static_cast<unsigned long>(base))
            overflow = true;
        else
            value = value * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit);
    }
    // With no digits, end stays at text even when space or a sign was skipped.
    if (p == digits) return 0;
    if (end) *end = p;
    if (overflow) {
        errno = ERANGE;
        return negative ? LONG_MIN : LONG_MAX;
    }
    if (negative)
        return value == static_cast<unsigned long>(LONG_MAX) + 1 ? LONG_MIN : -static_cast<long>(value);
    return static_cast<long>(value);
}

} // extern "C"
