// The launcher's dialog: a hidden window around a page view. It fetches the featured games,
// reads "game.dat", starts the game and ends when the game ends.
#pragma once

#include "Launcher/FeaturedGames.h"
#include "Launcher/GameRunner.h"
#include "Platform/Html/HtmlView.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace ZYL {

// What the dialog needs from outside: its program file and the opener of web addresses.
struct DialogServices {
    std::string modulePath;
    std::function<bool(const std::string& address)> openLink;
};
// The running program's file and the desktop's opener.
DialogServices DefaultDialogServices();

// A request to move, size or show the dialog's window.
struct WindowPosRequest {
    bool topmost = false;
    int width = 0;
    int height = 0;
    bool showWindow = false;
};

// What the window would look like on the desktop.
struct DialogWindow {
    bool topmost = false;
    int width = 0;
    int height = 0;
    bool centred = false;
    bool visible = false;
    std::string title;
};

enum class DialogMessageKind {
    LeftButtonClick,
    RightButtonDown,
    RightButtonUp,
    RightButtonDoubleClick,
    Timer,
    ShowPostGamePage,
    ShowPostGameMemberPage
};

struct DialogMessage {
    DialogMessageKind kind = DialogMessageKind::LeftButtonClick;
    std::string elementId; // the element under the mouse
    int timerId = 0;
};

class CPorticoDlg {
public:
    static constexpr int WatchTimerId = 1;
    static constexpr int WatchPeriodMs = 2000;
    static constexpr int DialogWidth = 780;
    static constexpr int DialogHeight = 560;

    explicit CPorticoDlg(DialogServices services = DefaultDialogServices());

    // Sets the dialog up, then handles messages until EndDialog; returns its result.
    int DoModal();
    void EndDialog(int result);
    void PostMessage(DialogMessage message);
    // Posts the messages a script names: "click:<id>", "rightclick:<id>", "postgame" and
    // "postgamemember", separated by ";" (test runs drive the dialog this way).
    void PostScriptedInput(std::string_view script);

    void ReadGameInfo();
    bool OnInitDialog();
    void OnWindowPosChanging(WindowPosRequest& request);
    // True when the message is swallowed before it reaches the view.
    bool PreTranslateMessage(const DialogMessage& message);
    void RunGame();
    void OnTimer(int timerId);

    // Exchanges the bound values with the page: false pushes them into it, true pulls them out.
    void DoDataExchange(bool saveAndValidate);
    bool UpdateData(bool saveAndValidate);

    bool OnLinkToHome();
    bool OnLinkToDownloads();
    bool OnLinkToFaq();
    bool OnLinkToTerms();
    bool OnLinkToPrivacy();
    bool OnLinkToFeaturedGame0();
    bool OnLinkToFeaturedGame1();
    bool OnLinkToFeaturedGame2();
    bool OnLinkToFeaturedGame3();

    void ShowPostGamePage();
    void ShowPostGameMemberPage();

    const std::string& GameId() const { return gameId; }
    const std::string& GameName() const { return gameName; }
    const std::string& LinkParameters() const { return linkParameters; }
    const DialogWindow& Window() const { return window; }
    Platform::HtmlView& View() { return view; }
    GameRunner& Runner() { return gameRunner; }
    const FeaturedGameList& FeaturedGames() const { return featuredGames; }
    bool HasEnded() const { return ended; }

private:
    void SetWindowPos(WindowPosRequest request);
    void SetTimer(int timerId, int periodMs);
    void Dispatch(const DialogMessage& message);
    void BindClickHandlers();
    bool OpenLink(const std::string& path, bool withLinkParameters);
    bool OpenFeaturedGameLink(int index);

    DialogServices services;
    Platform::HtmlView view;
    DialogWindow window;

    std::string gameId;
    std::string gameName;
    std::string linkParameters;
    std::string email;
    int width = DialogWidth;
    int height = DialogHeight;
    int showAllowed = 0;
    GameRunner gameRunner;
    FeaturedGameList featuredGames;

    std::deque<DialogMessage> messages;
    struct Timer {
        int id = 0;
        std::chrono::milliseconds period{0};
        std::chrono::steady_clock::time_point due;
    };
    std::optional<Timer> timer;
    bool ended = false;
    int result = 0;
};

// The page shown before any navigation: empty and white, its body named after the dialog.
inline constexpr const char* InitialDialogPage =
    "<html><head></head><body id=\"CPorticoDlg\" style=\"background-color: white\"></body></html>";

} // namespace ZYL
