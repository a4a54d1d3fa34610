// HTTP requests through libcurl's easy interface, bounded in time and size.
#include "Launcher/Http.h"

#include "Launcher/LauncherSettings.h"

#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <strings.h>

namespace ZYL {

namespace {

bool IsHttpAddress(const std::string& address) {
    // This is only a case-insensitive prefix test; the rest of the address is checked when libcurl
    // parses it.
    return strncasecmp(address.c_str(), "http://", 7) == 0 || strncasecmp(address.c_str(), "https://", 8) == 0;
}

bool IsLoopbackHost(const std::string& address) {
    CURLU* url = curl_url();
    if (!url) return false;
    char* host = nullptr;
    bool loopback = false;
    // The address is parsed with libcurl's URL interface. The host string and the handle are freed
    // on every path; curl_free accepts the null left by a failed parse.
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        // libcurl gives IPv6 hosts inside brackets, hence "[::1]". Any other name for this machine
        // is not recognised and keeps the environment's proxy.
        loopback = std::strcmp(host, "127.0.0.1") == 0 || std::strcmp(host, "[::1]") == 0 ||
                   strcasecmp(host, "localhost") == 0;
    }
    curl_free(host);
    curl_url_cleanup(url);
    return loopback;
}

// Scheme, host and port of an address, lower-cased; nothing when it does not parse.
std::optional<std::string> Origin(const std::string& address) {
    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<std::string> origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        std::string text = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        origin = text;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(url);
    return origin;
}

// Runs one request; the reply when the server answered with a status below 400.
std::optional<std::string> Perform(const std::string& address, const std::string* postBody) {
    // An empty or non-http(s) address is refused before any handle exists, so it never reaches
    // libcurl.
    if (!IsHttpAddress(address)) return std::nullopt;
    CURL* handle = curl_easy_init();
    if (!handle) return std::nullopt;
    const LauncherSettings& settings = GetLauncherSettings();
    ReplyBuffer reply;
    // AppendResponseData enforces this limit on each chunk as it arrives.
    reply.limit = settings.maxReplyBytes;

    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    // Only http and https may be used for the transfer.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // This keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, settings.requestTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendResponseData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    // A proxy from the environment must not see requests meant for this machine.
    if (IsLoopbackHost(address)) curl_easy_setopt(handle, CURLOPT_PROXY, "");
    if (postBody) {
        // The size is set explicitly, so the body is sent as its exact bytes, and an empty body
        // still makes a POST. libcurl does not copy POSTFIELDS, so the body must outlive
        // curl_easy_perform; the caller's reference does.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, postBody->c_str());
    }
    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    // status stays 0 when no response arrived; in that case result already reports the failure.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(handle);
    // Redirects are not followed, so the body of a 3xx reply is returned as the answer.
    if (result != CURLE_OK || status >= 400) return std::nullopt;
    return std::move(reply.bytes);
}

} // namespace

bool IsAddressOnServer(const std::string& address) {
    const std::string& base = GetLauncherSettings().serverAddress;
    // Offline, no address counts as on the server. Only the origins are compared, so the path, the
    // query and the case of the scheme or host do not matter, but a different port or scheme does.
    if (base.empty() || !IsHttpAddress(address)) return false;
    const std::optional<std::string> server = Origin(base);
    return server && Origin(address) == server;
}

std::string ServerAddress(const std::string& path) {
    const std::string& base = GetLauncherSettings().serverAddress;
    // No "/" is added between the two: the base never ends with "/" and the paths begin with one.
    return base.empty() ? std::string() : base + path;
}

namespace {
// Percent-encodes every byte that `keep` refuses.
template <typename Keep> std::string PercentEncode(std::string_view text, Keep keep) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (keep(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // The high four bits come first, then the low four. "&" (0x26) becomes "%26" and the
            // byte 0xC3 becomes "%C3".
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    return encoded;
}
} // namespace

std::string EncodeFormValue(std::string_view value) {
    return PercentEncode(value, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~';
    });
}

std::string EncodeAddressCharacters(std::string_view address) {
    // Bytes above 0x7F are not refused by this test, so they stay as they are.
    return PercentEncode(address, [](unsigned char c) { return c > 0x20 && c != 0x7F; });
}

std::string HttpPost(const std::string& notConnectedText, const std::string& address, const std::string& body) {
    std::optional<std::string> reply = Perform(address, &body);
    return reply ? std::move(*reply) : notConnectedText;
}

std::optional<std::string> HttpGet(const std::string& address) {
    return Perform(address, nullptr);
}

size_t AppendResponseData(char* data, size_t size, size_t count, void* reply) {
    auto* buffer = static_cast<ReplyBuffer*>(reply);
    const size_t length = size * count;
    // The test is written so the subtraction cannot wrap. With a limit of 1048576, 1048000 bytes
    // held and 1000 more arriving, 1048000 > 1047576 refuses them. Returning something other than
    // length makes libcurl end the transfer with a write error, so Perform gives nothing.
    if (length > buffer->limit || buffer->bytes.size() > buffer->limit - length) return 0;
    buffer->bytes.append(data, length);
    return length;
}

ErrorReporter::ErrorReporter() : reportAddress(ServerAddress(ReportErrorPath)) {}

void ErrorReporter::Report(const std::string& gameId, const std::string& message) const {
    // Offline, no report is sent.
    if (reportAddress.empty()) return;
    HttpPost(NotConnectedText, reportAddress,
             "gameId=" + EncodeFormValue(gameId) + "&errorMessage=" + EncodeFormValue(message));
}

} // namespace ZYL
