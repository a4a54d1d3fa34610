-- The Lighthouse Keeper's Lamp: the demo game's logic. Compiled into "script/scripts.dat" by the
-- demo's generator and run at every game load. The handlers in the scene files call the functions
-- of `Demo`; everything the screen shows follows the game's state, so a loaded game looks as the
-- saved one did.

Demo = {}

local GamePath = "/"
local Places = "/Locations/"
local Harbour, Cottage, Top = Places .. "Harbour/", Places .. "Cottage/", Places .. "Lighthouse/"
local UI, Journal, MapScene, PauseScreen = "/Interface/", "/Journal/", "/Journal/Map/", "/Pause/"
local Items = { "wick", "matches", "key", "oil" }
local Tasks = { "wick", "matches", "key", "oil", "light" }
local AchievementName = "keeper_of_the_light"
local Bright, Faded = { 1, 0.94, 0.8, 1 }, { 0.62, 0.72, 0.58, 1 }

-- Kept across loads: scripts.dat runs again at every load and remakes `Demo`.
DemoState = DemoState or {}

local function sound(name)
    Game.PlaySound(GamePath, name, -1, false, 0)
end

local function flag(name)
    return Scriptable.GetProperty(GamePath, name) == true
end

local function has(item) return flag("has_" .. item) end
local function used(item) return flag("used_" .. item) end
local function lit() return flag("lamp_lit") end

-- The end-to-end runs wait for these lines and then read the save files: a step that saves logs
-- its line after the save.
local function log(text)
    Game.LogInfo(GamePath, text)
end

-- A short text under the place's title for a few seconds.
local function notice(key)
    local message = UI .. "message"
    Object.SetLabel(message, key)
    Object.SetShown(message, true)
    Scriptable.SetTimer(message, 0, 3)
end

