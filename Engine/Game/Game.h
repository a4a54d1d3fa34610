// Folder Game: the Game root scene and its services, achievements. Includes Scene and Foundation.
// Game: the root scene "/" with the state of the whole running game: input routing, the cursor,
// sounds and music, profiles and saves, achievements, the pause scene. It is also what the
// program's spine drives (IAppGame) and what the object model asks of the game (IGameServices).
#pragma once

#include "Engine/Foundation/Core/AppSubsystems.h"
#include "Engine/Foundation/Core/File.h"
#include "Engine/Foundation/Core/SystemInfo.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/Resource.h"
#include "Engine/Foundation/Sound/ResourceSound.h"
#include "Engine/Foundation/Storage/Profiles.h"
#include "Engine/Game/Achievement.h"
#include "Engine/Game/Social/SocialCallbacks.h"
#include "Engine/Scene/Drawables/Translation.h"
#include "Engine/Scene/Model/GUDPointer.h"
#include "Engine/Scene/Model/GameServices.h"
#include "Engine/Scene/Model/Property.h"
#include "Engine/Scene/Model/SafePropertyStore.h"
#include "Engine/Scene/Objects/Scene.h"
#include "Engine/Scene/Objects/TaskList.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Cursor;

namespace ZYL {

class Object;
class ResourceManager;
class SocialManager;

// One entry of "sounds.xml".
struct SoundDescriptor {
    Symbol Name = InternString("");
    Symbol Filename = InternString("");
    SoundOptions Options;
    std::vector<Symbol> Tags;
    double Duration = 0.0;
};

// A sound's state as a saved game keeps it, replayed by the load.
struct SoundInstance {
    String Group;
    Resource::Sound* Parent = nullptr;
    float Volume = 0.0f;
    float TargetVolume = 0.0f;
    float BackupVolume = 0.0f;
    int32_t State = 0;
    int32_t RemainingFade = 0;
    double Position = 0.0;
};

// One value after the key of a formatted translation, as the script passed it.
struct TranslationArgument {
    enum class Kind { Number, String, Other };
    Kind Type = Kind::Other;
    double Number = 0.0;
    String Text;
};

// The identity module's answers the profile rules need; the social layer provides them. Without
// one the game keeps its three profile slots.
class IProfileIdentity {
public:
    virtual ~IProfileIdentity() = default;
    virtual bool IsSingleProfile() const = 0;
    virtual String GetUserName() const = 0;
    virtual uint64_t GetUserID() const = 0;
    // The name of the social API that owns the identity module.
    virtual String GetOwnerName() const = 0;
};

// Orders symbols by their text, so tables of names list alphabetically.
struct SymbolTextLess {
    bool operator()(Symbol a, Symbol b) const { return std::strcmp(a, b) < 0; }
};

// Script enum `DifficultyLevel`.
namespace DifficultyLevel {
enum Value : int32_t { Easy = 0, Normal = 1, Hard = 2 };
}

class Game : public Scene, public IAppGame, public IGameServices {
public:
    // Only the path factory makes a Game (MakeGameEntity). The resource manager it creates reads
    // the profile list from the configured save folder, or from `saveFolder` when one is given.
    explicit Game(std::string saveFolder = {});
    ~Game() override;

    // --- Scriptable / Scene operations -----------------------------------------------------------
    uint32_t GetTypeTag() const override { return TAG_GAME; }
    void Update(double dt) override;
    String GetPath() const override { return "/"; }
    void Save(Serializer& serializer) override;
    void Load(Serializer& serializer) override;
    using Scene::Load;
    Object* Pick(const Matrix3& matrix, Point point, bool storeLocal) override;
    // One sub-scene's pick, as the Game's pick makes it: only an active one that holds the point.
    static Object* PickSubScene(Scene* sub, const Matrix3& matrix, Point point, bool storeLocal);
    using Scene::Draw;

    // The record's reset values, also applied by the constructor.
    void SetDefaults();

