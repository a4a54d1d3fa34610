// Addresses of the post-game pages: on the server when it answers, else the local copies in the
// "html" folder beside the launcher.
#pragma once

#include <string>

namespace ZYL {

class PageFetcher {
public:
    PageFetcher(std::string gameId, std::string email, std::string modulePath);

    // True when the server's connection test answers.
    bool IsConnected() const;
    std::string GetPostGamePageUrl() const;
    std::string GetPostGameMemberPageUrl() const;

    // "?gameId=...&email=..." with both values percent-encoded.
    std::string BuildQuery() const;
    // The folder of the program file, ending with "/".
    static std::string GetExeDirectory(const std::string& modulePath);

private:
    std::string PageUrl(const char* serverPath, const char* localFile) const;

    std::string connectionTestAddress;
    std::string gameId;
    std::string email;
    std::string modulePath;
};

} // namespace ZYL
