// Message boxes: an SDL box on a display, otherwise the text on stderr and a scripted answer.
#pragma once

#include <functional>
#include <string>

struct SDL_Window;

namespace ZYL {

// Icon numbers as the engine passes them: anything else means no icon.
enum MessageBoxIcon : int {
    MessageBoxIconError = 16,
    MessageBoxIconWarning = 32,
    MessageBoxIconInformation = 64
};
// Only the low 12 bits count; any other value means OK.
enum MessageBoxButtons : int {
    MessageBoxButtonsOK = 0,
    MessageBoxButtonsOKCancel = 1,
    MessageBoxButtonsYesNo = 2,
    MessageBoxButtonsYesNoCancel = 3
};
enum MessageBoxResult : int {
    MessageBoxResultOther = -1,
    MessageBoxResultOK = 0,
    MessageBoxResultYes = 1,
    MessageBoxResultNo = 2,
    MessageBoxResultCancel = 3
};

// Answers boxes in place of the user (tests). Set to an empty function to remove it.
using MessageBoxHandler = std::function<MessageBoxResult(const std::string& text, const std::string& caption,
                                                         int icon, int buttons)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

// The answer a box gets when nobody can click it: the scripted answers of the environment
// variable ZYL_MESSAGEBOX_ANSWERS ("yes,no,ok,cancel", one per box, in order), then the
// cautious default of the buttons: OK, Cancel, No, Cancel.
MessageBoxResult DefaultMessageBoxAnswer(int buttons);

// True when a box can be shown on a screen: a display is named, SDL's video driver is not a
// headless one, CI is not set and no handler is installed.
bool CanShowGraphicalMessageBox();

// Shows the box and returns the answer. The owner window may be null.
MessageBoxResult ShowSystemMessageBox(const std::string& text, const std::string& caption, int icon,
                                      int buttons, SDL_Window* owner);

} // namespace ZYL
