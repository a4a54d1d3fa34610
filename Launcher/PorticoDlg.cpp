// The launcher's dialog: set-up, the game's start and watch, page values and link buttons.
#include "Launcher/PorticoDlg.h"

#include "Launcher/Dialogs.h"
#include "Launcher/Http.h"
#include "Launcher/PageFetcher.h"
#include "Launcher/TextFiles.h"
#include "Platform/System/Directory.h"
#include "Platform/System/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ZYL {

namespace {

// Each link appends its type to this server path; featured games also add an encoded game id.
const char* const LinkRedirectPath = "/game_to_server_connect/link_redirect.php?linkType=";

// The page's text for a bound value; a pull keeps the dialog's value where the element is missing.
void ExchangeInnerText(Platform::HtmlDocument& page, const std::string& id, std::string& value, bool pull) {
    // With pull false the dialog's value is written to the page; with pull true it is read back
    // from the page.
    if (!pull) {
        page.SetInnerText(id, value);
    } else if (std::optional<std::string> text = page.GetInnerText(id)) {
        value = *text;
    }
}

void ExchangeInputValue(Platform::HtmlDocument& page, const std::string& id, std::string& value, bool pull) {
    if (!pull) {
        page.SetInputValue(id, value);
    } else if (std::optional<std::string> text = page.GetInputValue(id)) {
        value = *text;
    }
}

void ExchangeImageSource(Platform::HtmlDocument& page, const std::string& id, std::string& value, bool pull) {
    if (!pull) {
        page.SetImageSource(id, value);
    } else if (std::optional<std::string> text = page.GetImageSource(id)) {
        value = *text;
    }
}

} // namespace

DialogServices DefaultDialogServices() {
    return {GetExecutablePath(), OpenWebAddress};
}

// `this->services` names the member just filled; the parameter with the same name has been moved
// from.
CPorticoDlg::CPorticoDlg(DialogServices services)
    : services(std::move(services)), view(InitialDialogPage, HttpGet), gameRunner(this->services.modulePath) {
    ReadGameInfo();
    // With 0, OnWindowPosChanging clears showWindow in every request, so neither OnInitDialog nor
    // DoModal can make the window visible.
    showAllowed = 0;
    BindClickHandlers();
}

void CPorticoDlg::ReadGameInfo() {
    std::vector<std::string> lines;
    // If the file cannot be read, fixed values are used. If it reads with fewer than two lines,
    // the missing value is left empty.
    if (!ReadTextLines("game.dat", 2, lines)) {
        std::fprintf(stderr, "portico: \"game.dat\" could not be read; using the game id 2995 and the name "
                             "\"Lantern Road\"\n");
        gameId = "2995";
        gameName = "Lantern Road";
        return;
    }
    gameId = !lines.empty() ? lines[0] : std::string();
    gameName = lines.size() > 1 ? lines[1] : std::string();
}

void CPorticoDlg::BindClickHandlers() {
    view.OnClick("linkToHome", [this] { OnLinkToHome(); });
    view.OnClick("linkToDownloads", [this] { OnLinkToDownloads(); });
    view.OnClick("linkToFaq", [this] { OnLinkToFaq(); });
    view.OnClick("linkToTerms", [this] { OnLinkToTerms(); });
    view.OnClick("linkToPrivacy", [this] { OnLinkToPrivacy(); });
    view.OnClick("linkToFeaturedGame0", [this] { OnLinkToFeaturedGame0(); });
    view.OnClick("linkToFeaturedGame1", [this] { OnLinkToFeaturedGame1(); });
    view.OnClick("linkToFeaturedGame2", [this] { OnLinkToFeaturedGame2(); });
    view.OnClick("linkToFeaturedGame3", [this] { OnLinkToFeaturedGame3(); });
}

int CPorticoDlg::DoModal() {
    // OnInitDialog starts the game and sets the watch timer, so it must run before the loop.
    OnInitDialog();
    // The dialog manager shows a modal dialog once it is set up; the request is refused.
    SetWindowPos({window.topmost, window.width, window.height, true});
    // Scripted steps are queued before the loop, so they are handled before the first timer tick.
    if (const char* script = std::getenv("PORTICO_SCRIPTED_INPUT")) PostScriptedInput(script);
    while (!ended) {
        // Queued messages are always handled before any wait, including messages posted while
        // handling others.
        if (!messages.empty()) {
            const DialogMessage message = std::move(messages.front());
            messages.pop_front();
            if (!PreTranslateMessage(message)) Dispatch(message);
            continue;
        }
        // The watch timer is set by RunGame; without it nothing could ever end the dialog.
        if (!timer) break;
        std::this_thread::sleep_until(timer->due);
        // Due is advanced from the previous due time, not from now, so ticks keep a fixed
        // schedule. If a tick runs late and the next one is already due, sleep_until returns at
        // once.
        timer->due += timer->period;
        // The tick is queued rather than handled here, so OnTimer runs through Dispatch like any
        // other message.
        PostMessage({DialogMessageKind::Timer, {}, timer->id});
    }
    return result;
}