    // --- Frame ----------------------------------------------------------------------------------
    void Draw() override;
    void StoreLastMouseState() override;
    // The scene with a full path ("/" is the Game); null with a warning for a malformed path.
    Scene* GetScene(std::string_view path);

    // --- Input routing --------------------------------------------------------------------------
    void ProcessMouse() override;
    // Whether an object belongs to the pause scene (or to a scene inside it).
    bool IsInPauseScene(const Object* object) const;
    bool UseHeldItem(Object* target);
    void DispatchMouseEvent(Object* cursorObject, const char* name, Object* target, Point point);
    void FocusKeyboard(Object* object);
    void LoseKeyboardFocus(bool notify);
    void BlockInput() override;
    void UnblockInput() override;
    std::vector<TouchFinger> GetFingers() const;
    void AddTypedCharacter(uint32_t character) override;

    // --- Load, save, profiles, variants ---------------------------------------------------------
    void LoadGame(bool saved) override;
    void SaveGame(bool full);
    void ExitToMainMenu() { IsExitToMainMenu = true; }
    void OnChangedLocation();
    void DrawToLoadingCache();
    bool IsSingleProfileMode() const;
    bool ProfileExists(int32_t slot) const;
    std::vector<String> GetProfileList() const;
    String GetReadableProfileName() const;
    void CreateProfile(int32_t slot, const String& name);
    void DeleteProfile(int32_t slot);
    void SetCurrentProfile(int32_t slot);
    uint32_t GetVariantMask(const String& name) const;
    void SetGameVariant(const String& name);
    String GetGameVariant() const;
    void ChangeGameVariant(const String& name);
    bool SaveStateExists(const String& name) const;
    void DeleteSaveState(const String& name);
    void SetProfileProperty(const char* name, const Property& value);
    const Property& GetProfileProperty(const char* name) const { return ProfileProperties.Get(name); }
    std::vector<String> GetProfilePropertyNames() const;
    void SetGlobalProperty(const char* name, const Property& value);
    const Property& GetGlobalProperty(const char* name) const { return GlobalProperties.Get(name); }
    void SetSafeGlobalProperty(const char* name, const Property& value);
    Property GetSafeGlobalProperty(const char* name);
    // "profile.xml" and "global.xml".
    void SaveProfileData();
    bool LoadProfileData();
    void SetProfileDefaults();
    void SaveGlobalData();
    bool LoadGlobalData();
    // The identity module that decides single-profile mode; null: three slots.
    void SetProfileIdentity(IProfileIdentity* identity) { Identity = identity; }
    IProfileIdentity* GetProfileIdentity() const { return Identity; }

    // --- Sounds and music (GameSounds.cpp) ------------------------------------------------------
    Resource::Sound* GetSound(const char* name) const override;
    bool IsSoundPlaying(const char* name) const override;
    // A negative volume means the sound's default volume.
    void PlaySound(const char* name, float volume, bool loop, float fadeIn);
    void StopSound(const char* name, float fade);
    void PauseSound(const char* name, bool pause, float fade);
    void SetSoundVolume(const char* name, float volume, float fade);
    // Seconds; 0.0 without data or channel, -1.0 for a name not in the table.
    double GetSoundPosition(const char* name) const;
    void SeekSound(const char* name, double seconds);
    double GetSoundLength(const char* name) const;
    std::vector<Symbol> GetSoundTags(const char* name) const;
    std::vector<Symbol> GetSoundsByTag(const char* tag) const;
    // The name played, or the empty name when no sound has the tag.
    Symbol PlayRandomSound(const char* tag, float volume, bool loop);
    void PlayMusic(const char* name);
    void PauseMusic(bool pause);
    void StopMusic();
    void StopAllSounds(bool alsoMusic);
    void SuspendAllSounds(bool alsoMusic);
    void SetMusicVolume(float volume);
    void SetGlobalSoundVolume(float volume);
    void GarbageCollectSounds(bool force) override;
    // Rebuilds the sound table from "sounds.xml"; every sound and the music stop first.
    void LoadSounds();
    // Step 4 of the update: the queued music takes over once the current one has ended.
    void StartQueuedMusic();
    // Step 18 of the load: plays the sound states a saved game kept.
    void ReplaySoundInstances();

