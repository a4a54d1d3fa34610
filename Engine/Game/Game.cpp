// The Game root scene: construction and teardown, the frame update and draw, picking from the
// root, scene lookup by path, the loading screen, and what the object model asks of the game.
#include "Engine/Game/Game.h"

#include "Engine/Foundation/Core/App.h"
#include "Engine/Foundation/Core/Log.h"
#include "Engine/Foundation/Core/Matrix3.h"
#include "Engine/Foundation/Render/Renderer.h"
#include "Engine/Foundation/Resources/ResourceManager.h"
#include "Engine/Game/EngineKinds.h"
#include "Engine/Game/GameScripts.h"
#include "Engine/Game/Social/SocialManager.h"
#include "Engine/Game/Social/SocialRegistry.h"
#include "Engine/Scene/Model/SceneRenderer.h"
#include "Engine/Scene/Model/ScriptableRegistry.h"
#include "Engine/Scene/Objects/Object.h"
#include "Engine/Scene/Objects/ObjectDrawables.h"
#include "Engine/Scene/Objects/SaveFiles.h"

#include <SDL2/SDL_mouse.h>

#include <cstring>

namespace ZYL {

Game* TheGame = nullptr;

namespace {

IGameScripts* gameScripts = nullptr;

constexpr uint64_t GameOwnBytes = 8192;

} // namespace

void SetGameScripts(IGameScripts* scripts) {
    gameScripts = scripts;
}

IGameScripts* GetGameScripts() {
    return gameScripts;
}

Scriptable* MakeGameEntity() {
    return new Game();
}

void RegisterEntityMakers() {
    SetScriptableMaker(PathShape::Root, MakeGameEntity);
    RegisterEngineKinds();
}

// --- Construction -----------------------------------------------------------------------------------

Game::Game(std::string saveFolder) {
    Resources = saveFolder.empty() ? new ResourceManager() : new ResourceManager(std::move(saveFolder));
    Resources->GameInfo = &saveInfo;
    // Scene and game files are named and placed by this manager's save folder and profile.
    SetSaveSlots(Resources);
    Resources->SetLanguageSource([this] { return CurrentLanguage; });
    // While the main thread waits for a resource the window stays alive.
    Resources->SetLoadWaitPump([] {
        if (TheRenderer) TheRenderer->Pump(false);
    });
    Resources->AddLoadedBytes(GameOwnBytes);
    SetDefaults();
}

Game::~Game() {
    if (BytecodeView.data) BytecodeFile.Unmap(BytecodeView);
    BytecodeView = {};
    BytecodeFile.Close();
    FreeHardwareCursors();
    if (GetGameServices() == this) SetGameServices(nullptr);
    if (TheGame == this) TheGame = nullptr;
    if (Resources && Resources->GameInfo == &saveInfo) Resources->GameInfo = nullptr;
    // The modules outlive the Game: they must not keep its callback or its manager's query.
    for (Social::ISocialModule* module : Social::GetAllSocialModules()) {
        if (module->GetGlobalCallback() == &GlobalCallback) module->SetGlobalCallback(nullptr);
        if (auto* overlays = dynamic_cast<Social::ISocialOverlaysModule*>(module))
            overlays->InterstitialsAllowedQuery = nullptr;
    }
    delete Social;
    Social = nullptr;
    if (Resources && GetSaveSlots() == Resources) SetSaveSlots(nullptr);
    // The sub-scenes and objects go with the Scene part; the resource manager outlives the Game
    // (the exit deletes it afterwards).
}

void Game::SetDefaults() {
    WaitForScenes = false;
    MouseOverObject = nullptr;
    MouseDownObject = nullptr;
    KeyboardFocusObject = nullptr;
    PauseFocusObject = nullptr;
    BlockInputCounter = 0;
    ItemSize = {72.0f, 60.0f};
    CurrentLocation = nullptr;
    CurrentInterface = nullptr;
    CursorObject = nullptr;
    CursorName = InternString("");
    CursorAnimSource = nullptr;
    CursorChangeDisabled = false;
    CurrentProfileId = -1;
    SaveDisabled = true;
    NewGame = true;
    CurrentMusic = nullptr;
    QueuedMusic = nullptr;
    EstimatedTotalLoadedSceneMemorySize = 0;
    LastMousePos = {0.0f, 0.0f};
    CurrentMousePos = {0.0f, 0.0f};
    LastButtons = 0;
    CurrentButtons = 0;
    Fullscreen = true;
    LQMovies = false;
    Difficulty = DifficultyLevel::Normal;
    EndGame = false;
    TotalGameTime = 0.0;
    MusicVolume = 0.5f;
    GlobalSoundVolume = 0.5f;
    UseHardwareCursors = true;
    IsExitToMainMenu = false;
    ProfileSaveVersion = -1;
    SetActiveFlag(true);
    const bool changed = Changed;
    SetSize(1024.0f, 768.0f);
    Changed = changed;
}

IAppResources* Game::GetResources() {
    return Resources;
}

namespace {

// The profile rules ask the identity module in its slot.
class SocialProfileIdentity final : public IProfileIdentity {
public:
    bool IsSingleProfile() const override {
        Social::IIdentityModule* identity = Social::GetIdentityModule();
        return identity && identity->IsSingleProfile();
    }
    String GetUserName() const override {
        Social::IIdentityModule* identity = Social::GetIdentityModule();
        return identity ? identity->GetUserName() : String();
    }
    uint64_t GetUserID() const override {
        Social::IIdentityModule* identity = Social::GetIdentityModule();
        return identity ? identity->GetUserID() : 0;
    }
    String GetOwnerName() const override {
        Social::IIdentityModule* identity = Social::GetIdentityModule();
        if (!identity) return String();
        Social::SocialAPI* owner = identity->GetOwner();
        return owner ? owner->GetName() : identity->GetAPIName();
    }
};

SocialProfileIdentity socialProfileIdentity;

} // namespace

void Game::InitSocial() {
    delete Social;
    Social = new SocialManager();
    if (IGameScripts* scripts = GetGameScripts()) scripts->BindGameTables(this, static_cast<Typeable*>(Social));
    TheGame = this;
    SetGameServices(this);
    if (TheRenderer) {
        TheRenderer->backgroundCallback = [](void*, int) {};
        TheRenderer->backgroundArgument = this;
    }
    for (Social::ISocialModule* module : Social::GetAllSocialModules())
        module->SetGlobalCallback(&GlobalCallback);
    AchievementsCallback.SetFunction(
        [this](bool success, const Social::SocialResponse& response) { OnAchievementsUpdated(success, response); });
    // A test may have given the Game an identity of its own.
    if (!Identity) SetProfileIdentity(&socialProfileIdentity);
    SocialManager* manager = Social;
    for (Social::ISocialModule* module : Social::GetModulesOfKind("SocialOverlays"))
        if (auto* overlays = dynamic_cast<Social::ISocialOverlaysModule*>(module))
            overlays->InterstitialsAllowedQuery = [manager] { return manager->AreInterstitialsAllowed(); };
    SafeProperties.Open(Resources->GetRootFolder());
}

void Game::SetPreviewFlags() {
    Changed = true;
    WaitForScenes = true;
}

// --- Frame ------------------------------------------------------------------------------------------

void Game::Update(double dt) {
    TotalGameTime += dt;
    ProcessMouse();
    KeyboardStep();
    StartQueuedMusic();
    Scene::Update(dt);
    if (IsExitToMainMenu) RunExitToMainMenu();
    StoreLastMouseState();
}

void Game::StoreLastMouseState() {
    LastMousePos = CurrentMousePos;
    LastButtons = CurrentButtons;
}

void Game::Draw() {
    PushMatrix();
    DrawWithCache(1.0f);
    // Under the frame loop's pause the held item cannot be used, and its icon beside the mouse,
    // drawn under the pause's veil, would look like a second pointer.
    Object* owner = FrameLoopPaused ? nullptr : CursorAnimSource;
    if (owner && !CursorIconAnimation.IsNull() && CursorIconAnimation.Get()) {
        if (IAnimationSlot* slot = owner->GetAnimationSlot()) {
            Symbol name = CursorIconAnimation.GetName();
            if (!name || !*name) name = slot->GetCurrentAnimationName();
            // Without a cursor object the icon sits at the mouse position itself.
            const float width = CursorObject ? CursorObject->GetSize().x * 0.666f : 0.0f;
            PushMatrix();
            TranslateMatrix(LastMousePos.x + width, LastMousePos.y + 0.0f);
            ScaleMatrix(0.666f, 0.666f);
            slot->DrawFrame(name, owner->GetAnimationFrame(name), true, DrawingModifications{}, 1.0f,
                            SceneBlend::Alpha, Color{1.0f, 1.0f, 1.0f, 1.0f});
            PopMatrix();
        }
    }
    PopMatrix();
}

Object* Game::Pick(const Matrix3& matrix, Point point, bool storeLocal) {
    const std::vector<Scene*>& subScenes = GetSubScenes();
    for (size_t i = subScenes.size(); i-- > 0;) {
        if (Object* hit = PickSubScene(i < subScenes.size() ? subScenes[i] : nullptr, matrix, point, storeLocal))
            return hit;
    }
    return nullptr;
}

Object* Game::PickSubScene(Scene* sub, const Matrix3& matrix, Point point, bool storeLocal) {
    if (!sub || !sub->GetActive()) return nullptr;
    const Point size = sub->GetSize();
    if (!RectContainsLocalPoint(0.0f, 0.0f, size.x, size.y, matrix, point.x, point.y)) return nullptr;
    return sub->Pick(matrix, point, storeLocal);
}

Scene* Game::GetScene(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.back() != '/') {
        const String text(path);
        LogWarning("Scene path has to start with / and end with /. Got (%s) instead.", text.c_str());
        return nullptr;
    }
    Scene* scene = this;
    size_t position = 1;
    while (position < path.size()) {
        const size_t end = path.find('/', position);
        if (end == position) break;
        // A component longer than the engine's name limit names nothing.
        if (end - position > 255) return nullptr;
        const String component(path.substr(position, end - position));
        scene = scene->GetSceneByName(component.c_str());
        if (!scene) return nullptr;
        position = end + 1;
    }
    return scene;
}

