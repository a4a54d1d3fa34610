// The game runs as a separate process in its own folder; the launcher only waits for it.
#include "Launcher/GameRunner.h"

#include "Launcher/Dialogs.h"
#include "Launcher/Http.h"
#include "Platform/System/Process.h"

namespace ZYL {

std::string StartFailureMessage() {
    return "There was an problem trying to run the game. Please contact Vantrel support for help at " +
           ServerAddress("/support.php");
}

// Both members come from the same folder, so gamePath is always gameFolder followed by
// "resources.vx".
GameRunner::GameRunner(const std::string& modulePath)
    : gamePath(LocateGameFolder(modulePath) + "resources.vx"), gameFolder(LocateGameFolder(modulePath)) {}

std::string GameRunner::LocateGameFolder(const std::string& modulePath) {
    // Everything after the last "/" is dropped: "/opt/p/portico" gives "/opt/p/gamefiles/". A path
    // with no "/" gives "/gamefiles/".
    const size_t slash = modulePath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : modulePath.substr(0, slash);
    return folder + "/gamefiles/";
}

bool GameRunner::Start() {
    const pid_t started = SpawnProgram(gamePath, {gamePath}, gameFolder);
    // Only a positive process id counts as started; zero or below takes the failure path.
    if (started > 0) {
        processId = started;
        return true;
    }
    ShowLauncherMessage(StartFailureMessage());
    processId = 0;
    return false;
}

bool GameRunner::IsGameRunning() {
    // Zero is checked first, so the system is never asked about a game that was not started.
    return processId > 0 && IsProcessRunning(processId);
}

} // namespace ZYL
