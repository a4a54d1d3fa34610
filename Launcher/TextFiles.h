// The launcher's small text files ("game.dat", "featuredgames.dat"): lines without CR or BOM.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ZYL {

std::string_view WithoutByteOrderMark(std::string_view text);
std::string_view WithoutCarriageReturn(std::string_view line);

// Reads at most `maxLines` lines of the file, each without its line end; a UTF-8 byte-order mark
// at the start and a CR before each line feed are dropped. False when the file cannot be read.
bool ReadTextLines(const std::string& path, int maxLines, std::vector<std::string>& lines);

} // namespace ZYL
