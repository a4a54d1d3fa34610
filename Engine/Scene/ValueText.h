// Text forms of numbers: display text ("%g"), saved text that reads back to the same value, and
// a correctly rounded reader with the engine's number syntax.
#pragma once

#include <cstddef>
#include <string>

namespace ZYL {

// Reads a number with the engine's syntax: blanks and tabs, an optional sign, digits, an optional
// fraction, an optional exponent (clamped to 308, no digits meaning 0). Unlike a digit-by-digit
// sum the value is correctly rounded, so saved numbers keep their exact value. Text without digits
// gives 0. Returns the first character not used.
const char* ParseSavedNumber(const char* text, double& out);

// "%g": six significant digits. For text meant for people (logs, labels, property text).
std::string FormatDisplayNumber(double value);

// Writes "%g" when that reads back (through ParseSavedNumber) to the same value, otherwise the
// fewest digits that do. Returns the length written.
constexpr size_t SavedNumberBufferSize = 48;
size_t FormatSavedNumber(char* buffer, double value);
// The same for a float field, which is read back through a double and narrowed.
size_t FormatSavedFloat(char* buffer, float value);

// Standard base64 alphabet; stops at the end, at "=" or at any other character. A final group of
// two or three characters gives one or two bytes.
void DecodeSavedBase64(const char* text, std::string& out);

} // namespace ZYL