-- The centre of an object in game units (the scenes all cover the game's 1366 x 768).
local function centreOf(object)
    local p, s = Object.GetAbsolutePosition(object), Object.GetSize(object)
    return p[1] + s[1] / 2, p[2] + s[2] / 2
end

local function placeOver(marker, object)
    local x, y = centreOf(object)
    local size, scale = Object.GetSize(marker), Object.GetScale(marker)
    Object.SetPosition(marker, { x - size[1] * scale[1] / 2, y - size[2] * scale[2] / 2 })
    Object.SetShown(marker, true)
end

local function itemName(item)
    return item and string.match(Scriptable.GetPath(item) or "", "inv_(%a+)$")
end

-- --- What the screen shows ------------------------------------------------------------------------

-- The inventory strip: what the player has found and not used yet, and a frame round the item held.
local function refreshInventory()
    for _, name in ipairs(Items) do
        Object.SetShown(UI .. "inv_" .. name, has(name) and not used(name))
    end
    local held = itemName(Scriptable.GetProperty(GamePath, "selected_item"))
    if held then
        local p = Object.GetPosition(UI .. "inv_" .. held)
        Object.SetPosition(UI .. "selected", { p[1] - 13, p[2] - 4 })
    end
    Object.SetShown(UI .. "selected", held ~= nil)
end

-- The task list card follows the engine's task list: a tick and a faded line for each finished task.
local function refreshTasks()
    local done = 0
    for _, id in ipairs(Tasks) do
        local finished = TaskList.GetState("lamp/" .. id) == 3
        if finished then done = done + 1 end
        Object.SetShown(UI .. "tick_" .. id, finished)
        Object.SetLabelColor(UI .. "task_" .. id, finished and Faded or Bright)
    end
    Object.SetLabel(UI .. "tasks_title", "[tasks]title", done, #Tasks)
end

local function achieved()
    return Game.GetAchievement(GamePath, AchievementName) ~= nil and Achievement.GetAchieved(AchievementName)
end

local function lampLook()
    if lit() then return "lit" end
    if used("wick") and used("oil") then return "ready" end
    if used("wick") then return "wick" end
    if used("oil") then return "oil" end
    return "off"
end

-- The places: the greeting, the harbour's beam, the cupboard, the lamp, the film, the pause line.
local function refreshWorld()
    Object.SetLabel(Harbour .. "greeting", lit() and "[labels]greeting_end" or "[labels]greeting")
    Object.SetShown(Harbour .. "beam", lit())
    -- The hand shows only where a click acts: the open cupboard and the lit lamp do nothing more
    -- (the oil can inside has its own).
    Object.SetCursor(Cottage .. "cupboard", used("key") and "default_cursor" or "hand")
    Object.SetCursor(Top .. "lamp", lit() and "default_cursor" or "hand")
    if used("key") then
        Object.SetCurrentAnimation(Cottage .. "cupboard", "open")
        Object.SetNonHintable(Cottage .. "cupboard", true)
        Object.SetShown(Cottage .. "oil", not has("oil"))
    end
    if flag("film_seen") then Object.SetHintTarget(Cottage .. "screen", false) end
    Object.SetCurrentAnimation(Top .. "lamp", lampLook())
    Object.SetNonHintable(Top .. "lamp", lit())
    Object.SetShown(Top .. "glow", lit())
    Object.SetShown(Top .. "ending", lit())
    Object.SetLabel("/Pause/achievement", achieved() and "[labels]achievement_unlocked" or "[labels]achievement_locked")
end

local function refreshAll()
    refreshInventory()
    refreshTasks()
    refreshWorld()
end

-- While the pause screen shows, the world stands still: the places (the film, the gulls, the beam)
-- and the interface's timers get no time. (A pause on focus loss stops every update anyway.)
local function holdWorld(held)
    Scene.SetPaused(Places, held and 2 or 0)
    Scene.SetPaused(UI, held and 1 or 0)
    DemoState.heldFor = held and 0 or nil
end

-- The updates of a pause after which the log says how long the world has been held: the
-- end-to-end runs compare the film's picture at these marks.
local HeldMarks = { [2] = true, [8] = true, [32] = true }

-- After a load: wait (showing the loading frames) until the place and the interface are in
-- memory, bring the screen up to the game's state, start the place's music and the glints.
function Demo.Show()
    local here = Game.GetCurrentLocation(GamePath)
    Scene.WaitForSceneLoad(UI)
    if here then Scene.WaitForSceneLoad(here) end
    refreshAll()
    -- The game draws its cursors, which follow the mouse in the updates, whatever the profile
    -- read at the load says. The frame loop's pause turns the system's on for its own time, when
    -- nothing moves a drawn one.
    Game.SetUseHardwareCursors(GamePath, false)
    Game.SetCursor(GamePath, Game.GetCursorName(GamePath))
    -- A loaded game names its music without playing it: start it afresh.
    Game.StopMusic(GamePath)
    if here then Game.PlayMusic(GamePath, Scene.GetMusic(here)) end
    Scriptable.SetTimer(UI .. "glint", 0, 5)
    -- A game saved with the pause screen up comes back paused.
    holdWorld(Scene.GetActive(PauseScreen))
    -- Two updates on, the place has been drawn once: the sign a screenshot waits for.
    DemoState.shownIn = 2
end

-- --- Loading ------------------------------------------------------------------------------------

-- A new game starts at every program start; when the profile has a saved game, the next update
-- loads it instead (a load cannot start inside the load that delivers "Create").
function Demo.Create(game)
    if not DemoState.resumed and Game.SaveStateExists(GamePath, "") then
        DemoState.resumed = true
        Scriptable.CallEvent(GamePath, "Resume", nil)
        return
    end
    -- The first start makes the player's profile; the demo plays in a window.
    if not Game.ProfileExists(GamePath, 0) then
        Game.CreateProfile(GamePath, 0, "Keeper")
        Game.SetFullscreen(GamePath, false)
        Game.SaveProfileData(GamePath)
    end
    -- A profile written before the game had achievements gets the game's list.
    if #Game.GetAllAchievements(GamePath) == 0 then Game.DEBUG_ResetAllAchievements(GamePath) end
    TaskList.Start("lamp", true)
    Demo.Show()
end

function Demo.Resume(game)
    Game.LoadGame(GamePath, true)
    Demo.Show()
end

function InitializeGame()
end

-- --- Finding and using things -------------------------------------------------------------------

function Demo.Pickup(item)
    local name = Scriptable.GetName(item)
    if has(name) then return end
    Scriptable.SetProperty(item, "collected", true)
    Scriptable.SetProperty(GamePath, "has_" .. name, true)
    -- The item leaves its place at once (a save right after keeps it gone) for the inventory strip.
    Object.SetShown(item, false)
    sound("pickup")
    TaskList.Complete("lamp/" .. name)
    refreshInventory()
    refreshTasks()
    Game.SaveGame(GamePath, false)
    log("Found: " .. name)
end

function Demo.TaskFinished(tasks, argument)
    sound("chime")
    refreshTasks()
end

-- Picking an item of the strip holds it (its picture rides beside the cursor); the next click on
-- something uses it there.
function Demo.TakeItem(item)
    Scriptable.SetProperty(GamePath, "selected_item", item)
    Game.SetCursorIcon(GamePath, item, Object.GetCurrentAnimationName(item))
    refreshInventory()
    sound("click")
    log("Holding: " .. itemName(item))
end

function Game.StopUsingItem(game)
    Scriptable.SetProperty(GamePath, "selected_item", nil)
    Game.SetCursorIcon(GamePath, nil, "")
    refreshInventory()
end

-- A click on the little screen in the cottage plays its film from the start.
function Demo.Film(screen)
    Object.RestartAnimation(screen)
    Object.SetHintTarget(screen, false)
    Scriptable.SetProperty(GamePath, "film_seen", true)
    sound("click")
    log("Watched the film")
end

function Demo.Gull(gull)
    sound("gull")
end

function Demo.Locked(cupboard)
    if used("key") then return end
    sound("locked")
    notice("[labels]locked")
end

function Demo.OpenCupboard(cupboard)
    Scriptable.SetProperty(GamePath, "used_key", true)
    Game.StopUsingItem(GamePath)
    refreshWorld()
    sound("door")
    Game.SaveGame(GamePath, false)
    log("Opened the cupboard")
end

function Demo.LampClicked(lamp)
    if lit() then return end
    sound("locked")
    notice("[labels]lamp_cold")
end

-- Wick and oil go into the lamp in either order; the match lights it once both are in.
function Demo.FixLamp(lamp, item)
    local name = itemName(item)
    Game.StopUsingItem(GamePath)
    if not name or lit() then return end
    if name == "matches" and not (used("wick") and used("oil")) then
        sound("locked")
        notice("[labels]lamp_needs")
        return
    end
    Scriptable.SetProperty(GamePath, "used_" .. name, true)
    refreshInventory()
    if name ~= "matches" then
        Object.SetCurrentAnimation(lamp, lampLook())
        sound("click")
        log("Into the lamp: " .. name)
        return
    end
    Scriptable.SetProperty(GamePath, "lamp_lit", true)
    Object.SetCurrentAnimation(lamp, "lit")
    Object.Show(Top .. "glow")
    Object.EmitParticles(lamp, "burst", 60)
    TaskList.Complete("lamp/light")
    if Game.GetAchievement(GamePath, AchievementName) then Achievement.Achieve(AchievementName) end
    Game.SetEndGame(GamePath, true)
    refreshWorld()
    sound("lamp")
    Game.SaveGame(GamePath, false)
    log("The lamp is lit")
end

-- The achievement's own event: kept in the player's property store too, and announced.
function Demo.AchievementUnlocked(toast, name)
    Game.SetSafeGlobalProperty(GamePath, "achievement." .. tostring(name), true)
    Game.SaveProfileData(GamePath)
    Object.SetShown(toast, true)
    Object.SetShown(UI .. "trophy", true)
    Scriptable.SetTimer(toast, 0, 6)
    refreshWorld()
    log("Achievement unlocked: " .. tostring(name))
end

function Demo.HideNotice(notice)
    Object.SetShown(notice, false)
    if Scriptable.GetName(notice) == "achievement" then Object.SetShown(UI .. "trophy", false) end
end

-- --- Travel -------------------------------------------------------------------------------------

local function closeMap()
    if Scene.GetActive(Journal) then Scene.Deactivate(Journal) end
end

function Demo.TravelTo(target)
    local here = Game.GetCurrentLocation(GamePath)
    if not target or target == here then return end
    -- The map shows where the player is: a travel by any way closes it.
    closeMap()
    sound("door")
    Demo.HintOver()
    if here then
        Scene.ExitLocation(here, target)
        Scene.Deactivate(here)
    end
    Scene.Load(target, 1)
    Scene.Activate(target)
    Scene.WaitForSceneLoad(target)
    Game.SetCurrentLocation(GamePath, target)
    Scene.EnterLocation(target, here)
    Game.OnChangedLocation(GamePath)
    -- Each place has its own music; the engine fades one out and the next in.
    Game.PlayMusic(GamePath, Scene.GetMusic(target))
    log("Entered: " .. Scriptable.GetName(target))
end

function Demo.Go(link)
    Demo.TravelTo(Scriptable.GetProperty(link, "target"))
end

function Demo.MapTravel(pin)
    closeMap()
    Demo.TravelTo(Scriptable.GetProperty(pin, "target"))
end

-- --- Hints and glints ---------------------------------------------------------------------------

function Demo.ShowHint()
    local hint = Game.GetHint(GamePath)
    local target, item = hint and hint[1], hint and hint[2]
    Demo.HintOver()
    if not target then
        notice("[labels]hint_none")
        log("Hint: none")
        return
    end
    placeOver(UI .. "hint_ring", target)
    if item then placeOver(UI .. "hint_item", item) end
    Scriptable.SetTimer(UI .. "hint_ring", 0, 4)
    log("Hint: " .. Scriptable.GetPath(target))
end

function Demo.HintOver()
    Object.SetShown(UI .. "hint_ring", false)
    Object.SetShown(UI .. "hint_item", false)
end

-- Timer 0 brings the next glint, timer 1 fades the current one out.
function Demo.Glint(glint, timer)
    if timer == 1 then
        Object.Hide(glint)
        return
    end
    Scriptable.SetTimer(glint, 0, 6)
    if Scriptable.GetProperty(GamePath, "selected_item") then return end
    local target = Game.GetGlint(GamePath)
    if not target then return end
    placeOver(glint, target)
    Object.SetShown(glint, false)
    Object.Show(glint)
    Scriptable.SetTimer(glint, 1, 1.2)
end

-- --- Buttons, the map and the pause screen ------------------------------------------------------

local function refreshMap()
    local here = Game.GetCurrentLocation(GamePath)
    local current = here and Scriptable.GetName(here)
    for _, name in ipairs({ "Harbour", "Cottage", "Lighthouse" }) do
        Object.SetShown(MapScene .. "here_" .. name, name == current)
    end
    if not here then return end
    Game.UpdateMap(GamePath, here)
    local marked = {}
    for _, name in ipairs({ "Harbour", "Cottage", "Lighthouse" }) do
        if Object.GetShown(MapScene .. "alert_" .. name) then marked[#marked + 1] = name end
    end
    log("Map marks: " .. (#marked > 0 and table.concat(marked, " ") or "none"))
end

function Demo.Button(button)
    local name = Scriptable.GetName(button)
    sound("click")
    if name == "pause_button" then
        refreshWorld()
        holdWorld(true)
        Scene.Activate(PauseScreen)
        log("Paused")
    elseif name == "resume_button" then
        Scene.Deactivate(PauseScreen)
        holdWorld(false)
        log("Resumed")
    elseif name == "save_button" then
        Game.SaveGame(GamePath, false)
        Scene.Deactivate(PauseScreen)
        holdWorld(false)
        notice("[labels]saved")
        log("Saved")
    elseif name == "map_button" then
        Demo.HintOver()
        Scene.Activate(Journal)
        refreshMap()
    elseif name == "close_button" then
        closeMap()
        log("Map closed")
    elseif name == "hint_button" then
        Demo.ShowHint()
    end
end

-- The pause screen came up, by its button or because the window lost the focus.
function Demo.PauseShown(pause)
    log("Pause screen shown")
end

-- The drawn cursors follow the mouse; the updates also count down to the "shown" sign and count
-- the pause's updates.
function Demo.FollowMouse(scene)
    local position = Game.GetLastMousePos(GamePath)
    local cursor = Game.GetCursorObject(GamePath)
    if position and cursor then Object.SetPosition(cursor, position) end
    -- Which cursor shows over what, each time either changes (the end-to-end runs read it).
    local over = Game.GetMouseOverObject(GamePath)
    local seen = (cursor and Scriptable.GetName(cursor) or "none") .. " over " ..
        (over and Scriptable.GetPath(over) or "nothing")
    if seen ~= DemoState.cursorSeen then
        DemoState.cursorSeen = seen
        log("Cursor: " .. seen)
    end
    if DemoState.heldFor then
        DemoState.heldFor = DemoState.heldFor + 1
        if HeldMarks[DemoState.heldFor] then log("Held for " .. DemoState.heldFor .. " updates") end
    end
    if DemoState.shownIn then
        DemoState.shownIn = DemoState.shownIn - 1
        if DemoState.shownIn <= 0 then
            DemoState.shownIn = nil
            local here = Game.GetCurrentLocation(GamePath)
            log("[[DEMO SHOWN]] " .. (here and Scriptable.GetName(here) or ""))
        end
    end
end

-- The journal's map marks the places where something remains to be done.
function ClearMapAlerts(map)
    for _, name in ipairs({ "Harbour", "Cottage", "Lighthouse" }) do
        Object.SetShown(MapScene .. "alert_" .. name, false)
    end
end

function ShowMapAlert(map, scene)
    local name = Scriptable.GetName(scene)
    if name == "Harbour" or name == "Cottage" or name == "Lighthouse" then
        Object.SetShown(MapScene .. "alert_" .. name, true)
    end
end