void LoadingScreen::Draw(float progress) {
    if (!scene) return;
    scene->SetActiveFlag(true);
    scene->Update(static_cast<double>(progress));
    scene->Draw(true, 1.0f);
    scene->SetActiveFlag(false);
}

// --- Pause screen as the frame loop needs it -------------------------------------------------------

bool Game::HasPauseScreen() {
    return CheckScene(PauseScene, "Pause");
}

void Game::ShowPauseScreen() {
    // Without a pause scene the frame loop does not pause (HasPauseScreen), so nothing is set aside.
    if (!HasPauseScreen()) return;
    // A second focus loss while the screen shows: what the first set aside is the game's, and the
    // counter and cursor mode are the pause's own now.
    if (FrameLoopPaused) return;
    SavedBlockInputCounter = BlockInputCounter;
    BlockInputCounter = 0;
    SavedUseHardwareCursors = UseHardwareCursors;
    UseHardwareCursors = true;
    PauseScene->SetProperty("WasInputBlocked", Property(SavedBlockInputCounter != 0));
    FrameLoopPaused = true;
    PauseScene->Activate();
}

void Game::RestorePausedState() {
    BlockInputCounter = SavedBlockInputCounter;
    UseHardwareCursors = SavedUseHardwareCursors;
    // A press on the pause scene ends with the pause: a release after the resume would reach the
    // game with no press before it. So does its focus, told once the game has resumed.
    if (IsInPauseScene(MouseDownObject)) MouseDownObject = nullptr;
    FrameLoopPaused = false;
    LosePauseFocus();
}

