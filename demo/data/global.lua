-- The demo game's script set-up, run once when the engine starts its script state. The engine
-- fills the function tables made here and calls CreateMeta once before it does.
Scriptable = {}
Object = {}
Scene = {}
Game = {}
Achievement = {}
TaskList = {}
SocialManager = {}

-- Points from the engine read as "x;y" when printed and add like vectors.
PointMetatable = {
    __tostring = function(p) return p[1] .. ";" .. p[2] end,
    __add = function(a, b) return setmetatable({ a[1] + b[1], a[2] + b[2] }, PointMetatable) end,
}

function CreateMeta(engine)
    EngineHandle = engine
end

function InitializeGame()
end

function ClearMapAlerts()
end

function ShowMapAlert(scene)
end

function Game.StopUsingItem(item)
end
