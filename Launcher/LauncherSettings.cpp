// Launcher settings from the build and the environment.
#include "Launcher/LauncherSettings.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <strings.h>

#ifndef ZYL_PORTICO_SERVER_DEFAULT
// Without a value from the build the launcher is offline unless PORTICO_SERVER is set.
#define ZYL_PORTICO_SERVER_DEFAULT ""
#endif

namespace ZYL {

namespace {

std::optional<LauncherSettings>& CurrentSettings() {
    // This is created empty on the first call and stays empty until settings are read or set.
    static std::optional<LauncherSettings> settings;
    return settings;
}

} // namespace

std::string NormaliseServerAddress(const std::string& address) {
    std::string base = address;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (strncasecmp(base.c_str(), "http://", 7) != 0 && strncasecmp(base.c_str(), "https://", 8) != 0) return {};
    CURLU* url = curl_url();
    if (!url) return {};
    // libcurl's parse only decides validity; the text returned is the trimmed input, not libcurl's
    // rewritten form of it.
    const bool valid = curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK;
    curl_url_cleanup(url);
    return valid ? base : std::string();
}

LauncherSettings ReadLauncherSettings() {
    LauncherSettings settings;
    const char* server = std::getenv("PORTICO_SERVER");
    // A variable that is set but empty is used as it is, so it means offline rather than falling
    // back to the build's value.
    const std::string configured = server ? server : ZYL_PORTICO_SERVER_DEFAULT;
    settings.serverAddress = NormaliseServerAddress(configured);
    if (settings.serverAddress.empty() && !configured.empty())
        std::fprintf(stderr, "portico: the server address \"%s\" is not an http or https address; working offline\n",
                     configured.c_str());
    if (const char* timeout = std::getenv("PORTICO_HTTP_TIMEOUT_MS")) {
        char* end = nullptr;
        const long value = std::strtol(timeout, &end, 10);
        // The whole text must be a positive decimal. "2500" is taken; "25ms", "0" and "-5" keep
        // the default of 10000.
        if (end != timeout && *end == '\0' && value > 0) settings.requestTimeoutMs = value;
    }
    // The connect time-out never exceeds the whole request: a request time-out of 3000 lowers it
    // from 5000 to 3000.
    if (settings.connectTimeoutMs > settings.requestTimeoutMs) settings.connectTimeoutMs = settings.requestTimeoutMs;
    return settings;
}

const LauncherSettings& GetLauncherSettings() {
    // Later calls return the same object. A call to SetLauncherSettings before the first use means
    // the environment is never read.
    if (!CurrentSettings()) CurrentSettings() = ReadLauncherSettings();
    return *CurrentSettings();
}

void SetLauncherSettings(LauncherSettings settings) {
    CurrentSettings() = std::move(settings);
}

} // namespace ZYL
