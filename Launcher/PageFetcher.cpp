// Page addresses for the launcher's view.
#include "Launcher/PageFetcher.h"

#include "Launcher/Http.h"
#include "Platform/Html/HtmlView.h"

namespace ZYL {

// The test address is fixed at construction and is empty when offline, which makes IsConnected
// false without a request.
PageFetcher::PageFetcher(std::string gameId, std::string email, std::string modulePath)
    : connectionTestAddress(ServerAddress(ConnectionTestPath)), gameId(std::move(gameId)), email(std::move(email)),
      modulePath(std::move(modulePath)) {}

bool PageFetcher::IsConnected() const {
    if (connectionTestAddress.empty()) return false;
    // The post is sent with an empty body. Any usable answer counts as connected, whatever its
    // text, unless it equals NotConnectedText.
    return HttpPost(NotConnectedText, connectionTestAddress, "") != NotConnectedText;
}

std::string PageFetcher::GetPostGamePageUrl() const {
    return PageUrl("/game_to_server_connect/html/postGame.php", "html/postGame.html");
}

std::string PageFetcher::GetPostGameMemberPageUrl() const {
    return PageUrl("/game_to_server_connect/html/postGameMember.php", "html/postGameMember.html");
}

std::string PageFetcher::BuildQuery() const {
    return "?gameId=" + EncodeFormValue(gameId) + "&email=" + EncodeFormValue(email);
}

std::string PageFetcher::GetExeDirectory(const std::string& modulePath) {
    const size_t slash = modulePath.rfind('/');
    // The last slash is kept: "/opt/p/portico" gives "/opt/p/". A path with no slash gives "/".
    return slash == std::string::npos ? std::string("/") : modulePath.substr(0, slash + 1);
}

std::string PageFetcher::PageUrl(const char* serverPath, const char* localFile) const {
    // Each call makes its own blocking connection test, so the choice between the server page and
    // the local copy is made again every time.
    if (IsConnected()) return ServerAddress(serverPath) + BuildQuery();
    return Platform::FileAddressFromPath(GetExeDirectory(modulePath) + localFile);
}

} // namespace ZYL
