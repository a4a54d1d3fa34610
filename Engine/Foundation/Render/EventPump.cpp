// The SDL event pump: engine events, mouse and first-finger state, window minimise and resize.
#include "Engine/Foundation/Render/Renderer.h"
#include "Platform/Graphics/NativeWindow.h"

#include <SDL.h>

namespace ZYL {

// HandleSDLEvent updates this state from mouse and finger events; Read hands the button changes
// out one at a time.
MouseState CurrentMouseState;

namespace {

constexpr uint32_t ReplacementCodePoint = 0xFFFD;

// Button states kept for the routing at most; beyond that the newest replaces the last kept one.
constexpr size_t UnreadLimit = 64;

// Decodes UTF-8 text into code points; a malformed sequence gives one replacement character.
template <typename Emit> void DecodeUtf8(const char* text, Emit emit) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // The loop stops at the terminating NUL. The NUL also fails the continuation test below, so no
    // byte past the string is read.
    while (*p) {
        const unsigned char lead = *p;
        int extra;
        uint32_t code;
        if (lead < 0x80) {
            extra = 0, code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07;
        } else {
            emit(ReplacementCodePoint);
            ++p;
            continue;
        }
        int taken = 0;
        while (taken < extra && (p[1 + taken] & 0xC0) == 0x80) {
            code = (code << 6) | (p[1 + taken] & 0x3F);
            ++taken;
        }
        static const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        // A truncated sequence advances only past the bytes it took, so the byte that broke it
        // starts the next sequence. Overlong forms, values above U+10FFFF and surrogates also
        // become U+FFFD. F0 9F 98 80 gives U+1F600.
        if (taken < extra || code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = ReplacementCodePoint;
        emit(code);
        p += 1 + taken;
    }
}

} // namespace

void MouseState::SetButtons(uint32_t mask, float atX, float atY) {
    // The current state is updated on every call; only changes to the buttons are queued.
    buttons = mask;
    x = atX;
    y = atY;
    const uint32_t previous = unread.empty() ? lastRead : unread.back().buttons;
    if (mask == previous) return;
    // The last waiting state can take the new one in when no button goes back to what it was
    // before it: every press and every release still gets a reading of its own.
    const uint32_t before = unread.size() < 2 ? lastRead : unread[unread.size() - 2].buttons;
    // Bits that changed from before to previous and change again now mean a button went back. For
    // example, with lastRead 0 and queue [1], releasing (mask 0) gives 1 & 1 != 0, so the queue
    // becomes [1, 0]. Pressing a second button (mask 3) gives 1 & 2 == 0, so the queue becomes
    // [3].
    const bool changesBack = ((before ^ previous) & (previous ^ mask)) != 0;
    if (!unread.empty() && (!changesBack || unread.size() >= UnreadLimit)) {
        unread.back() = {mask, atX, atY};
        // At the limit, a state equal to the one before the replaced entry cancels it out. That
        // entry is removed, leaving the queue ending in that same state.
        if (mask == before) unread.pop_back();
        return;
    }
    unread.push_back({mask, atX, atY});
}

// Queued states come out oldest first; with none waiting, the current state is returned.
MouseSample MouseState::Read() {
    MouseSample sample{buttons, x, y};
    if (!unread.empty()) {
        sample = unread.front();
        unread.erase(unread.begin());
    }
    // SetButtons compares new states against this value when nothing is waiting.
    lastRead = sample.buttons;
    return sample;
}

void Renderer::QueueEvent(uint32_t code) {
    engineEvents.push_back(code);
}

std::vector<uint32_t> Renderer::TakeAppEvents() {
    std::vector<uint32_t> taken;
    // The swap hands over every queued event and leaves the queue empty for the next pump.
    taken.swap(engineEvents);
    return taken;
}

void Renderer::PumpSDLEvents() {
    SDL_Event event;
    // Every pending event is handled in a single pump.
    while (SDL_PollEvent(&event))
        HandleSDLEvent(event);
}

void Renderer::OnWindowResized() {
    // The event is queued even when there is no window.
    QueueEvent(AppEventResized);
    if (!window) return;
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    FollowDrawableSize();
}

void Renderer::FollowDrawableSize() {
    if (!window) return;
    int width = 0, height = 0;
    Gfx::GetDrawableSize(window, width, height);
    // A zero size is ignored, and an unchanged size is a no-op, so repeated exposed events cost
    // little.
    if (width <= 0 || height <= 0 || (width == windowWidth && height == windowHeight)) return;
    // The device is recreated only on the render thread; other threads store the new size alone.
    if (device && IsRenderThread()) {
        // The back buffer follows the window, so the picture is never stretched out of shape;
        // the reset recomputes the letterbox.
        CreateDevice(width, height, fullscreen != 0);
        // When the reset has already stored the new size, nothing is left to do here.
        if (windowWidth == width && windowHeight == height) return;
    }
    windowWidth = width;
    windowHeight = height;
    ComputeLetterbox();
}

void Renderer::HandleSDLEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        QueueEvent(AppEventQuit);
        break;
    // Termination is ignored here.
    case SDL_APP_TERMINATING:
        break;
    case SDL_APP_LOWMEMORY:
        QueueEvent(AppEventLowMemory);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        // This clears the flag OnAppEvent sets when the app goes to the background.
        minimised.store(0, std::memory_order_release);
        QueueEvent(AppEventRestored);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            QueueEvent(AppEventFocusLost);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            QueueEvent(AppEventFocusGained);
            break;
        case SDL_WINDOWEVENT_RESIZED:
            OnWindowResized();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            // A window manager can apply a fullscreen switch or a size after the call that asked
            // for it returned, and SDL reports no resize when its own size was already updated.
            FollowDrawableSize();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised.store(1, std::memory_order_release);
            QueueEvent(AppEventMinimised);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            minimised.store(0, std::memory_order_release);
            QueueEvent(AppEventRestored);
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        // These keys produce no text input, so they are turned into characters here; printable
        // characters arrive through SDL_TEXTINPUT.
        switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            QueueEvent(CharacterEvent(8));
            break;
        case SDLK_TAB:
            QueueEvent(CharacterEvent(9));
            break;
        case SDLK_RETURN:
            QueueEvent(CharacterEvent(13));
            break;
        case SDLK_F4:
            // The modifier state must equal a single Alt key, so Alt+F4 with NumLock or another
            // modifier active does not quit.
            if (event.key.keysym.mod == KMOD_LALT || event.key.keysym.mod == KMOD_RALT)
                QueueEvent(AppEventQuit);
            break;
        default:
            break;
        }
        break;
    case SDL_TEXTINPUT:
        // Each decoded code point becomes an event of its own.
        DecodeUtf8(event.text.text, [this](uint32_t code) { QueueEvent(CharacterEvent(code)); });
        break;
    case SDL_MOUSEMOTION:
        // Motion moves the position only and queues no reading.
        CurrentMouseState.x = float(event.motion.x);
        CurrentMouseState.y = float(event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // Mouse events that SDL makes from touches are skipped, so a touch is handled only by the
        // finger cases below.
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        // The modulo keeps the shift under 32 bits. SDL's left button (1) sets the bit with value
        // 2, the same bit a finger sets.
        CurrentMouseState.SetButtons(CurrentMouseState.buttons | (1u << (event.button.button % 32)),
                                     float(event.button.x), float(event.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        CurrentMouseState.SetButtons(CurrentMouseState.buttons & ~(1u << (event.button.button % 32)),
                                     float(event.button.x), float(event.button.y));
        break;
    case SDL_FINGERDOWN:
        // Only one finger is followed; others are ignored until it lifts.
        if (trackedFingerId != -1) break;
        trackedFingerId = int64_t(event.tfinger.fingerId);
        // Finger coordinates run from 0 to 1 and are scaled to the window size.
        CurrentMouseState.SetButtons(CurrentMouseState.buttons | 2u, float(windowWidth) * event.tfinger.x,
                                     float(windowHeight) * event.tfinger.y);
        break;
    case SDL_FINGERUP:
        // Only the lifting of the followed finger counts.
        if (int64_t(event.tfinger.fingerId) != trackedFingerId) break;
        CurrentMouseState.SetButtons(CurrentMouseState.buttons & ~2u, float(windowWidth) * event.tfinger.x,
                                     float(windowHeight) * event.tfinger.y);
        trackedFingerId = -1;
        break;
    default:
        break;
    }
}

int Renderer::OnAppEvent(void* userData, SDL_Event* event) {
    auto* renderer = static_cast<Renderer*>(userData);
    // The background callback runs before the flag is set.
    if (renderer && event && event->type == SDL_APP_WILLENTERBACKGROUND) {
        if (renderer->backgroundCallback) renderer->backgroundCallback(renderer->backgroundArgument, 0);
        renderer->minimised.store(1, std::memory_order_release);
    }
    // Returning 1 lets SDL keep the event for the normal queue.
    return 1;
}

} // namespace ZYL