    // --- Global events (GameEvents.cpp) ---------------------------------------------------------
    void CallGlobalEvent(const char* name, const Property& argument) override;
    void DeliverGlobalEvent(Symbol name, const Property& argument);
    void ExecuteGlobalEvent(Symbol name, const Property& argument);
    void RegisterGlobalEvent(Symbol name, Scriptable* receiver) override;

    // --- Language, translated text, fonts, files (GameTranslations.cpp) -------------------------
    void SelectLanguage() override;
    void LoadTranslation(const std::string& language) override;
    const String& GetCurrentLanguage() const { return CurrentLanguage; }
    // The record of a key "[group]name"; null without one. A null key or one without a group
    // is a fatal report.
    const TranslationRow* FindTranslationRecord(const char* key) const;
    std::optional<WideString> GetTranslation(const char* key) const override;
    bool HasTranslationRecord(const char* key) const;
    String GetTranslationUTF8Text(const char* key) const;
    String GetTranslationMetadata(const char* key) const;
    // The translated text with its numbered items replaced by the values (item 0 is the first),
    // as UTF-8; empty after a fatal item report. A null key is a fatal report.
    String FormatTranslation(const char* key, const std::vector<TranslationArgument>& values);
    float GetTranslationWidth(const char* key, const char* font);
    void DrawText(const char* font, const char* key, Point position, Color tint, float scale, int32_t blend);
    // Alignment 1 centres the text on x, 2 ends it there; anything else starts it there.
    void DrawTextDirect(const char* font, const char* text, Point position, Color tint, float scale,
                        int32_t blend, int32_t alignment);
    float GetFontHeight(const char* font);
    bool IsValidTextForFont(const char* font, const char* text);
    // Only http and https addresses, handed to the desktop's opener; false when refused.
    bool OpenWebsite(const char* address);
    // Copies the file into the pictures folder's game sub-folder; a file name with a path
    // separator or ".." is refused. True when the source exists.
    bool CopyToMyPictures(const char* source, const char* fileName, bool overwrite);

    // --- Achievements (Achievement.cpp) ---------------------------------------------------------
    // The first current record with exactly that name; null when none.
    Achievement* FindAchievement(const char* name);
    std::vector<Achievement*> GetAllAchievements();
    // The profile's records become the definition's, each reset; then the achievements module
    // resets every platform achievement, stores and updates.
    void ResetAchievements();
    // The definition's records as they are, with a reset event each; the module stores and
    // updates; the profile is written.
    void DebugResetAllAchievements();
    void UpdateAchievements();
    // What AchievementsCallback calls when the achievements module has finished an update: binds
    // the records to their platform achievements and pushes their progress and unlocks.
    void OnAchievementsUpdated(bool success, const ZYL::Social::SocialResponse& response);
    // Hands the five values to the module's share of the named achievement; the callback
    // scriptable, when given, receives "AchievementShare" followed by "Success" or "Failure".
    bool ShareAchievement(const char* name, const char* v1, const char* v2, const char* v3, const char* v4,
                          const char* v5, Scriptable* callback);

    // --- Social APIs and cloud saves (GameSocial.cpp) -------------------------------------------
    // The callback scriptable, when given, receives the API's answer events.
    bool StartConnectingAPI(const char* name, Scriptable* callback);
    bool DisconnectAPI(const char* name);
    bool IsAPIConnected(const char* name);
    bool IsAPILoaded(const char* name);
    bool IsCloudAvaible();
    // The profile's number and save folder go to the cloud module; the callback scriptable, when
    // given, receives "CloudUpload" or "CloudDownload" followed by "Success" or "Failure". Slots
    // outside 0 to 2 warn and answer false.
    bool UploadSaves(int32_t profile, Scriptable* callback);
    bool DownloadSaves(int32_t profile, Scriptable* callback);

