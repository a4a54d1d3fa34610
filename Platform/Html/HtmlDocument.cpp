// HTML documents over libxml2's HTML parser and tree.
#include "Platform/Html/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <strings.h>

namespace ZYL::Platform {

namespace {

// libxml2 takes strings as unsigned char; this only reinterprets the pointer and copies nothing.
const xmlChar* Chars(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

const xmlChar* Chars(const std::string& text) {
    return Chars(text.c_str());
}

// Copies libxml2's text into a std::string, so the caller may free the libxml2 buffer right after;
// a null pointer gives an empty string.
std::string Text(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The "id" attribute of an element; empty when it has none.
std::string IdOf(xmlNode* node) {
    // Only elements carry attributes. An element without an id gives the empty string, which is
    // why Data::Find refuses an empty id.
    if (node->type != XML_ELEMENT_NODE) return {};
    // xmlGetProp hands back a buffer the caller owns, freed below once copied.
    xmlChar* id = xmlGetProp(node, Chars("id"));
    std::string result = Text(id);
    xmlFree(id);
    return result;
}

// The first element with the id in document order.
xmlNode* FindById(xmlNode* node, const std::string& id) {
    // Depth first, in pre-order: a node is checked before its children, and its whole subtree
    // before its next sibling, so the match returned is the earliest in document order. Recursion
    // goes as deep as the elements nest.
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (IdOf(node) == id) return node;
        if (xmlNode* found = FindById(node->children, id)) return found;
    }
    return nullptr;
}

std::optional<std::string> Attribute(xmlNode* element, const char* name) {
    // Only a missing element gives nullopt; a missing attribute reads as an empty string, the same
    // as an empty value.
    if (!element) return std::nullopt;
    xmlChar* value = xmlGetProp(element, Chars(name));
    std::string result = Text(value);
    xmlFree(value);
    return result;
}

// The result always has a root element: text that is empty, or that the parser turns into nothing,
// gives the skeleton <html><body></body></html> built below.
xmlDoc* ParseOrEmpty(std::string_view html) {
    xmlDoc* document = nullptr;
    if (!html.empty()) {
        // The int cast holds because the constructor caps the text at 1 << 30 bytes. RECOVER mends
        // broken markup, NOERROR and NOWARNING keep the parser quiet, and NONET stops it from
        // fetching anything over the network.
        document = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    }
    if (!document) {
        document = htmlNewDoc(nullptr, nullptr);
        xmlNode* root = xmlNewDocNode(document, nullptr, Chars("html"), nullptr);
        xmlDocSetRootElement(document, root);
        xmlNewChild(root, nullptr, Chars("body"), nullptr);
    }
    return document;
}

} // namespace

// Owns the parsed document and frees it when destroyed. Copying is deleted because two copies
// would free the same tree; HtmlDocument moves by moving the unique_ptr instead.
struct HtmlDocument::Data {
    explicit Data(xmlDoc* document) : document(document) {}
    ~Data() { xmlFreeDoc(document); }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    xmlNode* Find(const std::string& id) const {
        // Without this check an empty id would match the first element that has no id, because
        // IdOf gives "" for such an element.
        if (id.empty()) return nullptr;
        return FindById(xmlDocGetRootElement(document), id);
    }

    xmlDoc* document;
};

bool IsHttpAddress(std::string_view address) {
    const auto hasScheme = [&](std::string_view scheme) {
        return address.size() > scheme.size() && strncasecmp(address.data(), scheme.data(), scheme.size()) == 0;
    };
    return hasScheme("http://") || hasScheme("https://");
}

HtmlDocument::HtmlDocument() : HtmlDocument(std::string_view()) {}

HtmlDocument::HtmlDocument(std::string_view html) {
    // libxml2 sizes are ints; a page this large is not a page.
    if (html.size() > (1u << 30)) html = {};
    data = std::make_unique<Data>(ParseOrEmpty(html));
}

HtmlDocument::~HtmlDocument() = default;
HtmlDocument::HtmlDocument(HtmlDocument&&) noexcept = default;
HtmlDocument& HtmlDocument::operator=(HtmlDocument&&) noexcept = default;

bool HtmlDocument::HasElement(const std::string& id) const {
    return data->Find(id) != nullptr;
}

std::optional<std::string> HtmlDocument::GetInnerText(const std::string& id) const {
    xmlNode* element = data->Find(id);
    if (!element) return std::nullopt;
    // xmlNodeGetContent joins the text of every text node below the element, in document order,
    // without any markup.
    xmlChar* content = xmlNodeGetContent(element);
    std::string result = Text(content);
    xmlFree(content);
    return result;
}

bool HtmlDocument::SetInnerText(const std::string& id, const std::string& text) {
    xmlNode* element = data->Find(id);
    if (!element) return false;
    // Always takes the current first child until none is left. Each child is unlinked before it is
    // freed, so the element never points at a freed node; xmlFreeNode frees the child's subtree
    // too.
    while (xmlNode* child = element->children) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    // A text node holds the characters as they are; writing the page escapes them.
    if (!text.empty()) xmlAddChild(element, xmlNewDocTextLen(data->document, Chars(text), static_cast<int>(text.size())));
    return true;
}

std::optional<std::string> HtmlDocument::GetInputValue(const std::string& id) const {
    return Attribute(data->Find(id), "value");
}

bool HtmlDocument::SetInputValue(const std::string& id, const std::string& value) {
    xmlNode* element = data->Find(id);
    if (!element) return false;
    // Works on any element that has the id, not only inputs; an existing value is replaced.
    xmlSetProp(element, Chars("value"), Chars(value));
    return true;
}

std::optional<std::string> HtmlDocument::GetImageSource(const std::string& id) const {
    return Attribute(data->Find(id), "src");
}

bool HtmlDocument::SetImageSource(const std::string& id, const std::string& source) {
    xmlNode* element = data->Find(id);
    if (!element) return false;
    // A refused source still clears "src": "javascript:x" leaves src="" and gives false, and an
    // empty source gives true.
    const bool allowed = source.empty() || IsHttpAddress(source);
    xmlSetProp(element, Chars("src"), Chars(allowed ? source : std::string()));
    return allowed;
}

std::vector<std::string> HtmlDocument::ClickPath(const std::string& id) const {
    std::vector<std::string> path;
    // Walks up through the parents for as long as they are elements, so the document node ends the
    // walk. Ancestors without an id are skipped. A missing element gives a null start and an empty
    // path.
    for (xmlNode* node = data->Find(id); node && node->type == XML_ELEMENT_NODE; node = node->parent) {
        std::string nodeId = IdOf(node);
        if (!nodeId.empty()) path.push_back(std::move(nodeId));
    }
    return path;
}

std::string HtmlDocument::ToText() const {
    xmlChar* text = nullptr;
    int size = 0;
    // Format 0 writes the tree without added indentation. The size returned is a byte count, used
    // below so that the copy does not depend on a terminator.
    htmlDocDumpMemoryFormat(data->document, &text, &size, 0);
    std::string result = text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
    xmlFree(text);
    return result;
}

} // namespace ZYL::Platform
