// The page view of a dialog: the current document, navigation to server or local pages, and
// click handlers bound by element id. Nothing is drawn and no page script runs.
#pragma once

#include "Platform/Html/HtmlDocument.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ZYL::Platform {

// Fetches a page from a web address; nothing when it could not be fetched.
using PageLoader = std::function<std::optional<std::string>(const std::string& address)>;

class HtmlView {
public:
    HtmlView(std::string_view initialPage, PageLoader loader);

    // Shows the page at the address: http(s) through the loader, "file://" from the disk. A page
    // that cannot be had shows the view's error page; nothing is reported.
    void Navigate(const std::string& address);
    // The address of the page shown ("about:blank" before any navigation).
    const std::string& Location() const { return location; }
    // True when the page shown is the error page.
    bool ShowsErrorPage() const { return errorPage; }

    HtmlDocument& Document() { return document; }
    const HtmlDocument& Document() const { return document; }

    // Binds a click handler to an element id; handlers stay bound across navigation.
    void OnClick(const std::string& id, std::function<void()> handler);
    // A click on the element: the handler of the element or of the nearest element around it
    // that has one runs. False when the element is missing or nothing handles the click.
    bool Click(const std::string& id);

private:
    HtmlDocument document;
    PageLoader loader;
    std::string location = "about:blank";
    bool errorPage = false;
    std::map<std::string, std::function<void()>> clickHandlers;
};

// "file://" + the absolute path, percent-encoding what an address cannot hold as it is.
std::string FileAddressFromPath(const std::string& absolutePath);
// The path of a "file://" address with an absolute path ("file:///..." or "file://localhost/...");
// nothing for other addresses.
std::optional<std::string> PathFromFileAddress(const std::string& address);

} // namespace ZYL::Platform
