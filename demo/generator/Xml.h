// Writing the engine's XML dialect for the demo's definition files: elements close with "</>",
// texts go in CDATA, lists are "elements" with "e" items. Readers find fields by name, so a
// definition holds only the fields that differ from the defaults.
#pragma once

#include <string>
#include <vector>

namespace Demo::Xml {

inline std::string Text(const std::string& text) {
    return "<![CDATA[" + text + "]]>";
}
inline std::string Field(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</>";
}
inline std::string List(const std::string& name, const std::vector<std::string>& items) {
    std::string text = "<" + name + "><elements count=\"" + std::to_string(items.size()) + "\">";
    for (const std::string& item : items)
        text += "<e>" + item + "</>";
    return text + "</></>";
}
inline std::string Point(float x, float y) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g;%g", x, y);
    return buffer;
}

} // namespace Demo::Xml
