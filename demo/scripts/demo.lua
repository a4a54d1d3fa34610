-- The Lighthouse Keeper's Lamp: the demo game's logic. Compiled into "script/scripts.dat" by the
-- demo's generator and run at every game load. Functions of the script tables are looked up when
-- called, so the game keeps working (with less to show) where a table lacks one.

Demo = {}

local function call(table, name, ...)
    local fn = table and table[name]
    if fn then return fn(...) end
    return nil
end

local GamePath = "/"
local Harbour, Cottage, Top = "/Locations/Harbour/", "/Locations/Cottage/", "/Locations/Lighthouse/"

local function sound(name)
    call(Game, "PlaySound", GamePath, name, -1, false, 0)
end

local function collected(name)
    return Scriptable.GetProperty(GamePath, "has_" .. name) == true
end

-- The inventory strip shows what the player has collected and not used yet.
local function refreshInventory()
    for _, name in ipairs({ "wick", "matches", "key", "oil" }) do
        local used = Scriptable.GetProperty(GamePath, "used_" .. name) == true
        call(Object, "SetShown", "/Interface/inv_" .. name, collected(name) and not used)
    end
end

-- Kept across loads: scripts.dat runs again at every load and remakes `Demo`.
DemoState = DemoState or {}

-- A new game starts at every program start; when the profile has a saved game, the next update
-- loads it instead (a load cannot start inside the load that delivers "Create").
function Demo.Create(game)
    if not DemoState.resumed and call(Game, "SaveStateExists", GamePath, "") then
        DemoState.resumed = true
        Scriptable.CallEvent(GamePath, "Resume", nil)
        return
    end
    -- The first start makes the player's profile; the demo plays in a window.
    if Game.ProfileExists and not Game.ProfileExists(GamePath, 0) then
        call(Game, "CreateProfile", GamePath, 0, "Keeper")
        call(Game, "SetFullscreen", GamePath, false)
        call(Game, "SaveProfileData", GamePath)
    end
    call(Game, "PlayMusic", GamePath, "music")
    refreshInventory()
end

function Demo.Resume(game)
    call(Game, "LoadGame", GamePath, true)
end

function Demo.Pickup(item)
    local name = Scriptable.GetName(item)
    if collected(name) then return end
    Scriptable.SetProperty(item, "collected", true)
    Scriptable.SetProperty(GamePath, "has_" .. name, true)
    -- The item leaves the quay at once (a save right after keeps it gone) for the inventory strip.
    call(Object, "SetShown", item, false)
    sound("pickup")
    refreshInventory()
    call(Game, "SaveGame", GamePath, false)
end

-- Picking an item of the strip holds it; the next click on an object uses it there.
function Demo.TakeItem(item)
    Scriptable.SetProperty(GamePath, "selected_item", item)
    sound("click")
end

function Game.StopUsingItem(game)
    Scriptable.SetProperty(GamePath, "selected_item", nil)
end

-- The little screen in the cottage plays its film again from the start.
function Demo.Film(screen)
    call(Object, "RestartAnimation", screen)
    sound("click")
end

function Demo.Locked(object)
    sound("click")
end

function Demo.OpenCupboard(cupboard)
    Scriptable.SetProperty(GamePath, "used_key", true)
    call(Object, "SetLocked", cupboard, false)
    call(Object, "SetCurrentAnimation", cupboard, "images/cupboard_open.png")
    call(Object, "SetShown", Cottage .. "oil", true)
    Game.StopUsingItem(GamePath)
    sound("door")
    refreshInventory()
end

function Demo.FixLamp(lamp, item)
    local name = string.match(Scriptable.GetPath(item) or "", "inv_(%a+)$")
    if name then Scriptable.SetProperty(GamePath, "used_" .. name, true) end
    Game.StopUsingItem(GamePath)
    refreshInventory()
    for _, part in ipairs({ "wick", "oil", "matches" }) do
        if Scriptable.GetProperty(GamePath, "used_" .. part) ~= true then
            sound("click")
            return
        end
    end
    call(Object, "SetCurrentAnimation", lamp, "images/lamp_on.png")
    call(Object, "SetShown", Top .. "ending", true)
    call(Object, "EmitParticles", lamp, "burst", 60)
    call(Game, "SetEndGame", GamePath, true)
    sound("lamp")
end

function Demo.Go(link)
    local target = Scriptable.GetProperty(link, "target")
    local here = call(Game, "GetCurrentLocation", GamePath)
    if not target or not Scene.Activate then return end
    sound("door")
    if here then
        call(Scene, "ExitLocation", here, target)
        Scene.Deactivate(here)
    end
    Scene.Load(target, 1)
    Scene.Activate(target)
    call(Game, "SetCurrentLocation", GamePath, target)
    call(Scene, "EnterLocation", target, here)
    call(Game, "OnChangedLocation", GamePath)
end

function Demo.Button(button)
    local name = Scriptable.GetName(button)
    sound("click")
    if name == "pause_button" then
        call(Scene, "Activate", "/Pause/")
    elseif name == "resume_button" then
        call(Scene, "Deactivate", "/Pause/")
    elseif name == "save_button" then
        call(Game, "SaveGame", GamePath, false)
        call(Scene, "Deactivate", "/Pause/")
    elseif name == "map_button" then
        call(Scene, "Activate", "/Journal/")
        call(Game, "UpdateMap", GamePath, call(Game, "GetCurrentLocation", GamePath))
    elseif name == "close_button" then
        call(Scene, "Deactivate", "/Journal/")
    elseif name == "hint_button" then
        local hint = call(Game, "GetHint", GamePath)
        local target = type(hint) == "table" and hint[1] or nil
        if target and Object.GetAbsolutePosition then
            local p = Object.GetAbsolutePosition(target)
            call(Object, "SetPosition", "/Interface/hint_glow", p)
            call(Object, "SetShown", "/Interface/hint_glow", true)
        end
    end
end

-- The drawn cursors follow the mouse.
function Demo.FollowMouse(scene)
    local position = call(Game, "GetLastMousePos", GamePath)
    local cursor = call(Game, "GetCursorObject", GamePath)
    if position and cursor then call(Object, "SetPosition", cursor, position) end
end

function InitializeGame()
    refreshInventory()
end

-- The journal's map marks the locations where something remains to be done.
function ClearMapAlerts(map)
    for _, name in ipairs({ "Harbour", "Cottage", "Lighthouse" }) do
        call(Object, "SetShown", "/Journal/Map/alert_" .. name, false)
    end
end

function ShowMapAlert(map, scene)
    local name = Scriptable.GetName(scene)
    if name == "Harbour" or name == "Cottage" or name == "Lighthouse" then
        call(Object, "SetShown", "/Journal/Map/alert_" .. name, true)
    end
end
