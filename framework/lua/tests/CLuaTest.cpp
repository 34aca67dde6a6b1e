#include "framework/lua/CLua.h"
#include "framework/lua/CallLuaFunction.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using wv::lua::CallLuaFunction;
using wv::lua::CLua;

namespace {

struct Piece {
    virtual ~Piece() = default;
    int value = 1;
    int Get() const { return value; }
};
struct Hole : Piece {
    int depth = 7;
};
struct NotRegistered {
    int x = 0;
};

// Records what reaches the error hook and the opened hook, then lets the
// default hook show its boxes.
class RecordingLua : public CLua {
public:
    using CLua::CLua;
    struct Report {
        std::string exception;  // empty when there was none
        std::string message;
        bool hasMessage;
    };
    std::vector<Report> reports;
    int opened = 0;

    void OnError(lua_State* state, const std::exception* e) override {
        reports.push_back({e ? e->what() : "", GetErrorMessage(), HasErrorMessage()});
        CLua::OnError(state, e);
    }

protected:
    void OnOpen(lua_State*) override { ++opened; }
};

class LuaTest : public ::testing::Test {
protected:
    std::string Write(const std::string& relative, const std::string& text) {
        fs::path p = mDir / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }
    // Reads a global of the machine as text through Lua's tostring.
    static std::string Global(CLua& lua, const char* name) {
        lua_State* L = lua.GetState();
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }

    platform::TempFolder mFolder{"lua-test-"};
    const fs::path mDir = mFolder.Path();
    platform::MessageBoxRecorder mBoxes;
};

TEST_F(LuaTest, IdsAreUniqueAmongLiveMachines) {
    {
        CLua first("general lua machine", false);
        EXPECT_EQ(CLua::Find("general lua machine"), &first);
        try {
            CLua second("general lua machine", false);
            FAIL() << "a duplicate id was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Creating wv::lua::CLua with non-unique id - \"general lua machine\"");
        }
        EXPECT_EQ(CLua::Find("general lua machine"), &first);
    }
    EXPECT_EQ(CLua::Find("general lua machine"), nullptr);
    CLua again("general lua machine", false);
    EXPECT_EQ(CLua::Find("general lua machine"), &again);

    CLua anonymous1("", false), anonymous2("", false);
    EXPECT_EQ(CLua::Find(""), nullptr);
    EXPECT_NE(anonymous1.GetState(), anonymous2.GetState());
}

TEST_F(LuaTest, OpensExactlyTheStandardLibrariesWanted) {
    CLua lua("", false);
    ASSERT_TRUE(lua.RunString(
        "assert(coroutine and string and table and math and io and os and package and require)\n"
        "assert(debug == nil)"));
    EXPECT_EQ(mBoxes.Count(), 0u);
}

// Scripts draw from the C library's generator, which the application seeds
// with the run's seed: a replayed demo gives them the same numbers.
TEST_F(LuaTest, MathRandomFollowsTheCLibrarySeed) {
    auto draw = [](unsigned seed) {
        std::srand(seed);
        CLua lua("", false);
        EXPECT_TRUE(lua.RunString("drawn = math.random(1000000) .. ',' .. math.random(1000000)"));
        lua_getglobal(lua.GetState(), "drawn");
        const char* text = lua_tostring(lua.GetState(), -1);
        return std::string(text ? text : "");
    };
    const std::string first = draw(777);
    EXPECT_EQ(draw(777), first);
    EXPECT_NE(draw(778), first);
}

TEST_F(LuaTest, OpenedHookRunsOncePerState) {
    std::string a = Write("a.lua", "a = (a or 0) + 1");
    RecordingLua lua("", false);
    lua.LoadScript(a);
    lua.LoadScript(a);
    EXPECT_EQ(lua.opened, 1);
    EXPECT_EQ(Global(lua, "a"), "2");

    lua.Close();
    EXPECT_EQ(lua.GetState(), nullptr);
    EXPECT_FALSE(lua.RunString("x = 1"));  // closed: nothing runs, nothing shown
    lua.LoadScript(a);
    EXPECT_EQ(lua.opened, 2);
    EXPECT_EQ(Global(lua, "a"), "1");  // a fresh state
    EXPECT_EQ(mBoxes.Count(), 0u);
}

