// Starting the game program "gamefiles/resources.vx" beside the launcher and watching it.
#pragma once

#include <string>
#include <sys/types.h>

namespace ZYL {

class GameRunner {
public:
    // `modulePath` is the launcher's own program file.
    explicit GameRunner(const std::string& modulePath);

    // The folder "gamefiles/" beside the program file; "/gamefiles/" when the file is unknown.
    static std::string LocateGameFolder(const std::string& modulePath);

    // Starts the game in its folder with the launcher's environment and no arguments. On failure
    // tells the player and keeps process id 0. True when it started.
    bool Start();

    // True while the started game runs; a failed start never counts as running.
    bool IsGameRunning();

    const std::string& GamePath() const { return gamePath; }
    const std::string& GameFolder() const { return gameFolder; }
    pid_t ProcessId() const { return processId; }

private:
    std::string gamePath;
    pid_t processId = 0;
    std::string gameFolder;
};

// "There was an problem ..." with the address of the distributor's support page.
std::string StartFailureMessage();
// The text shown when the game file is missing.
inline constexpr const char* GameFileMissingMessage =
    "The game did not run properly as files appear to be missing. This could mean your anti-virus program is "
    "interfering with the game.";
// The error report sent to the server then.
inline constexpr const char* GameFileMissingReport = "Game File Missing";

} // namespace ZYL
