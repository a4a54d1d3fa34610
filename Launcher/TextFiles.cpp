// Line reading for the launcher's text files, written by Windows tools as often as not.
#include "Launcher/TextFiles.h"

#include <filesystem>
#include <fstream>

namespace ZYL {

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

std::string_view WithoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool ReadTextLines(const std::string& path, int maxLines, std::vector<std::string>& lines) {
    std::error_code error;
    // A folder opens like a file here but cannot be read.
    if (std::filesystem::is_directory(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string line;
    // A line longer than this is not a line of these files; reading stops there.
    constexpr size_t MaxLineLength = 64 * 1024;
    for (int i = 0; i < maxLines && std::getline(file, line); ++i) {
        if (line.size() > MaxLineLength) line.resize(MaxLineLength);
        std::string_view text = WithoutCarriageReturn(line);
        if (i == 0) text = WithoutByteOrderMark(text);
        lines.emplace_back(text);
    }
    return !file.bad();
}

} // namespace ZYL
