// Message boxes through SDL, or on stderr with a scripted answer when nobody can click them.
#include "Platform/System/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace ZYL {

namespace {

// The lock and the state objects below are allocated once and never freed. They therefore stay
// usable during static destruction.
std::mutex& HandlerLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

MessageBoxHandler& Handler() {
    static auto* handler = new MessageBoxHandler();
    return *handler;
}

// Index of the next scripted answer to take from ZYL_MESSAGEBOX_ANSWERS; a new list starts over.
size_t& ScriptedAnswerIndex() {
    // Read and advanced only under HandlerLock, through DefaultMessageBoxAnswer.
    static size_t index = 0;
    return index;
}

std::string& ScriptedAnswerList() {
    static auto* list = new std::string();
    return *list;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Only the low 12 bits select the button set. A value outside OK..YesNoCancel is treated as OK
// alone.
int ButtonsKind(int buttons) {
    const int kind = buttons & 0xFFF;
    return kind >= MessageBoxButtonsOK && kind <= MessageBoxButtonsYesNoCancel ? kind : MessageBoxButtonsOK;
}

bool IsAnswerOffered(MessageBoxResult answer, int kind) {
    switch (kind) {
    case MessageBoxButtonsOK:
        return answer == MessageBoxResultOK;
    case MessageBoxButtonsOKCancel:
        return answer == MessageBoxResultOK || answer == MessageBoxResultCancel;
    case MessageBoxButtonsYesNo:
        return answer == MessageBoxResultYes || answer == MessageBoxResultNo;
    default:
        // Any other kind is YesNoCancel, since ButtonsKind maps unknown values to OK.
        return answer == MessageBoxResultYes || answer == MessageBoxResultNo ||
               answer == MessageBoxResultCancel;
    }
}

MessageBoxResult ParseAnswer(const std::string& word) {
    // Matching ignores case. Any other word, including the empty one, gives Other.
    if (strcasecmp(word.c_str(), "ok") == 0) return MessageBoxResultOK;
    if (strcasecmp(word.c_str(), "yes") == 0) return MessageBoxResultYes;
    if (strcasecmp(word.c_str(), "no") == 0) return MessageBoxResultNo;
    if (strcasecmp(word.c_str(), "cancel") == 0) return MessageBoxResultCancel;
    return MessageBoxResultOther;
}

// Takes the next word of the scripted answers, or an empty word when they are used up.
std::string NextScriptedAnswer() {
    // The variable is read again on each call. A value that differs from the remembered list
    // restarts from its first word.
    const char* answers = std::getenv("ZYL_MESSAGEBOX_ANSWERS");
    if (!answers) return {};
    std::string all = answers;
    if (all != ScriptedAnswerList()) {
        ScriptedAnswerList() = all;
        ScriptedAnswerIndex() = 0;
    }
    size_t start = 0;
    // Skips the words already used. With "yes,no" and index 1, start becomes 4 and "no" is taken.
    // With index 2 there is no further comma, so start becomes 7, which is past size 6, and the
    // result is empty.
    for (size_t i = 0; i < ScriptedAnswerIndex() && start <= all.size(); ++i) {
        const size_t comma = all.find(',', start);
        start = comma == std::string::npos ? all.size() + 1 : comma + 1;
    }
    if (start > all.size()) return {};
    // The index moves only when a word is actually taken. An empty word between two commas still
    // uses up a turn.
    ++ScriptedAnswerIndex();
    const size_t comma = all.find(',', start);
    return all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

const char* AnswerName(MessageBoxResult answer) {
    switch (answer) {
    case MessageBoxResultOK:
        return "OK";
    case MessageBoxResultYes:
        return "Yes";
    case MessageBoxResultNo:
        return "No";
    case MessageBoxResultCancel:
        return "Cancel";
    default:
        return "none";
    }
}

MessageBoxResult ShowOnStandardError(const std::string& text, const std::string& caption, int buttons) {
    // Takes a scripted answer, so each text-only box uses one word of the list.
    const MessageBoxResult answer = DefaultMessageBoxAnswer(buttons);
    std::fprintf(stderr, "%s: %s\n[answered %s]\n", caption.c_str(), text.c_str(), AnswerName(answer));
    std::fflush(stderr);
    return answer;
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard guard(HandlerLock());
    // An empty handler brings back the SDL and stderr path.
    Handler() = std::move(handler);
}

MessageBoxResult DefaultMessageBoxAnswer(int buttons) {
    std::lock_guard guard(HandlerLock());
    const int kind = ButtonsKind(buttons);
    // A scripted word is used up even when it is not offered by these buttons; it is then ignored.
    // The fallbacks are OK for OK, No for YesNo, and Cancel for OKCancel and YesNoCancel.
    const MessageBoxResult scripted = ParseAnswer(NextScriptedAnswer());
    if (scripted != MessageBoxResultOther && IsAnswerOffered(scripted, kind)) return scripted;
    switch (kind) {
    case MessageBoxButtonsOK:
        return MessageBoxResultOK;
    case MessageBoxButtonsYesNo:
        return MessageBoxResultNo;
    default:
        return MessageBoxResultCancel;
    }
}

bool CanShowGraphicalMessageBox() {
    {
        std::lock_guard guard(HandlerLock());
        // An installed handler rules out the graphical box. The lock is released before the
        // environment checks.
        if (Handler()) return false;
    }
    if (IsSet("CI")) return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (strcasecmp(driver, "dummy") == 0 || strcasecmp(driver, "offscreen") == 0)) return false;
    // A display is assumed only when DISPLAY or WAYLAND_DISPLAY is non-empty.
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

MessageBoxResult ShowSystemMessageBox(const std::string& text, const std::string& caption, int icon,
                                      int buttons, SDL_Window* owner) {
    MessageBoxHandler handler;
    {
        std::lock_guard guard(HandlerLock());
        // The handler is copied under the lock and called outside it. It may therefore call
        // DefaultMessageBoxAnswer or SetMessageBoxHandler, which take the same non-recursive
        // mutex, without deadlock.
        handler = Handler();
    }
    if (handler) return handler(text, caption, icon, buttons);
    if (!CanShowGraphicalMessageBox()) return ShowOnStandardError(text, caption, buttons);

    SDL_MessageBoxData data{};
    switch (icon) {
    case MessageBoxIconError:
        data.flags = SDL_MESSAGEBOX_ERROR;
        break;
    case MessageBoxIconWarning:
        data.flags = SDL_MESSAGEBOX_WARNING;
        break;
    case MessageBoxIconInformation:
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        break;
    default:
        data.flags = 0;
        break;
    }
    SDL_MessageBoxButtonData choices[3];
    int count = 0;
    // Each button id is its MessageBoxResult value, so the pressed id maps straight back. The
    // array holds the at most three buttons any kind adds.
    auto add = [&](MessageBoxResult id, const char* label, Uint32 flags) {
        choices[count++] = SDL_MessageBoxButtonData{flags, id, label};
    };
    switch (ButtonsKind(buttons)) {
    case MessageBoxButtonsOK:
        add(MessageBoxResultOK, "OK",
            SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MessageBoxButtonsOKCancel:
        add(MessageBoxResultOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(MessageBoxResultCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MessageBoxButtonsYesNo:
        add(MessageBoxResultYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(MessageBoxResultNo, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    default:
        add(MessageBoxResultYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(MessageBoxResultNo, "No", 0);
        add(MessageBoxResultCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    }
    data.window = owner;
    // The strings point into `text` and `caption`, which outlive the SDL call.
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = count;
    data.buttons = choices;
    int pressed = MessageBoxResultOther;
    // A display that refuses the box still gets the text, on stderr.
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return ShowOnStandardError(text, caption, buttons);
    // Any pressed id outside OK..Cancel, including the preset Other, comes back as Other.
    return pressed >= MessageBoxResultOK && pressed <= MessageBoxResultCancel
               ? static_cast<MessageBoxResult>(pressed)
               : MessageBoxResultOther;
}

} // namespace ZYL
