// The three profile slots, "profile_list.txt" and the choice between saved state and definition.
#pragma once

#include "Engine/Foundation/Core/File.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZYL {

// Turns a resource name into a file path (data root, language variant); the resource
// manager provides it.
class IPathResolver {
public:
    virtual ~IPathResolver() = default;
    virtual std::string ResolvePath(const std::string& name) = 0;
};

// What the save paths ask of the running game; the Game registers itself.
class ISaveGameInfo {
public:
    virtual ~ISaveGameInfo() = default;
    // The current variant mask (one bit or 0).
    virtual uint32_t GetGameVariant() const = 0;
    // The number of entries of the game's variant list.
    virtual size_t GetVariantCount() const = 0;
};

// A scriptable as its save path sees it.
struct SaveTarget {
    std::string FullPath;      // "/" for the Game, "/Locations/Hall/" for a scene
    bool IsGame = false;       // type tag 'GAME'
    uint32_t VariantFlags = 0; // the scene's variant flags
};

// The slot that "profile_list.txt" in the save folder (ending with "/") names as current, or -1.
// Reads only: nothing is made when the list is missing.
int32_t ReadCurrentProfileSlot(const std::string& saveFolder);

class ProfileSlots {
public:
    // The save folder of the configured publisher and game, then the profile list.
    ProfileSlots();
    // A given save folder (ending with "/"), then the profile list.
    explicit ProfileSlots(std::string saveFolder);

    void ReadProfileList();
    void WriteProfileList();

    // Slots 0-2 only; other indices warn and change nothing.
    void CreateProfile(int index, const std::string& name);
    void DeleteProfile(int index);
    void SelectProfile(int index);

    // Only bit 0 of the mode matters: set, the saved state is always the answer.
    std::string GetSavePath(uint32_t mode, const SaveTarget& target, const char* name = nullptr) const;
    // The resolved definition file among the game's data, whatever ReadSaves says.
    std::string GetDefinitionPath(const SaveTarget& target, const char* name = nullptr) const;
    // GetSavePath, then a new counted file (one reference, the caller's) opened there with the
    // mode. Open failures warn and give FILF; the file is handed out all the same.
    ResultCode OpenSaveFile(FS::File*& file, uint32_t mode, const SaveTarget& target,
                            const char* name = nullptr) const;

    // The folder that holds "profile_list.txt" and the profile folders.
    const std::string& GetRootFolder() const { return rootFolder; }
    std::string GetSlotFolder(int index) const;

    bool ReadSaves = true;
    std::string SaveFolder;
    int32_t CurrentProfile = -1;
    std::vector<std::string> ProfileNames;

    IPathResolver* Resolver = nullptr;
    ISaveGameInfo* GameInfo = nullptr;

private:
    std::string rootFolder;
};

} // namespace ZYL
