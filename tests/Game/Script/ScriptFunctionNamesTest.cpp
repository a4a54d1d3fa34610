// The registered function tables against the list of function names kept in the sources.
#include "ScriptTestSupport.h"

#include "Engine/Game/Script/ScriptTables.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace ZYL::Testing {

namespace {

using NameLists = std::map<std::string, std::vector<std::string>>;

// Reads the names file. CR line endings are stripped, and empty lines and `#` lines are skipped. A
// `[Name]` line starts a table and creates its entry even when no names follow. Other lines append
// to the current table, so names before any header land under the "" key. A file that cannot be
// opened gives an empty map.
NameLists ReadNameList(const std::string& path) {
    NameLists tables;
    std::ifstream file(path);
    std::string line;
    std::string table;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            table = line.substr(1, line.size() - 2);
            tables[table];
        } else {
            tables[table].push_back(line);
        }
    }
    return tables;
}

// Uses ZYL_SOURCE_DIR when it is set, otherwise the working directory.
std::string NameListPath() {
    const char* source = std::getenv("ZYL_SOURCE_DIR");
    return std::string(source ? source : ".") + "/Engine/Game/Script/ScriptFunctionNames.txt";
}

} // namespace

TEST(ScriptFunctionNames, RegistrationFollowsTheList) {
    const NameLists listed = ReadNameList(NameListPath());
    // An empty result means the file was missing or held no tables.
    ASSERT_FALSE(listed.empty()) << NameListPath();
    EXPECT_EQ(listed.count(""), 0u) << "names before the first table";
    std::set<std::string> tableNames;
    // Each registered table's function names, in registration order, must equal its listed names
    // in the same order. A table missing from the list must register no functions.
    for (const ScriptTable& table : ScriptTables()) {
        tableNames.insert(table.Name);
        std::vector<std::string> registered;
        for (const ScriptFunction& function : table.Functions()) {
            registered.emplace_back(function.Name);
            // Each registered entry must have a non-null function pointer.
            EXPECT_NE(function.Function, nullptr) << table.Name << "." << function.Name;
        }
        const auto found = listed.find(table.Name);
        EXPECT_EQ(registered, found != listed.end() ? found->second : std::vector<std::string>{})
            << table.Name;
    }
    // Each listed table must also be registered.
    for (const auto& [name, functions] : listed)
        EXPECT_TRUE(tableNames.count(name)) << "unknown table " << name;
    std::vector<std::string> order;
    for (const ScriptTable& table : ScriptTables())
        order.emplace_back(table.Name);
    // The registration order of the tables is fixed.
    EXPECT_THAT(order, ::testing::ElementsAre("Scriptable", "Object", "Scene", "Game", "Achievement",
                                              "TaskList", "SocialManager"));
}

TEST_F(ScriptTest, RegisteredTablesHoldTheListedFunctions) {
    // The script's extra field checks that registration adds to the Scriptable table rather than
    // replacing it.
    Register(std::string(StandardGlobalScript) + "Scriptable.Extra = 'kept'");
    for (const auto& [table, functions] : ReadNameList(NameListPath())) {
        for (const std::string& function : functions)
            EXPECT_EQ(Eval("type(" + table + "." + function + ")"), "function") << table << "." << function;
    }
    EXPECT_EQ(Eval("Scriptable.Extra"), "kept");
}

} // namespace ZYL::Testing
