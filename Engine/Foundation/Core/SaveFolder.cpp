// Naming of the per-user save folder and of the profile folders inside it.
#include "Engine/Foundation/Core/SaveFolder.h"

#include "Engine/Foundation/Core/CVar.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Strings.h"

#include <SDL.h>

namespace ZYL {

namespace {

// The text of a console variable looked up by name; the save folder must follow whatever
// variable the configuration registered first under that name.
std::string CVarText(const char* name) {
    CVarBase* variable = FindCVar(name);
    return variable ? variable->ToString() : std::string();
}

} // namespace

std::string GetSaveFolder(const std::string& publisher, const std::string& gameName) {
    const std::string organisation = RemoveWhitespace(publisher);
    const std::string application = RemoveWhitespace(gameName + " Saves");
    char* path = SDL_GetPrefPath(organisation.c_str(), application.c_str());
    if (!path) {
        LogWarning("Could not get the per-user save folder (%s); using the working folder.", SDL_GetError());
        return "./";
    }
    std::string folder = path;
    SDL_free(path);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string GetProfileFolder(int index) {
    if (index < -1 || index > 2) {
        LogWarning("Profile `%i` does not exist.", index);
        return {};
    }
    std::string folder = GetSaveFolder(CVarText("cvPublisherName"), CVarText("cvGameName"));
    if (index >= 0) folder += std::to_string(index) + "/";
    return folder;
}

} // namespace ZYL