    // --- Cursors, resolution, pause, exit -------------------------------------------------------
    void SetCursor(const char* name) override;
    void SetResolution(int width, int height, bool fullscreen) override;
    void SetFullscreen(bool on);
    void SetDifficulty(int32_t level);
    void DetermineScreenResolution(int& width, int& height) override;
    void ShowPauseScreen() override;
    bool HasPauseScreen() override;
    void RestorePausedState() override;
    void ExitGame() override;
    void FreeHardwareCursors();
    SDL_Cursor* GetHardwareCursor(Object* cursorObject);
    bool SetCursorIcon(Object* owner, const char* animationName);
    bool SetCursorGraphic(Object* owner, const char* animationName);

    // --- Preloading, hints, journal and map (GamePreload.cpp) -----------------------------------
    void LoadAccessibleScenes() override;
    // The hint target of the current location (or of an open popup or zoom window) and the item
    // it wants used on it.
    std::pair<Object*, Object*> GetHint();
    Object* GetGlint();
    std::vector<Object*> GetHintableObjects(Scene* scene);
    void UpdateMap(Scene* location);
    uint32_t IncrementHintCounter() override { return ++HintCounter; }
    uint32_t IncrementSecondHintCounter() override { return ++SecondHintCounter; }
    // The larger of the resource manager's loaded bytes and the process's memory in use.
    uint64_t GetMemoryFigure() const;

    // --- The spine's other calls ----------------------------------------------------------------
    IAppResources* GetResources() override;
    void InitSocial() override;
    void SetPreviewFlags() override;
    void UpdatePauseScene(double dt) override;
    bool IsPauseSceneActive() override;
    void DrawPauseScene() override;
    bool IsQuitRequested() override { return false; }
    bool GetUseHardwareCursors() override { return UseHardwareCursors; }
    void SetUseHardwareCursors(bool use) override { UseHardwareCursors = use; }

    // --- What the object model asks -------------------------------------------------------------
    BytecodeBlock GetBytecodeBlock() const override;
    Scene* GetInterfaceScene() const override { return InterfaceScene; }
    bool WasMouseButtonPressed() const override { return CurrentButtons != 0 && LastButtons == 0; }
    void DropKeyboardFocus(Object* object) override;
    void AddLoadedSceneMemory(int64_t bytes) override;