void CPorticoDlg::EndDialog(int code) {
    ended = true;
    result = code;
}

void CPorticoDlg::PostMessage(DialogMessage message) {
    messages.push_back(std::move(message));
}

void CPorticoDlg::PostScriptedInput(std::string_view script) {
    while (!script.empty()) {
        // Steps are separated by ";". "click:linkToFaq;postgame" queues a click on "linkToFaq" and
        // then the post-game page. Unknown or empty steps are dropped.
        const size_t end = script.find(';');
        const std::string_view step = script.substr(0, end);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        if (step.starts_with("click:")) {
            // 6 is the length of "click:", and 11 below is the length of "rightclick:".
            PostMessage({DialogMessageKind::LeftButtonClick, std::string(step.substr(6)), 0});
        } else if (step.starts_with("rightclick:")) {
            // Right-button steps are queued, but PreTranslateMessage consumes them before
            // Dispatch.
            PostMessage({DialogMessageKind::RightButtonDown, std::string(step.substr(11)), 0});
        } else if (step == "postgame") {
            PostMessage({DialogMessageKind::ShowPostGamePage, {}, 0});
        } else if (step == "postgamemember") {
            PostMessage({DialogMessageKind::ShowPostGameMemberPage, {}, 0});
        }
    }
}

void CPorticoDlg::Dispatch(const DialogMessage& message) {
    switch (message.kind) {
    case DialogMessageKind::LeftButtonClick:
        view.Click(message.elementId);
        break;
    case DialogMessageKind::Timer:
        OnTimer(message.timerId);
        break;
    case DialogMessageKind::ShowPostGamePage:
        ShowPostGamePage();
        break;
    case DialogMessageKind::ShowPostGameMemberPage:
        ShowPostGameMemberPage();
        break;
    default:
        // The view has no menu of its own; other buttons do nothing.
        break;
    }
}

bool CPorticoDlg::OnInitDialog() {
    // The window is set topmost at the dialog's size, with no request to show it.
    SetWindowPos({true, DialogWidth, DialogHeight, false});
    window.centred = true;
    window.title = gameName;
    RunGame();
    return true;
}

void CPorticoDlg::SetWindowPos(WindowPosRequest request) {
    // The filter runs before the request is applied, so it can refuse the show.
    OnWindowPosChanging(request);
    window.topmost = request.topmost;
    window.width = request.width;
    window.height = request.height;
    // A refused show never hides a window that is already visible.
    if (request.showWindow) window.visible = true;
}

void CPorticoDlg::OnWindowPosChanging(WindowPosRequest& request) {
    if (showAllowed == 0) request.showWindow = false;
}

bool CPorticoDlg::PreTranslateMessage(const DialogMessage& message) {
    // Returning true consumes the message, so Dispatch never sees a right-button message.
    return message.kind == DialogMessageKind::RightButtonDown ||
           message.kind == DialogMessageKind::RightButtonDoubleClick;
}

void CPorticoDlg::RunGame() {
    // The window stops being topmost before the game is started.
    SetWindowPos({false, DialogWidth, DialogHeight, false});
    // A missing folder and a missing file give the same error here, so the folder is looked at
    // on its own: only a missing file in a present folder is reported.
    Platform::PathStatus folder;
    const bool folderPresent = Platform::QueryPathStatus(gameRunner.GameFolder(), folder) &&
                               (folder.isDirectory || folder.targetIsDirectory);
    Platform::PathStatus file;
    int error = 0;
    const bool fileMissing = !Platform::QueryPathStatus(gameRunner.GamePath(), file, &error) && error == ENOENT;
    // If the folder is missing, or the file's status fails for another reason, the start is still
    // tried, and Start reports its own failure.
    if (folderPresent && fileMissing) {
        ErrorReporter().Report(gameId, GameFileMissingReport);
        ShowLauncherMessage(GameFileMissingMessage);
    } else {
        // The result is not needed here: on failure processId stays 0, so the first tick ends the
        // dialog.
        gameRunner.Start();
    }
    // The timer is set in both branches. When nothing was started, the first tick finds no running
    // game and ends the dialog with 0.
    SetTimer(WatchTimerId, WatchPeriodMs);
}

