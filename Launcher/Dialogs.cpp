// Message boxes of the launcher, through the platform's boxes.
#include "Launcher/Dialogs.h"

#include "Platform/System/MessageBox.h"
#include "Platform/System/Process.h"

#include <filesystem>

namespace ZYL {

std::string LauncherCaption() {
    const std::string stem = std::filesystem::path(GetExecutablePath()).stem().string();
    return stem.empty() ? "portico" : stem;
}

void ShowLauncherMessage(const std::string& text) {
    ShowSystemMessageBox(text, LauncherCaption(), MessageBoxIconWarning, MessageBoxButtonsOK, nullptr);
}

} // namespace ZYL
