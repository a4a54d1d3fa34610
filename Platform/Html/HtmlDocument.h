// A page as a document: parsed with libxml2's HTML parser, its elements reached by id. Text put
// into the page becomes text nodes and attribute values, never markup.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZYL::Platform {

class HtmlDocument {
public:
    // An empty page: <html><body></body></html>.
    HtmlDocument();
    // Parses the text the way a browser would, mending what is broken; never fails.
    explicit HtmlDocument(std::string_view html);
    ~HtmlDocument();
    HtmlDocument(HtmlDocument&&) noexcept;
    HtmlDocument& operator=(HtmlDocument&&) noexcept;

    bool HasElement(const std::string& id) const;

    // The text of the element and everything inside it; nothing when there is no such element.
    std::optional<std::string> GetInnerText(const std::string& id) const;
    // Replaces the element's children by one text node. False when there is no such element.
    bool SetInnerText(const std::string& id, const std::string& text);

    // The "value" of an input element.
    std::optional<std::string> GetInputValue(const std::string& id) const;
    bool SetInputValue(const std::string& id, const std::string& value);

    // The "src" of an image element. Only http and https addresses (or none) are set; another
    // address clears the source and gives false.
    std::optional<std::string> GetImageSource(const std::string& id) const;
    bool SetImageSource(const std::string& id, const std::string& source);

    // The ids of the element and of each element around it, innermost first: the way a click
    // on it travels. Empty when there is no such element.
    std::vector<std::string> ClickPath(const std::string& id) const;

    // The document written out as HTML.
    std::string ToText() const;

private:
    struct Data;
    std::unique_ptr<Data> data;
};

// True for an address with the scheme http or https (in any case).
bool IsHttpAddress(std::string_view address);

} // namespace ZYL::Platform