    // --- Plain accessors ------------------------------------------------------------------------
    ResourceManager* GetResourceManager() const { return Resources; }
    bool GetWaitForScenes() const { return WaitForScenes; }
    void SetWaitForScenes(bool wait);
    Point GetLastMousePos() const { return LastMousePos; }
    void SetLastMousePos(Point position) { LastMousePos = position; }
    uint32_t GetLastButtons() const { return LastButtons; }
    void SetLastButtons(uint32_t buttons) { LastButtons = buttons; }
    Point GetCurrentMousePos() const { return CurrentMousePos; }
    void SetCurrentMousePos(Point position) { CurrentMousePos = position; }
    uint32_t GetCurrentButtons() const { return CurrentButtons; }
    void SetCurrentButtons(uint32_t buttons) { CurrentButtons = buttons; }
    Object* GetMouseOverObject() const { return MouseOverObject; }
    void SetMouseOverObject(Object* object) { MouseOverObject = object; }
    Object* GetMouseDownObject() const { return MouseDownObject; }
    void SetMouseDownObject(Object* object) { MouseDownObject = object; }
    // While the frame loop's pause shows, the pause scene's focus: the game's waits for the resume.
    Object* GetKeyboardFocusObject() const { return FrameLoopPaused ? PauseFocusObject : KeyboardFocusObject; }
    // Sets the focus without its events (the scripts' setter); while the frame loop's pause shows,
    // only to an object of the pause scene.
    void SetKeyboardFocusObject(Object* object);
    int32_t GetBlockInputCounter() const { return BlockInputCounter; }
    // Never below 0.
    void SetBlockInputCounter(int32_t counter) { BlockInputCounter = counter < 0 ? 0 : counter; }
    const std::vector<uint32_t>& GetTypedCharacters() const { return TypedCharacters; }
    Point GetItemSize() const { return ItemSize; }
    void SetItemSize(Point size) { ItemSize = size; }
    Scene* GetCurrentLocation() const { return CurrentLocation; }
    void SetCurrentLocation(Scene* scene);
    Scene* GetCurrentInterface() const { return CurrentInterface; }
    void SetCurrentInterface(Scene* scene);
    bool GetEndGame() const { return EndGame; }
    void SetEndGame(bool end);
    double GetTotalGameTime() const { return TotalGameTime; }
    void SetTotalGameTime(double seconds) { TotalGameTime = seconds; }
    Scene* GetCursorsScene() const { return CursorsScene; }
    void SetCursorsScene(Scene* scene) { CursorsScene = scene; }
    void SetInterfaceScene(Scene* scene) { InterfaceScene = scene; }
    Scene* GetInterfaceMainScene() const { return InterfaceMainScene; }
    void SetInterfaceMainScene(Scene* scene) { InterfaceMainScene = scene; }
    Scene* GetInterfaceHOScene() const { return InterfaceHOScene; }
    void SetInterfaceHOScene(Scene* scene) { InterfaceHOScene = scene; }
    Scene* GetLocationsScene() const { return LocationsScene; }
    void SetLocationsScene(Scene* scene) { LocationsScene = scene; }
    Scene* GetClassesScene() const { return ClassesScene; }
    void SetClassesScene(Scene* scene) { ClassesScene = scene; }
    Object* GetCursorObject() const { return CursorObject; }
    void SetCursorObject(Object* object) { CursorObject = object; }
    Symbol GetCursorName() const { return CursorName; }
    void SetCursorName(const char* name) { CursorName = InternString(name ? name : ""); }
    const GUDPointer& GetCursorIconAnimation() const { return CursorIconAnimation; }
    void SetCursorIconAnimation(const GUDPointer& pointer, Object* source);
    Object* GetCursorAnimSource() const { return CursorAnimSource; }
    bool GetLQMovies() const { return LQMovies; }
    void SetLQMovies(bool on) { LQMovies = on; }
    bool GetCursorChangeDisabled() const { return CursorChangeDisabled; }
    void SetCursorChangeDisabled(bool disabled);
    bool GetSaveDisabled() const { return SaveDisabled; }
    void SetSaveDisabled(bool disabled);
    bool GetFirstRun() const { return FirstRun; }
    void SetFirstRun(bool first) { FirstRun = first; }
    int32_t GetProfileSaveVersion() const { return ProfileSaveVersion; }
    void SetProfileSaveVersion(int32_t version) { ProfileSaveVersion = version; }
    int32_t GetSaveVersion() const { return SaveVersion; }
    void SetSaveVersion(int32_t version) { SaveVersion = version; }
    uint64_t GetEstimatedTotalLoadedSceneMemorySize() const { return EstimatedTotalLoadedSceneMemorySize; }
    void SetEstimatedTotalLoadedSceneMemorySize(uint64_t bytes) { EstimatedTotalLoadedSceneMemorySize = bytes; }
    bool GetNewGame() const { return NewGame; }
    bool GetFullscreen() const { return Fullscreen; }
    int32_t GetDifficulty() const { return Difficulty; }
    float GetMusicVolume() const { return MusicVolume; }
    float GetGlobalSoundVolume() const { return GlobalSoundVolume; }
    int32_t GetCurrentProfileId() const { return CurrentProfileId; }
    uint32_t GetGameVariantMask() const { return GameVariant; }
    const std::vector<String>& GetAllVariants() const { return AllVariants; }
    void SetAllVariants(std::vector<String> variants) { AllVariants = std::move(variants); }
    Scene* GetPauseScene() const { return PauseScene; }
    bool GetIsExitToMainMenu() const { return IsExitToMainMenu; }
    Resource::Sound* GetCurrentMusic() const { return CurrentMusic; }
    Resource::Sound* GetQueuedMusic() const { return QueuedMusic; }
    std::vector<SoundInstance>& GetSoundInstances() { return SoundInstances; }
    std::vector<Achievement>& GetAchievements() { return Achievements; }
    std::vector<Achievement>& GetBaseAchievements() { return BaseAchievements; }
    std::vector<TaskListNode>& GetTaskList() { return TaskList; }
    PropertyList& GetProfileProperties() { return ProfileProperties; }
    PropertyList& GetGlobalProperties() { return GlobalProperties; }
    std::vector<uint8_t>& GetBytecodeBuffer() { return BytecodeBuffer; }
    bool IsBytecodeMapped() const { return BytecodeView.data != nullptr; }

