// Test support for the script tables: a real Game with the real script state, proxies that note
// which table functions a script reaches, and the listed names of each table.
#pragma once

#include "Game/GameTestSupport.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace ZYL::Testing {

// The functions of one table as "Engine/Game/Script/ScriptFunctionNames.txt" lists them.
inline std::vector<std::string> ListedFunctions(const std::string& table) {
    const char* source = std::getenv("ZYL_SOURCE_DIR");
    std::ifstream file(std::string(source ? source : ".") + "/Engine/Game/Script/ScriptFunctionNames.txt");
    std::vector<std::string> names;
    std::string line;
    bool inside = false;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[') {
            inside = line == "[" + table + "]";
        } else if (inside) {
            names.push_back(line);
        }
    }
    return names;
}

class ScriptTableTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // O, S, G, A and T reach the tables and note every function a script takes from them.
        StartScripts(R"(
Called = {}
local function Track(name)
    return setmetatable({}, { __index = function(_, key)
        Called[name .. "." .. key] = true
        return _G[name][key]
    end })
end
O, S, G, A, T = Track("Object"), Track("Scene"), Track("Game"), Track("Achievement"), Track("TaskList")
)");
        MakeGame();
    }

    // Makes the entity's light userdata the script global `name`.
    void SetGlobal(const char* name, const void* entity) {
        lua_State* state = MainScriptState.State;
        if (entity)
            lua_pushlightuserdata(state, const_cast<void*>(entity));
        else
            lua_pushnil(state);
        lua_setglobal(state, name);
    }

    // The fatal reports made since the first `count` ones.
    std::vector<std::string> FatalsAfter(size_t count) const {
        const std::vector<std::string> all = Fatals();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end()};
    }

    // The listed functions of the table that no script reached through its proxy, less `exempt`.
    std::vector<std::string> Unreached(const std::string& table, const std::set<std::string>& exempt = {}) {
        std::vector<std::string> missing;
        for (const std::string& name : ListedFunctions(table)) {
            if (exempt.count(name)) continue;
            if (Eval("Called['" + table + "." + name + "'] == true") != "true") missing.push_back(name);
        }
        return missing;
    }

    // Runs a script that collects faults in the list `Faults` (`check(what, got, wanted)`) and
    // returns them, one per line.
    std::string Check(const std::string& code) {
        Run(R"(
Faults = {}
function check(what, got, wanted)
    if got ~= wanted then
        Faults[#Faults + 1] = what .. ": got " .. tostring(got) .. ", wanted " .. tostring(wanted)
    end
end
)" + code);
        return Eval("table.concat(Faults, '\\n')");
    }
};

} // namespace ZYL::Testing
