// The Game's services as the object model sees them.
#pragma once

#include "Engine/Foundation/Core/Strings.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ZYL {

class Object;
class Property;
class ResourceManager;
class Scene;
class Scriptable;
namespace Resource {
class Sound;
}

// The loaded "bytecode.dat": stored handler chunks that ScriptCode offsets point into.
struct BytecodeBlock {
    const uint8_t* Data = nullptr;
    size_t Size = 0;

    bool Contains(const uint8_t* pointer) const { return Data && pointer >= Data && pointer < Data + Size; }
};

class IGameServices {
public:
    virtual ~IGameServices() = default;
    // Adds a receiver of a global event; a pair already registered is not added again.
    virtual void RegisterGlobalEvent(Symbol eventName, Scriptable* receiver) = 0;
    virtual BytecodeBlock GetBytecodeBlock() const = 0;

    // What scenes, objects and sequences ask of the Game. Without a Game the answers are neutral.
    // The Game's interface scene (the one holding "popup_window").
    virtual Scene* GetInterfaceScene() const { return nullptr; }
    virtual void BlockInput() {}
    virtual void UnblockInput() {}
    virtual bool IsSoundPlaying(const char* /*name*/) const { return false; }
    // The sound of the Game's sound table with that name; null, after the warning "Could not
    // find sound `%s`", when the table has none (without a Game no name is known).
    virtual Resource::Sound* GetSound(const char* name) const;
    // A mouse button is down now and none was down in the previous frame.
    virtual bool WasMouseButtonPressed() const { return false; }
    // The object loses the keyboard focus without a focus event.
    virtual void DropKeyboardFocus(Object* /*object*/) {}
    // The running total of the estimated image bytes of scenes whose graphics are loaded. A scene
    // takes back exactly what it added; the total never wraps below 0.
    virtual void AddLoadedSceneMemory(int64_t /*bytes*/) {}
    // The global event: the name is interned and queued to every registered receiver.
    virtual void CallGlobalEvent(const char* /*name*/, const Property& /*arg*/) {}
    // Scene loads wait for their images only while this is set.
    virtual bool GetWaitForScenes() const { return false; }
    // Ends the game when a quit arrives during a blocking wait; the Game's version does not return.
    virtual void ExitGame() {}
    // The scene holding every location, and the location the player is in (hint searches).
    virtual Scene* GetLocationsScene() const { return nullptr; }
    virtual Scene* GetCurrentLocation() const { return nullptr; }
    // Each hint picker counts its picks; the new count stamps the hinted object.
    virtual uint32_t IncrementHintCounter() { return 0; }
    virtual uint32_t IncrementSecondHintCounter() { return 0; }
    // The Game's resource manager, through which drawables fetch images, fonts and videos.
    virtual ResourceManager* GetResourceManager() const { return nullptr; }
    // The current translation of a key: the empty key gives the empty text, a key without a
    // record "#NOTEXT#", a record without text nothing at all.
    virtual std::optional<WideString> GetTranslation(const char* key) const {
        if (!key || !*key) return WideString();
        return WideString(u"#NOTEXT#");
    }
};

// Set at start-up by the game layer; null until then.
void SetGameServices(IGameServices* services);
IGameServices* GetGameServices();

} // namespace ZYL