TEST_F(LuaTest, ScriptErrorShowsOneLuaErrorBoxAndTheMachineGoesOn) {
    std::string bad = Write("bad.lua", "x = = 1");
    std::string good = Write("good.lua", "y = 5");
    RecordingLua lua("", false);
    const int depth = lua_gettop(lua.GetState());
    lua.LoadScript(bad);
    ASSERT_EQ(mBoxes.Count(), 1u);
    EXPECT_EQ(mBoxes.Boxes()[0].caption, "Lua Error!");
    EXPECT_NE(mBoxes.Boxes()[0].text.find("bad.lua:1:"), std::string::npos) << mBoxes.Boxes()[0].text;
    ASSERT_EQ(lua.reports.size(), 1u);
    EXPECT_EQ(lua.reports[0].exception, "");
    EXPECT_EQ(lua_gettop(lua.GetState()), depth);

    lua.LoadScript(good);
    EXPECT_EQ(Global(lua, "y"), "5");
    EXPECT_EQ(mBoxes.Count(), 1u);

    // A missing file and a failing chunk are reported the same way.
    lua.LoadScript((mDir / "missing.lua").string());
    EXPECT_FALSE(lua.RunString("error('boom')"));
    ASSERT_EQ(mBoxes.Count(), 3u);
    EXPECT_NE(mBoxes.Boxes()[1].text.find("cannot open"), std::string::npos);
    EXPECT_NE(mBoxes.Boxes()[2].text.find("boom"), std::string::npos);
    EXPECT_EQ(lua_gettop(lua.GetState()), depth);
}

TEST_F(LuaTest, CallsPassNumbersTextsBooleansAndObjects) {
    CLua lua("", false);
    lua_State* L = lua.GetState();
    luabind::module(L)[luabind::class_<Piece, std::shared_ptr<Piece>>("Piece")
                           .def("Get", &Piece::Get)
                           .def_readwrite("value", &Piece::value),
                       luabind::class_<Hole, Piece, std::shared_ptr<Piece>>("Hole").def_readwrite("depth", &Hole::depth)];
    ASSERT_TRUE(lua.RunString(
        "function none() called = true end\n"
        "function update(w, ms) got_ms = ms; w.value = w:Get() + 1 end\n"
        "function key(w, code, mods) got = code * 10 + mods end\n"
        "function action(w, name, sender) got_name = name; got_depth = sender.depth; got_self = w.value end\n"
        "function flags(a, b, c) got_flags = tostring(a) .. ',' .. tostring(b) .. ',' .. c end\n"
        "function results() return 1, 2, 3 end"));
    const int depth = lua_gettop(L);

    auto hole = std::make_shared<Hole>();
    EXPECT_TRUE(CallLuaFunction(lua, "none"));
    EXPECT_TRUE(CallLuaFunction(lua, "update", hole, 10.0f));
    EXPECT_TRUE(CallLuaFunction(lua, "key", hole.get(), 65, 2));
    Piece window;
    EXPECT_TRUE(CallLuaFunction(&lua, "action", &window, std::string("value_changed"), hole));
    EXPECT_TRUE(CallLuaFunction(lua, "flags", true, false, "literal"));
    EXPECT_TRUE(CallLuaFunction(lua, "results"));

    EXPECT_EQ(Global(lua, "called"), "true");
    EXPECT_EQ(Global(lua, "got_ms"), "10");
    EXPECT_EQ(hole->value, 2);  // the script worked on the program's own object
    EXPECT_EQ(Global(lua, "got"), "652");
    EXPECT_EQ(Global(lua, "got_name"), "value_changed");
    EXPECT_EQ(Global(lua, "got_depth"), "7");
    EXPECT_EQ(Global(lua, "got_self"), "1");
    EXPECT_EQ(Global(lua, "got_flags"), "true,false,literal");
    EXPECT_EQ(lua_gettop(L), depth);  // results dropped
    EXPECT_EQ(mBoxes.Count(), 0u);

    // Lua keeps a shared object alive only while it holds it.
    ASSERT_TRUE(lua.RunString("kept = nil; collectgarbage()"));
    std::weak_ptr<Hole> weak = hole;
    ASSERT_TRUE(lua.RunString("function keep(o) kept = o end"));
    EXPECT_TRUE(CallLuaFunction(lua, "keep", hole));
    hole.reset();
    EXPECT_FALSE(weak.expired());
    ASSERT_TRUE(lua.RunString("kept = nil; collectgarbage()"));
    EXPECT_TRUE(weak.expired());

    EXPECT_FALSE(CallLuaFunction(static_cast<CLua*>(nullptr), "none"));
}