void Game::LosePauseFocus() {
    Object* const object = PauseFocusObject;
    if (!object) return;
    object->SetHasKeyboardFocus(false);
    PauseFocusObject = nullptr;
    object->ExecuteEvent("FocusLost", Property());
}

void Game::UpdatePauseScene(double dt) {
    if (PauseScene) PauseScene->Update(dt);
}

bool Game::IsPauseSceneActive() {
    return PauseScene && PauseScene->GetActive();
}

void Game::DrawPauseScene() {
    if (PauseScene && PauseScene->GetActive()) PauseScene->Draw(true, 1.0f);
}

bool Game::CheckScene(const Scene* scene, const char* role) {
    if (scene) return true;
    for (const String& warned : missingSceneWarnings)
        if (warned == role) return false;
    missingSceneWarnings.emplace_back(role);
    LogWarning("The game has no %s scene", role);
    return false;
}

// --- Services for the object model ------------------------------------------------------------------

BytecodeBlock Game::GetBytecodeBlock() const {
    return BytecodeBlock{BytecodeView.data, BytecodeView.size};
}

void Game::DropKeyboardFocus(Object* object) {
    if (!object) return;
    if (KeyboardFocusObject == object) {
        object->SetHasKeyboardFocus(false);
        KeyboardFocusObject = nullptr;
    }
    // The pause's field loses its focus as the pause ends, which is mostly by its scene going away:
    // told then, it does not show a focus it no longer has when the pause comes up again.
    if (PauseFocusObject == object) LosePauseFocus();
}

void Game::AddLoadedSceneMemory(int64_t bytes) {
    if (bytes >= 0) {
        EstimatedTotalLoadedSceneMemorySize += static_cast<uint64_t>(bytes);
    } else {
        const uint64_t amount = static_cast<uint64_t>(-(bytes + 1)) + 1;
        EstimatedTotalLoadedSceneMemorySize =
            amount > EstimatedTotalLoadedSceneMemorySize ? 0 : EstimatedTotalLoadedSceneMemorySize - amount;
    }
}

// --- Setters that mark the Game changed ------------------------------------------------------------

void Game::SetWaitForScenes(bool wait) {
    WaitForScenes = wait;
    Changed = true;
}

void Game::SetCurrentLocation(Scene* scene) {
    CurrentLocation = scene;
    Changed = true;
}

void Game::SetCurrentInterface(Scene* scene) {
    CurrentInterface = scene;
    Changed = true;
}

void Game::SetCursorChangeDisabled(bool disabled) {
    CursorChangeDisabled = disabled;
    Changed = true;
}

void Game::SetSaveDisabled(bool disabled) {
    SaveDisabled = disabled;
    Changed = true;
}

void Game::SetEndGame(bool end) {
    EndGame = end;
    Changed = true;
}

void Game::SetCursorIconAnimation(const GUDPointer& pointer, Object* source) {
    CursorIconAnimation = pointer;
    CursorAnimSource = source;
}

} // namespace ZYL
