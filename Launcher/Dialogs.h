// The launcher's message boxes.
#pragma once

#include <string>

namespace ZYL {

// The caption of the launcher's boxes: the program's file name without extension.
std::string LauncherCaption();
// Shows the text in a box with an OK button (on stderr where nobody can click it).
void ShowLauncherMessage(const std::string& text);

} // namespace ZYL