TEST_F(LuaTest, FailedCallsReportOnceAndLeaveTheStackBalanced) {
    struct Case {
        const char* function;
        bool unregisteredArgument;
        std::vector<std::pair<std::string, std::string>> boxes;  // caption, text (prefix)
    };
    const std::vector<Case> cases = {
        {"missing", false,
         {{"Luabind Exception!", "lua runtime error"}, {"Lua Error!", "attempt to call a nil value"}}},
        {"not_a_function", false,
         {{"Luabind Exception!", "lua runtime error"}, {"Lua Error!", "attempt to call a number value"}}},
        {"fails", false, {{"Luabind Exception!", "lua runtime error"}, {"Lua Error!", "[string"}}},
        {"fails_with_table", false,
         {{"Luabind Exception!", "lua runtime error"}, {"Lua Error!", "(error object is a table value)"}}},
        {"fails_with_nothing", false,
         {{"Luabind Exception!", "lua runtime error"}, {"Lua Error!", "(error object is a nil value)"}}},
        {"none", true, {{"Luabind Exception!", "Trying to use unregistered class"}}},
        {"undeclared", false, {{"Luabind Exception!", "lua runtime error"}, {"Lua Error!", "undeclared global"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        platform::MessageBoxRecorder boxes;
        CLua lua("", false);
        ASSERT_TRUE(lua.RunString(
            "not_a_function = 3\n"
            "function none() end\n"
            "function fails() local t = nil; return t.x end\n"
            "function fails_with_table() error({}) end\n"
            "function fails_with_nothing() error() end"));
        // Scripts may guard globals: the fetch itself then raises the error.
        if (std::string(c.function) == "undeclared") {
            ASSERT_TRUE(lua.RunString(
                "setmetatable(_G, { __index = function(_, k) error('undeclared global ' .. k, 2) end })"));
        }
        lua_State* L = lua.GetState();
        lua_pushinteger(L, 99);  // something of the caller's own on the stack
        const int depth = lua_gettop(L);
        NotRegistered object;
        bool ok = c.unregisteredArgument ? CallLuaFunction(lua, c.function, 1, &object)
                                         : CallLuaFunction(lua, c.function, 1, "two");
        EXPECT_FALSE(ok);
        EXPECT_EQ(lua_gettop(L), depth);
        EXPECT_EQ(lua_tointeger(L, -1), 99);
        ASSERT_EQ(boxes.Count(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(boxes.Boxes()[i].caption, c.boxes[i].first);
            EXPECT_EQ(boxes.Boxes()[i].text.rfind(c.boxes[i].second, 0), 0u) << boxes.Boxes()[i].text;
        }
        // The machine goes on.
        EXPECT_TRUE(CallLuaFunction(lua, "none"));
        EXPECT_EQ(lua_gettop(L), depth);
    }
}

// A handler that fails at every update (one that uses a widget the game
// screen lacks) shows its boxes once; its repeats go to standard error with
// their count, at the 1st, 2nd, 4th and 8th time since; another failure
// shows its own.
TEST_F(LuaTest, ARepeatingFailureShowsItsBoxesOnce) {
    CLua lua("", false);
    ASSERT_TRUE(lua.RunString("function update() return g_cursor.x end\nfunction other() error('another') end"));
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(CallLuaFunction(lua, "update"));
    EXPECT_FALSE(CallLuaFunction(lua, "other"));
    EXPECT_FALSE(CallLuaFunction(lua, "update"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(mBoxes.Count(), 4u);
    const std::vector<platform::BoxRequest> boxes = mBoxes.Boxes();
    EXPECT_EQ(boxes[0].caption, "Luabind Exception!");
    EXPECT_EQ(boxes[1].caption, "Lua Error!");
    EXPECT_NE(boxes[1].text.find("g_cursor"), std::string::npos) << boxes[1].text;
    EXPECT_EQ(boxes[2].caption, "Luabind Exception!");
    EXPECT_NE(boxes[3].text.find("another"), std::string::npos) << boxes[3].text;
    for (const char* line : {"Luabind Exception!: lua runtime error (1 time again since its box showed)\n",
                             "Luabind Exception!: lua runtime error (8 times again since its box showed)\n",
                             "'g_cursor' (a nil value) (2 times again since its box showed)\n",
                             "'g_cursor' (a nil value) (4 times again since its box showed)\n"})
        EXPECT_NE(said.find(line), std::string::npos) << line << said;
    size_t lines = 0;
    for (size_t at = said.find("since its box"); at != std::string::npos; at = said.find("since its box", at + 1))
        ++lines;
    EXPECT_EQ(lines, 8u) << said;
}

// The quiet time of a failure runs on the machine's clock from when its box
// closed: the same failure a minute later shows its box again (a player who
// closed it while a handler kept failing is told once more), but not
// before, however long the box stayed open.
TEST_F(LuaTest, AFailureShowsAgainAMinuteAfterItsBoxClosed) {
    platform::FakeClock clock(1000);
    std::vector<std::pair<std::string, uint32_t>> shown;
    const platform::MessageBoxSink recorder = platform::SetMessageBoxSink([&](const platform::BoxRequest& box) {
        shown.emplace_back(box.text, clock.Milliseconds());
        clock.Advance(300000);  // the player reads the box for five minutes
        return platform::BoxAnswer::Ok;
    });
    {
        CLua lua("", false, clock);
        auto fail = [&lua](const char* text) { return lua.RunString(std::string("error('") + text + "', 0)"); };
        EXPECT_FALSE(fail("the same failure"));  // shown at 1000, closed at 301000
        clock.Set(301000 + CLua::kErrorQuietMs - 1);
        EXPECT_FALSE(fail("the same failure"));
        clock.Set(301000 + CLua::kErrorQuietMs);
        EXPECT_FALSE(fail("the same failure"));  // shown at 361000, closed at 661000
        clock.Set(661000 + CLua::kErrorQuietMs - 1);
        EXPECT_FALSE(fail("the same failure"));
    }
    platform::SetMessageBoxSink(recorder);
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"the same failure", 1000}, {"the same failure", 361000}};
    EXPECT_EQ(shown, expected);
}

// Failures are told apart by their whole texts: two texts that one 64-bit
// hash of the text cannot tell apart both show their boxes. The pair is made
// for the standard library's string hash (a Murmur variant: each 8-byte
// block b turns the state h into (h ^ F(b)) * m with F invertible, so the
// second of two differing blocks can cancel what the first changed).
TEST_F(LuaTest, TwoFailuresWhoseTextsHashAlikeBothShow) {
    const uint64_t m = (uint64_t(0xc6a4a793) << 32) + 0x5bd1e995;
    uint64_t inverse = m;  // m * inverse = 1 (mod 2^64), by Newton's steps
    for (int i = 0; i < 6; ++i) inverse *= 2 - m * inverse;
    auto shiftMix = [](uint64_t v) { return v ^ (v >> 47); };  // its own inverse
    auto mix = [&](uint64_t k) { return shiftMix(k * m) * m; };
    auto unmix = [&](uint64_t v) { return shiftMix(v * inverse) * inverse; };
    auto block = [](const std::string& text, size_t at) {
        uint64_t v;
        std::memcpy(&v, text.data() + at, 8);
        return v;
    };
    // What the machine keys a failure of a chunk by: no exception's text, a
    // zero byte, the message. Three blocks: "\0clash: ", then two of our own.
    const std::string a = std::string(1, '\0') + "clash: AAAAAAAABBBBBBBB";
    std::string b = std::string(1, '\0') + "clash: CCCCCCCC........";
    const uint64_t start = uint64_t(0xc70f6907) ^ (a.size() * m);
    const uint64_t h = (start ^ mix(block(a, 0))) * m;
    const uint64_t second = unmix(((h ^ mix(block(a, 8))) * m) ^ mix(block(a, 16)) ^ ((h ^ mix(block(b, 8))) * m));
    std::memcpy(&b[16], &second, 8);
    ASSERT_NE(a, b);
    if (std::hash<std::string>()(a) != std::hash<std::string>()(b))
        GTEST_SKIP() << "this standard library hashes strings another way";

    CLua lua("", false);
    lua_State* L = lua.GetState();
    for (const std::string& key : {a, b, a, b}) {
        lua_pushlstring(L, key.data() + 1, key.size() - 1);
        lua_setglobal(L, "message");
        EXPECT_FALSE(lua.RunString("error(message, 0)"));
    }
    ASSERT_EQ(mBoxes.Count(), 2u);
    EXPECT_EQ(mBoxes.Boxes()[0].text, a.substr(1));
    EXPECT_EQ(mBoxes.Boxes()[1].text, b.substr(1));
}

// What a machine remembers of its failures is bounded, in number and in the
// bytes of their texts: past the bound the failure quiet for the longest
// is forgotten (it would show again), never the latest, so a failure that
// repeats after a flood of others (a text with a counter in it) still shows
// once.
TEST_F(LuaTest, TheFailuresRememberedAreBoundedAndTheLatestKept) {
    const struct {
        const char* name;
        size_t failures;
        size_t textBytes;
    } cases[] = {
        {"many short texts", 1100, 20},
        {"a few long texts", 5, CLua::kMaxRememberedErrorBytes / 4},
    };
    for (const auto& c : cases) {
        platform::MessageBoxRecorder boxes;
        CLua lua("", false);
        lua_State* L = lua.GetState();
        auto fail = [&](size_t number) {
            std::string text = "failure " + std::to_string(number) + " ";
            text.resize(std::max(text.size(), c.textBytes), '.');
            lua_pushlstring(L, text.data(), text.size());
            lua_setglobal(L, "message");
            EXPECT_FALSE(lua.RunString("error(message, 0)"));
        };
        for (size_t i = 0; i < c.failures; ++i) fail(i);
        ASSERT_EQ(boxes.Count(), c.failures) << c.name;
        for (int i = 0; i < 3; ++i) fail(c.failures - 1);
        EXPECT_EQ(boxes.Count(), c.failures) << c.name << ": the latest failure was forgotten";
        fail(0);
        EXPECT_EQ(boxes.Count(), c.failures + 1) << c.name << ": the oldest failure is still remembered";
    }
}

TEST_F(LuaTest, ScriptFileNamesAreDataPaths) {
    Write("Scripts/Helper.lua", "helper = 'loaded'\nreturn 4");
    Write("Scripts/Mods/Util.lua", "return { answer = 42 }");
    Write("Data/Table.TXT", "first line\nsecond line\n");
    std::string main = Write("Scripts/Main.lua",
                             "local dir = ...\n"
                             "r = dofile(dir .. '\\\\scripts\\\\helper.lua')\n"
                             "local f = assert(io.open(dir .. '\\\\DATA\\\\table.txt'))\n"
                             "first = f:read('*l'); f:close()\n"
                             "n = 0; for line in io.lines(dir .. '\\\\data\\\\table.txt') do n = n + 1 end\n"
                             "package.path = dir .. '/scripts/?.lua'\n"
                             "answer = require('mods.util').answer\n"
                             "assert(loadfile(dir .. '\\\\SCRIPTS\\\\HELPER.LUA'))\n"
                             "assert(os.rename(dir .. '\\\\data\\\\table.txt', dir .. '/Data/moved.txt'))\n"
                             "assert(os.remove(dir .. '\\\\data\\\\MOVED.txt'))\n");
    CLua lua("", false);
    // The script itself is named with backslashes and the wrong case.
    std::string dataPath = mDir.string() + "\\scripts\\MAIN.lua";
    ASSERT_TRUE(lua.RunString("function run(dir, main) assert(loadfile(main))(dir) end"));
    EXPECT_TRUE(CallLuaFunction(lua, "run", mDir.string(), dataPath));
    for (const auto& box : mBoxes.Boxes()) ADD_FAILURE() << box.text;
    EXPECT_EQ(Global(lua, "helper"), "loaded");
    EXPECT_EQ(Global(lua, "r"), "4");
    EXPECT_EQ(Global(lua, "first"), "first line");
    EXPECT_EQ(Global(lua, "n"), "2");
    EXPECT_EQ(Global(lua, "answer"), "42");
    EXPECT_FALSE(fs::exists(mDir / "Data" / "moved.txt"));
    EXPECT_FALSE(fs::exists(mDir / "Data" / "Table.TXT"));

    // LoadScript maps its path too; a module not found names the files tried.
    Write("Scripts/Plain.lua", "plain = true");
    lua.LoadScript(mDir.string() + "\\SCRIPTS\\plain.LUA");
    EXPECT_EQ(Global(lua, "plain"), "true");
    EXPECT_FALSE(lua.RunString("require('missing.module')"));
    ASSERT_EQ(mBoxes.Count(), 1u);
    EXPECT_NE(mBoxes.Boxes()[0].text.find("no file '"), std::string::npos) << mBoxes.Boxes()[0].text;
}

// No native code comes in through the package library: not through require,
// even along a native path a script sets itself, and not through loadlib.
// Lua modules still load.
TEST_F(LuaTest, RequireLoadsLuaModulesButNoNativeCode) {
    Write("native.so", "a file a player put beside the game");
    Write("mods/plain.lua", "return 'a Lua module'");
    CLua lua("", false);
    ASSERT_TRUE(lua.RunString(
        "function check(dir)\n"
        "  initial_cpath = package.cpath\n"
        "  searchers = #package.searchers\n"
        "  package.path = dir .. '/mods/?.lua'\n"
        "  package.cpath = dir .. '/?.so'\n"
        "  plain = require('plain')\n"
        "  local ok\n"
        "  ok, required = pcall(require, 'native')\n"
        "  ok, loaded = pcall(function() return package.loadlib(dir .. '/native.so', '*') end)\n"
        "end"));
    EXPECT_TRUE(CallLuaFunction(lua, "check", mDir.string()));
    for (const auto& box : mBoxes.Boxes()) ADD_FAILURE() << box.text;
    EXPECT_EQ(Global(lua, "initial_cpath"), "");
    EXPECT_EQ(Global(lua, "searchers"), "2");  // preloaded and Lua modules
    EXPECT_EQ(Global(lua, "plain"), "a Lua module");
    const std::string required = Global(lua, "required");
    EXPECT_NE(required.find("module 'native' not found"), std::string::npos) << required;
    EXPECT_EQ(required.find(".so"), std::string::npos) << required;
    EXPECT_NE(Global(lua, "loaded").find("attempt to call field 'loadlib' (a nil value)"), std::string::npos)
        << Global(lua, "loaded");
}

TEST_F(LuaTest, FileNamesWithAZeroByteAreRefused) {
    Write("Data/keep.txt", "kept");
    CLua lua("", false);
    ASSERT_TRUE(lua.RunString(
        "function check(dir)\n"
        "  local name = dir .. '/Data/keep.txt\\0.new'\n"
        "  refused = 0\n"
        "  for _, f in ipairs({function(p) return io.open(p, 'w') end, os.remove, dofile, loadfile,\n"
        "                      function(p) return os.rename(dir .. '/Data/keep.txt', p) end}) do\n"
        "    local ok, err = pcall(f, name)\n"
        "    if not ok and err:find('holds a zero byte', 1, true) then refused = refused + 1 end\n"
        "  end\n"
        "end"));
    EXPECT_TRUE(CallLuaFunction(lua, "check", mDir.string()));
    for (const auto& box : mBoxes.Boxes()) ADD_FAILURE() << box.text;
    EXPECT_EQ(Global(lua, "refused"), "5");
    std::ifstream in(mDir / "Data" / "keep.txt");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "kept");
}

TEST_F(LuaTest, CheckFileChangesReloadsChangedScripts) {
    wv::CFileWatcher::SetDisabled(false);
    std::string a = Write("a.lua", "a = 1; keep = (keep or 0) + 1");
    std::string b = Write("b.lua", "b = 1");
    {
        CLua lua("", true);
        lua.LoadScript(a);
        lua.LoadScript(b);
        lua.LoadScript(a);
        EXPECT_EQ(lua.GetWatcher().GetFileCount(), 2u);
        lua.CheckFileChanges();  // nothing changed
        EXPECT_EQ(Global(lua, "keep"), "2");

        Write("a.lua", "a = 2");
        lua.GetWatcher().MarkChanged({a});
        lua.CheckFileChanges();
        EXPECT_EQ(Global(lua, "a"), "2");
        EXPECT_EQ(Global(lua, "keep"), "2");  // globals the new text does not set stay
        EXPECT_FALSE(lua.GetWatcher().HasChanges());
    }
    {
        CLua untracked("", false);
        untracked.LoadScript(a);
        EXPECT_EQ(untracked.GetWatcher().GetFileCount(), 0u);
    }
    wv::CFileWatcher::SetDisabled(true);
    {
        CLua tracked("", true);
        tracked.LoadScript(a);
        EXPECT_EQ(tracked.GetWatcher().GetFileCount(), 0u);  // watching switched off
    }
    EXPECT_EQ(mBoxes.Count(), 0u);
}

}  // namespace
