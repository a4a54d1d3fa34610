// Text forms of numbers: display text ("%g"), saved text that reads back to the same value, and
// a correctly rounded reader with the engine's number syntax (ParseDouble's).
#pragma once

#include <cstddef>
#include <string>

namespace ZYL {

// Takes exactly the text ParseDouble takes (blanks and tabs, sign, digits, fraction, exponent
// clamped to 308) but rounds the value correctly, so saved numbers keep their exact value.
// Returns the first character not used.
const char* ParseSavedNumber(const char* text, double& out);

// "%g": six significant digits. For text meant for people (logs, labels, property text).
std::string FormatDisplayNumber(double value);

// Writes "%g" when that reads back (through ParseSavedNumber) to the same value, otherwise the
// fewest digits that do; an infinity as a number that overflows again. Returns the length written.
constexpr size_t SavedNumberBufferSize = 48;
size_t FormatSavedNumber(char* buffer, double value);
// The same for a float field, which is read back through a double and narrowed.
size_t FormatSavedFloat(char* buffer, float value);

} // namespace ZYL