    // Fields, in the order the class keeps them.
    String CurrentLanguage;
    ResourcePtr<Translation> CurrentTranslation;
    std::multimap<Symbol, Scriptable*> GlobalEventReceivers;
    uint32_t HintCounter = 0;
    uint32_t SecondHintCounter = 0;
    std::vector<Achievement> Achievements;
    std::vector<Achievement> BaseAchievements;
    bool WaitForScenes = false;
    uint64_t EstimatedTotalLoadedSceneMemorySize = 0;
    Point LastMousePos{0.0f, 0.0f};
    uint32_t LastButtons = 0;
    Point CurrentMousePos{0.0f, 0.0f};
    uint32_t CurrentButtons = 0;
    Object* MouseOverObject = nullptr;
    Object* MouseDownObject = nullptr;
    Object* KeyboardFocusObject = nullptr;
    int32_t BlockInputCounter = 0;
    std::vector<uint32_t> TypedCharacters;
    bool Fullscreen = true;
    bool LQMovies = false;
    Point ItemSize{72.0f, 60.0f};
    Scene* CurrentLocation = nullptr;
    Scene* CurrentInterface = nullptr;
    int32_t Difficulty = DifficultyLevel::Normal;
    bool EndGame = false;
    double TotalGameTime = 0.0;
    Scene* CursorsScene = nullptr;
    Scene* InterfaceScene = nullptr;
    Scene* InterfaceMainScene = nullptr;
    Scene* InterfaceHOScene = nullptr;
    Scene* LocationsScene = nullptr;
    Scene* ClassesScene = nullptr;
    float MusicVolume = 0.5f;
    float GlobalSoundVolume = 0.5f;
    Resource::Sound* CurrentMusic = nullptr;
    Resource::Sound* QueuedMusic = nullptr;
    std::vector<SoundDescriptor> SoundDescriptors;
    std::map<Symbol, ResourcePtr<Resource::Sound>, SymbolTextLess> SoundTable;
    Object* CursorObject = nullptr;
    Symbol CursorName = InternString("");
    GUDPointer CursorIconAnimation;
    Object* CursorAnimSource = nullptr;
    bool UseHardwareCursors = true;
    bool CursorChangeDisabled = false;
    std::map<Object*, SDL_Cursor*> HardwareCursorCache;
    int32_t CurrentProfileId = -1;
    bool SaveDisabled = true;
    bool FirstRun = true;
    bool NewGame = true;
    // The root nodes of the task list.
    std::vector<TaskListNode> TaskList;
    bool IsExitToMainMenu = false;
    int32_t ProfileSaveVersion = -1;
    int32_t SaveVersion = -1;
    uint32_t GameVariant = 0;
    std::vector<String> AllVariants;
    PropertyList ProfileProperties;
    PropertyList GlobalProperties;
    ResourceManager* Resources = nullptr;
    std::vector<SoundInstance> SoundInstances;
    std::vector<uint8_t> BytecodeBuffer;
    FS::File BytecodeFile;
    FileView BytecodeView;
    Scene* PauseScene = nullptr;
    // Set from the pause screen the frame loop shows on focus loss until its resume; not by the
    // data's own pause, which shows the same scene while the game runs. Not saved. While it is set
    // nothing of the game's own takes input.
    bool FrameLoopPaused = false;
    // The keyboard focus among the pause scene's objects while the frame loop's pause shows; the
    // game's own focus stays in KeyboardFocusObject, untouched, until the resume.
    Object* PauseFocusObject = nullptr;
    // The achievements module's update reports here; every module's global callback.
    ZYL::Social::CallbackSocialProxy AchievementsCallback;
    ZYL::Social::GlobalSocialProxy GlobalCallback;
    SocialManager* Social = nullptr;
    int32_t SavedBlockInputCounter = 0;
    bool SavedUseHardwareCursors = true;
    SafePropertyStore SafeProperties;
    IProfileIdentity* Identity = nullptr;

private:
    // Save paths ask the running game for its variant and mode through this.
    class SaveInfo final : public ISaveGameInfo {
    public:
        explicit SaveInfo(const Game& game) : game(game) {}
        uint32_t GetGameVariant() const override { return game.GameVariant; }
        size_t GetVariantCount() const override { return game.AllVariants.size(); }