void CPorticoDlg::SetTimer(int timerId, int periodMs) {
    // The first tick comes one period after now.
    timer = Timer{timerId, std::chrono::milliseconds(periodMs),
                  std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs)};
}

void CPorticoDlg::OnTimer(int) {
    // The dialog's values are pushed to the page on each tick before the game is checked.
    UpdateData(false);
    if (!gameRunner.IsGameRunning()) EndDialog(0);
}

void CPorticoDlg::DoDataExchange(bool pull) {
    Platform::HtmlDocument& page = view.Document();
    ExchangeInnerText(page, "gameName", gameName, pull);
    ExchangeInputValue(page, "linkUrlParams", linkParameters, pull);
    // The featured games go in as copies: a pull leaves the list as it is.
    for (int i = 0; i < 4; ++i) {
        // An index past the list gives an empty image address.
        std::string image = featuredGames.GetGameImage(i);
        ExchangeImageSource(page, "featuredGameImage" + std::to_string(i), image, pull);
    }
    for (int i = 0; i < 4; ++i) {
        std::string name = featuredGames.GetGameName(i);
        ExchangeInnerText(page, "featuredGameName" + std::to_string(i), name, pull);
    }
}

bool CPorticoDlg::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
    return true;
}

bool CPorticoDlg::OpenLink(const std::string& path, bool withLinkParameters) {
    // The page is pulled first, so linkParameters holds the current value of the "linkUrlParams"
    // input.
    UpdateData(true);
    // Not topmost, so that the browser can come to the front.
    SetWindowPos({false, DialogWidth, DialogHeight, false});
    // The page's text may hold spaces or line breaks, which no address may: they go encoded.
    const std::string address =
        EncodeAddressCharacters(ServerAddress(path) + (withLinkParameters ? linkParameters : std::string()));
    // Offline there is nothing to open; an address the page bent off the server is not opened.
    if (IsAddressOnServer(address) && services.openLink) services.openLink(address);
    // Always true, whether or not a link was opened.
    return true;
}

bool CPorticoDlg::OpenFeaturedGameLink(int index) {
    // The id is form-encoded so it stays one parameter. An index outside the list gives "gameId="
    // with nothing after it. No link parameters are added.
    return OpenLink(std::string(LinkRedirectPath) + "download&gameId=" + EncodeFormValue(featuredGames.GetGameId(index)),
                    false);
}

bool CPorticoDlg::OnLinkToHome() {
    return OpenLink(std::string(LinkRedirectPath) + "home", true);
}
bool CPorticoDlg::OnLinkToDownloads() {
    return OpenLink(std::string(LinkRedirectPath) + "downloads", true);
}
bool CPorticoDlg::OnLinkToFaq() {
    return OpenLink(std::string(LinkRedirectPath) + "faq", true);
}
bool CPorticoDlg::OnLinkToTerms() {
    return OpenLink(std::string(LinkRedirectPath) + "terms", true);
}
bool CPorticoDlg::OnLinkToPrivacy() {
    return OpenLink(std::string(LinkRedirectPath) + "privacy", true);
}
bool CPorticoDlg::OnLinkToFeaturedGame0() {
    return OpenFeaturedGameLink(0);
}
bool CPorticoDlg::OnLinkToFeaturedGame1() {
    return OpenFeaturedGameLink(1);
}
bool CPorticoDlg::OnLinkToFeaturedGame2() {
    return OpenFeaturedGameLink(2);
}
bool CPorticoDlg::OnLinkToFeaturedGame3() {
    return OpenFeaturedGameLink(3);
}

void CPorticoDlg::ShowPostGamePage() {
    // A new fetcher is made each time, so its connection test is repeated, and the view gets
    // either the server page or the local copy.
    view.Navigate(PageFetcher(gameId, email, services.modulePath).GetPostGamePageUrl());
}

void CPorticoDlg::ShowPostGameMemberPage() {
    view.Navigate(PageFetcher(gameId, email, services.modulePath).GetPostGameMemberPageUrl());
}

} // namespace ZYL
