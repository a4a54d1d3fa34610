// The save files of a game: the scene files, the game file, "profile.xml" and "global.xml", and
// where they lie. The Game's save and load (GameLoadSave.cpp) decide the order.
#pragma once

#include "Engine/Scene/Model/Property.h"

#include <cstdint>
#include <string>

namespace ZYL {

class ProfileSlots;
class Scene;
class Serializer;
struct SaveTarget;

// The save folder, the current profile and the choice between saved state and definition; the
// Game registers its resource manager. Without slots, scene files are read from their definition
// names and written nowhere.
void SetSaveSlots(ProfileSlots* slots);
ProfileSlots* GetSaveSlots();

// The current variant mask of the game (0 without one).
uint32_t GetCurrentGameVariant();

// How a scene or the Game is named by its save paths.
SaveTarget SaveTargetOf(const Scene& scene);

// The profile's settings as "profile.xml" holds them, with the defaults reading starts from.
struct ProfileData {
    bool Fullscreen = true;
    bool LQMovies = false;
    int32_t Difficulty = 1;
    float MusicVolume = 0.5f;
    float GlobalSoundVolume = 0.5f;
    bool UseHardwareCursors = true;
    int32_t ProfileSaveVersion = -1;
    PropertyList ProfileProperties;

    // Everything but the achievements, which belong to the Game.
    void SetDefaults() { *this = ProfileData(); }
};

// The achievements list the profile file starts with; the Game's list writes and reads itself.
class IAchievementsRecord {
public:
    virtual ~IAchievementsRecord() = default;
    // Writes the whole field element.
    virtual void SaveAchievements(Serializer& serializer, const char* field) = 0;
    // Cursor on the profile's root element; replaces the list when the field is present.
    virtual void LoadAchievements(Serializer& serializer, const char* field) = 0;
};

// "profile.xml" of the current profile. Nothing (false) when no profile is selected or the file
// could not be written.
bool WriteProfileFile(const ProfileData& profile, IAchievementsRecord* achievements);
// Sets the defaults, then reads the file when it exists; true when it existed.
bool ReadProfileFile(ProfileData& profile, IAchievementsRecord* achievements);
// The window mode that "profile.xml" of the current profile in the save folder (ending with "/")
// asks for, read before the game and its slots exist; false, and nothing changed, when there is
// no current profile or its file is missing or does not parse.
bool ReadProfileWindowMode(const std::string& saveFolder, bool& fullscreen);
// "global.xml" in the save folder itself, shared by every profile.
bool WriteGlobalFile(const PropertyList& globals);
// Replaces the list when the file exists, otherwise keeps it; true when it existed.
bool ReadGlobalFile(PropertyList& globals);

// The game file "<game>" with the Game's record, whatever the Game's own save behaviour says.
bool WriteGameFile(Scene& game);
// The saved game file or the definition (by ReadSaves), read into the Game's record.
bool ReadGameFile(Scene& game);

} // namespace ZYL
