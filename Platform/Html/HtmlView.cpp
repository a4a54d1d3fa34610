// Page view: navigation and click dispatch over HtmlDocument.
#include "Platform/Html/HtmlView.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace ZYL::Platform {

namespace {

// Parsed in place of any page that could not be loaded or read.
const char* const ErrorPage =
    "<html><head><title>Page not available</title></head>"
    "<body><h1>This page is not available</h1></body></html>";

// Local pages are small; a larger file is not one of them.
constexpr std::uintmax_t MaxLocalPageBytes = 4u << 20;

// Missing paths, directories and files over 4 MiB (4 << 20 = 4194304 bytes) give nothing. The
// error_code overloads report failures through error instead of throwing.
std::optional<std::string> ReadLocalPage(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > MaxLocalPageBytes) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text(std::istreambuf_iterator<char>(file), {});
    // Reaching the end of the file sets only eofbit and failbit; badbit means the read itself
    // failed.
    if (file.bad()) return std::nullopt;
    return text;
}

// Gives -1 for anything that is not a hex digit, which is how PathFromFileAddress spots a stray
// '%'.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

HtmlView::HtmlView(std::string_view initialPage, PageLoader loader)
    : document(initialPage), loader(std::move(loader)) {}

void HtmlView::Navigate(const std::string& address) {
    std::optional<std::string> page;
    if (IsHttpAddress(address)) {
        if (loader) page = loader(address);
    } else if (std::optional<std::string> path = PathFromFileAddress(address)) {
        page = ReadLocalPage(*path);
    }
    location = address;
    errorPage = !page;
    // The old document is freed by the move assignment. Click handlers live in the view, not the
    // document, so they survive it.
    document = HtmlDocument(page ? std::string_view(*page) : std::string_view(ErrorPage));
}

void HtmlView::OnClick(const std::string& id, std::function<void()> handler) {
    // Binding an id a second time replaces its earlier handler.
    clickHandlers[id] = std::move(handler);
}

bool HtmlView::Click(const std::string& id) {
    // The path is computed once, before any handler runs, and lists the innermost element first.
    // Only the first element with a handler is served; elements further out do not see the click.
    for (const std::string& target : document.ClickPath(id)) {
        const auto handler = clickHandlers.find(target);
        if (handler == clickHandlers.end()) continue;
        // Copied: a handler may navigate or rebind.
        const std::function<void()> run = handler->second;
        run();
        return true;
    }
    return false;
}

std::string FileAddressFromPath(const std::string& absolutePath) {
    static const char digits[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += digits[c >> 4];
            address += digits[c & 15];
        }
    }
    return address;
}

std::optional<std::string> PathFromFileAddress(const std::string& address) {
    std::string_view rest = address;
    if (rest.size() < 7 || strncasecmp(rest.data(), "file://", 7) != 0) return std::nullopt;
    rest.remove_prefix(7);
    if (rest.size() >= 9 && strncasecmp(rest.data(), "localhost", 9) == 0) rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Anything from a query or fragment mark onward is not part of the path.
        if (rest[i] == '?' || rest[i] == '#') break;
        // i + 2 < size makes sure both digits exist. A '%' without two hex digits after it is kept
        // as it is, so "%4" stays literal while "%2F" becomes '/'.
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            const char decoded = static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            // A NUL would cut the path short somewhere else.
            if (decoded == '\0') return std::nullopt;
            path += decoded;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // The path is not normalised: ".." segments and doubled slashes come back as written.
    return path;
}

} // namespace ZYL::Platform