    private:
        const Game& game;
    };

    void KeyboardStep();
    // True, with a warning, for a game object while the frame loop's pause shows.
    bool FocusRefusedWhilePaused(const Object* object) const;
    // Where keyboard focus is kept now: the pause scene's own while the frame loop's pause shows.
    Object*& FocusHolder() { return FrameLoopPaused ? PauseFocusObject : KeyboardFocusObject; }
    // Clears the pause scene's focus, with "FocusLost", however the pause ends.
    void LosePauseFocus();
    void RunExitToMainMenu();
    void MapBytecodeFile();
    // "profile.xml" (nothing to write without a profile) and "global.xml"; false when the file
    // could not be written.
    bool WriteProfileData();
    bool WriteGlobalData();
    // A save that failed is told to the player once per run; the log alone is not seen.
    void TellSaveFailed();
    void InstallLoadingScreen();
    void WriteSoundInstances(Serializer& serializer) const;
    void ReadSoundInstances(Serializer& serializer);
    // Slots 0 to 2; others warn "Profile `%i` does not exist.".
    bool CheckProfileSlot(int32_t slot) const;
    // The folder holding a profile's files, as the cloud module is given it.
    std::string ProfileSaveFolder(int32_t profile) const;
    // Warns once per name when a well-known scene the data must provide is missing.
    bool CheckScene(const Scene* scene, const char* role);

    // The scene whose objects a hint or glint looks at.
    Scene* GetHintScene();

    SaveInfo saveInfo{*this};
    bool saveFailureTold = false;
    std::vector<String> missingSceneWarnings;
    std::vector<String> missingCursorWarnings;
};

// The one Game: set by InitSocial, null again from the start of the exit's teardown.
extern Game* TheGame;

// The exit's steps up to the end of the process: saving, closing the property store, stopping the
// loader thread, deleting the Game, closing the script state, emptying the path registry and
// deleting the resource manager. Game::ExitGame runs them and then stops the subsystems.
void RunExitSteps(Game* game);

// The automatic windowed size for a desktop: the largest size of the engine's table that is
// strictly smaller in both dimensions; false when none is.
bool AutomaticWindowSize(int desktopWidth, int desktopHeight, int& width, int& height);

// The path factory's maker of "/".
Scriptable* MakeGameEntity();
// Registers the makers of the Game, scenes and objects and every drawable kind.
void RegisterEntityMakers();

// The loading frames' picture while a game loads: the scene "/Loading/".
class LoadingScreen final : public Render::ILoadingAnimation {
public:
    explicit LoadingScreen(Scene* scene) : scene(scene) {}
    void Draw(float progress) override;

private:
    Scene* scene;
};

} // namespace ZYL
