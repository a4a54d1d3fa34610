// Requests to the distributor's server: form posts, page fetches and error reports.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ZYL {

// The server paths, each appended to the server's base address.
inline constexpr const char* FeaturedGamesPath = "/game_to_server_connect/get_featured_games.php";
inline constexpr const char* ReportErrorPath = "/game_to_server_connect/report_error.php";
inline constexpr const char* ConnectionTestPath = "/game_to_server_connect/connection_test.php";

// The text callers pass to stand for an unreachable server.
inline constexpr const char* NotConnectedText = "NotConnected";

// The base address of the server followed by the path; empty when the launcher is offline.
std::string ServerAddress(const std::string& path);

// True when the address is a valid http(s) address with the scheme, host and port of the
// configured server.
bool IsAddressOnServer(const std::string& address);

// Percent-encodes a form value: everything but letters, digits and "-._~" becomes "%XX", so
// "&" and "=" in a value never split the form's fields.
std::string EncodeFormValue(std::string_view value);

// Percent-encodes the bytes a web address may not hold as they are: the space, the control
// characters and DEL ("%20", "%0A", ...). Everything else, "%" included, stays as it is.
std::string EncodeAddressCharacters(std::string_view address);

// Posts the body to the address and returns the reply, or `notConnectedText` when there was no
// usable answer: an empty or non-http(s) address, a transport failure or time-out, a status of
// 400 or above, or a reply larger than the settings allow.
std::string HttpPost(const std::string& notConnectedText, const std::string& address, const std::string& body);

// Fetches a page with GET under the same rules; nothing when there was no usable answer.
std::optional<std::string> HttpGet(const std::string& address);

// The reply collected so far and the most it may hold.
struct ReplyBuffer {
    std::string bytes;
    size_t limit = 0;
};
// Write callback of the transfers: appends size x count bytes, or refuses them (which ends the
// transfer) when the reply would grow past its limit.
size_t AppendResponseData(char* data, size_t size, size_t count, void* reply);

// Posts error reports to the server's report address; the reply is ignored.
class ErrorReporter {
public:
    ErrorReporter();
    void Report(const std::string& gameId, const std::string& message) const;

private:
    std::string reportAddress;
};

} // namespace ZYL
