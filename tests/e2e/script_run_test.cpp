// The headless script runner, run as the real program: every command, the state and tree lines,
// errors with their line numbers, and interactive use through pipes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "e2e/script_json.h"
#include "e2e/script_process.h"
#include "game/app/GameState.h"

namespace {

using e2e::runCasefile;
using testjson::Value;
using Type = testjson::Value::Type;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line))
        out.push_back(line);
    return out;
}

Value json(const std::string& line) {
    std::string error;
    auto v = testjson::parse(line, &error);
    EXPECT_TRUE(v.has_value()) << error << " in: " << line.substr(0, 300);
    return v ? *v : Value{};
}

// Runs a script from standard input; the data folder is fresh unless given.
e2e::RunResult script(const std::string& text, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--headless", "--script", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runCasefile(args, text);
}

// The JSON of each line the script printed.
std::vector<Value> outputs(const e2e::RunResult& r) {
    std::vector<Value> out;
    for (const std::string& l : lines(r.out))
        out.push_back(json(l));
    return out;
}

const Value* findNode(const Value& node, const std::function<bool(const Value&)>& match) {
    if (match(node)) return &node;
    if (!node.has("children")) return nullptr;
    for (const Value& c : node["children"].array)
        if (const Value* f = findNode(c, match)) return f;
    return nullptr;
}

const Value* byName(const Value& tree, const std::string& name) {
    return findNode(tree, [&](const Value& n) { return n["name"].string == name; });
}

// The centre of a node's box.
std::pair<double, double> centre(const Value& node) {
    const auto& b = node["box"].array;
    return {(b[0].number + b[2].number) / 2, (b[1].number + b[3].number) / 2};
}

std::string tapAt(const Value& node) {
    auto [x, y] = centre(node);
    return "tap " + std::to_string(x) + " " + std::to_string(y);
}

// From the loading screen to the main menu, where Play is tapped wherever the tree shows it;
// `settle` seconds pass after the tap.
::testing::AssertionResult tapPlayOnTheMenu(e2e::Interactive& game, const std::string& settle) {
    game.send("wait 12");
    game.send("tree");
    auto tree = game.readLine();
    if (!tree) return ::testing::AssertionFailure() << "no tree of the main menu";
    const Value menu = json(*tree);
    const Value* play = byName(menu, "playButton");
    if (!play) return ::testing::AssertionFailure() << "no playButton in " << tree->substr(0, 300);
    game.send(tapAt(*play));
    game.send("wait " + settle);
    return ::testing::AssertionSuccess();
}

TEST(ScriptRun, StateAtLaunchHasEveryField) {
    auto r = script("state\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto out = outputs(r);
    ASSERT_EQ(out.size(), 1u) << r.out;
    const Value& s = out[0];
    EXPECT_EQ(s.keys, (std::vector<std::string>{"scene", "stack", "overlays", "transition", "time",
                                                "globals", "store"}));
    EXPECT_EQ(s["scene"].string, "New_Loading");
    ASSERT_EQ(s["stack"].array.size(), 1u);
    EXPECT_EQ(s["stack"][0].string, "New_Loading");
    EXPECT_EQ(s["overlays"].type, Type::Array);
    EXPECT_TRUE(s["overlays"].array.empty());
    EXPECT_EQ(s["transition"].type, Type::Bool);
    EXPECT_FALSE(s["transition"].boolean);
    EXPECT_EQ(s["time"].number, 0);

    // Every integer global by its name, then the pan-zoom layer as null until a map exists.
    const Value& g = s["globals"];
    auto globals = GameState().integerGlobals();
    ASSERT_EQ(g.keys.size(), globals.size() + 1);
    for (size_t i = 0; i < globals.size(); ++i) {
        EXPECT_EQ(g.keys[i], globals[i].first);
        EXPECT_EQ(g[globals[i].first].number, globals[i].second) << globals[i].first;
    }
    EXPECT_EQ(g.keys.back(), "pzLayer");
    EXPECT_EQ(g["pzLayer"].type, Type::Null);

    // The store after the first launch: booleans as booleans, integers as numbers.
    const Value& store = s["store"];
    ASSERT_TRUE(store.has("isRunMoreThanOnce"));
    EXPECT_EQ(store["isRunMoreThanOnce"].type, Type::Bool);
    EXPECT_TRUE(store["isRunMoreThanOnce"].boolean);
    ASSERT_TRUE(store.has("Level1"));
    EXPECT_EQ(store["Level1"].type, Type::Number);
}

TEST(ScriptRun, TreeHasTheScreenAndItsLayerWithEveryField) {
    auto r = script("tree\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto out = outputs(r);
    ASSERT_EQ(out.size(), 1u);
    const Value& root = out[0];
    EXPECT_EQ(root["kind"].string, "Screen");
    ASSERT_FALSE(root["children"].array.empty());
    EXPECT_EQ(root["children"][0]["kind"].string, "New_Loading");
    // Every node carries the same fields with the same types.
    int nodes = 0;
    findNode(root, [&](const Value& n) {
        ++nodes;
        for (const char* key : {"kind", "name"})
            EXPECT_EQ(n[key].type, Type::String) << key;
        for (const char* key : {"x", "y", "sx", "sy", "opacity", "z"})
            EXPECT_EQ(n[key].type, Type::Number) << key;
        EXPECT_EQ(n["visible"].type, Type::Bool);
        EXPECT_EQ(n["box"].array.size(), 4u);
        EXPECT_LE(n["box"][0].number, n["box"][2].number);
        EXPECT_LE(n["box"][1].number, n["box"][3].number);
        EXPECT_EQ(n["children"].type, Type::Array);
        return false;
    });
    EXPECT_GT(nodes, 2);
    const Value* background = byName(root, "background");
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE((*background)["picture"].string.empty());
}

TEST(ScriptRun, WaitAdvancesGameTimeInWholeFrames) {
    struct Case {
        std::string script;
        std::vector<std::string> args;
        double time;
    };
    const Case cases[] = {
        {"wait 0\nstate\n", {}, 0},
        {"wait 0.5\nstate\n", {}, 0.5},
        {"wait 0.25\nwait 0.25\nstate\n", {}, 0.5},
        {"wait 0.001\nstate\n", {}, 1.0 / 60},  // any time at all: one frame
        {"wait 0.001\nstate\n", {"--time-scale", "0.0000116"}, 0.001},  // the slowest clock
        {"tap 1 1\nstate\n", {}, 1.0 / 60},                             // a tap is one frame
        {"drag 1 1 50 50 0.5\nstate\n", {}, 0.5},                       // a drag lasts its time
        {"background 30\nstate\n", {}, 0},                      // nothing runs in the background
        {"tap 1 1\nstate\n", {"--time-scale", "2"}, 2.0 / 60},  // one frame covers 2/60 s
        {"wait 1\nstate\n", {"--time-scale", "4"}, 1},          // still game seconds
        {"frame 0.05\nstate\n", {}, 0.05},                      // a late frame: three steps at once
        {"frame 0.1\nstate\n", {}, 0.1},                        // the longest a frame catches up
        {"frame 0\nstate\n", {}, 0},                            // no time: no frame
    };
    for (const Case& c : cases) {
        auto r = script(c.script, c.args);
        ASSERT_EQ(r.status, 0) << c.script << r.err;
        auto out = outputs(r);
        ASSERT_EQ(out.size(), 1u) << c.script;
        EXPECT_NEAR(out[0]["time"].number, c.time, 1e-5) << c.script;
    }
}

TEST(ScriptRun, FadeShowsTheIncomingSceneAndThenSettles) {
    // The loading screen moves on to the main menu after 10 s through a 0.5 s fade.
    auto r = script("wait 10.1\nstate\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto out = outputs(r);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]["scene"].string, "HelloWorld");
    EXPECT_TRUE(out[0]["transition"].boolean);
    EXPECT_EQ(out[1]["scene"].string, "HelloWorld");
    EXPECT_FALSE(out[1]["transition"].boolean);
    ASSERT_EQ(out[1]["stack"].array.size(), 1u);
    EXPECT_EQ(out[1]["stack"][0].string, "HelloWorld");
}

TEST(ScriptRun, BackKeyNamesAllReachTheGame) {
    // On the main menu the back key asks the host to close the game; the headless host logs it.
    for (const char* name : {"back", "escape", "backspace"}) {
        auto r = script(std::string("wait 12\nkey ") + name + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("host: exitByBackKey"), std::string::npos) << name << ": " << r.err;
    }
    // Other keys are not the back key.
    auto r = script("wait 12\nkey space\nkey enter\nkey menu\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("host: exitByBackKey"), std::string::npos) << r.err;
}

TEST(ScriptRun, BackgroundPausesAndReturns) {
    // Time stands still while away and runs again after the return.
    auto r = script("wait 1\nbackground 20\nstate\nwait 1\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto out = outputs(r);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0]["time"].number, 1, 1e-5);
    EXPECT_NEAR(out[1]["time"].number, 2, 1e-5);
    EXPECT_EQ(out[1]["scene"].string, "New_Loading");  // the 10 s switch has not come yet
}

TEST(ScriptRun, ShotWritesAPictureOfTheDesignSize) {
    e2e::TempDir dir;
    std::string file = (dir / "frame.png").string();
    auto r = script("wait 0.5\nshot " + file + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 1024);
    EXPECT_EQ(be32(20), 768);
}

// A picture that cannot be written whole (a full disk: /dev/full under a .png name) fails its
// line instead of passing for a shot taken.
TEST(ScriptRun, ShotThatCannotBeWrittenWholeFailsItsLine) {
    e2e::TempDir dir;
    const std::filesystem::path full = dir / "full.png";
    std::filesystem::create_symlink("/dev/full", full);
    auto r = script("wait 0.5\nshot " + full.string() + "\nstate\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 2: shot: cannot write " + full.string()), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("not written whole"), std::string::npos) << r.err;
    EXPECT_TRUE(outputs(r).empty()) << "the script went on after the failed shot";
}

TEST(ScriptRun, AssetsFolderComesBeforeThePack) {
    // A picture delivered in --assets replaces the pack's: here a frame of the game itself,
    // 1024 x 768, stands in for the loading screen's dots.
    e2e::TempDir dir;
    std::filesystem::create_directories(dir / "art");
    auto shot = script("shot " + (dir / "art" / "Load_Dot.png").string() + "\n");
    ASSERT_EQ(shot.status, 0) << shot.err;

    auto width = [](const Value& node) { return node["box"][2].number - node["box"][0].number; };
    auto plain = outputs(script("tree\n"));
    auto delivered = outputs(script("tree\n", {"--assets", (dir / "art").string()}));
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(delivered.size(), 1u);
    const Value* before = byName(plain[0], "dots[0]");
    const Value* after = byName(delivered[0], "dots[0]");
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_NEAR(width(*after), 1024 * (*after)["sx"].number, 0.01);
    EXPECT_NE(width(*after), width(*before));
    // Pictures the folder lacks still come from the pack.
    EXPECT_EQ(width(*byName(delivered[0], "background")), width(*byName(plain[0], "background")));
}

TEST(ScriptRun, BadLinesStopTheRunWithTheirLineNumber) {
    struct Case {
        std::string script;
        const char* error;  // the whole first line of standard error must start with it
        size_t printed;     // state lines printed before the stop
    };
    const Case cases[] = {
        {"bogus\nstate\n", "line 1: unknown command 'bogus'", 0},
        {"state\n\n# note\n   \nwait x\nstate\n", "line 5: wait: 'x' is not a number", 1},
        {"state\r\ntap 1\r\n", "line 2: tap: expected 'tap X Y'", 1},
        {"move 3 1 1\n", "line 1: move: touch 3 is not down", 0},
        {"down 1 5 5\nup 1 5 5\nup 1 5 5\n", "line 3: up: touch 1 is not down", 0},
        {"down 0 5 5\ntap 5 5\n", "line 2: tap: touch 0 is already down", 0},
        {"down 0 5 5\ndrag 1 1 2 2 1\n", "line 2: drag: touch 0 is already down", 0},
        {"down 4 5 5\ndown 4 6 6\n", "line 2: down: touch 4 is already down", 0},
        {"key f5\n", "line 1: key: unknown key 'f5'", 0},
        {"shot /no/such/folder/x.png\nstate\n", "line 1: shot: cannot write /no/such/folder/x.png",
         0},
        {"shot x.bmp\n", "line 1: shot: 'x.bmp' is not a file name ending in .png", 0},
        {"state\nframe 0.2\n", "line 2: frame: 0.2 s is 12 steps; one frame runs at most 6", 1},
    };
    for (const Case& c : cases) {
        auto r = script(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        std::string errorLine;
        for (const std::string& l : lines(r.err))
            if (l.rfind("casefile: line ", 0) == 0) errorLine = l;
        EXPECT_EQ(errorLine.rfind(std::string("casefile: ") + c.error, 0), 0u)
            << c.script << "gave: " << r.err;
        EXPECT_EQ(lines(r.out).size(), c.printed) << c.script;
    }
}

// A script file that can be read only once (a pipe, as bash's <(...) gives) still runs whole: its
// head is not read from a second opening that takes the lines away.
TEST(ScriptRun, AScriptFileThatIsAPipeRunsWhole) {
    const auto r = runCasefile({"--headless", "--script", "/dev/stdin"}, "state\nwait 1\nstate\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 2u) << r.err;
}

TEST(ScriptRun, RawTouchesQuitAndTheEndOfInputEndWell) {
    struct Case {
        std::string script;
        size_t printed;
    };
    const Case cases[] = {
        {"", 0},
        {"# only a note\n\n", 0},
        {"state", 1},                // a last line without a newline still runs
        {"\xEF\xBB\xBFstate\n", 1},  // a file that starts with a UTF-8 mark
        {"down 0 5 5\nmove 0 6 6\nwait 0.1\nup 0 7 7\ndown 0 1 1\nup 0 1 1\nstate\n", 1},
        {"down 1 5 5\ndown 2 50 50\nmove 1 6 6\nmove 2 40 40\nup 2 1 1\nup 1 1 1\nstate\n", 1},
        {"state\nquit\nstate\nbogus\n", 1},  // nothing after quit is read
    };
    for (const Case& c : cases) {
        auto r = script(c.script);
        EXPECT_EQ(r.status, 0) << c.script << r.err;
        EXPECT_EQ(lines(r.out).size(), c.printed) << c.script;
    }
}

TEST(ScriptRun, ScriptFromAFileAndTheStoreInTheDataFolder) {
    e2e::TempDir dir;
    e2e::writeFile(dir / "run.txt", "wait 0.1\nstate\n");
    auto data = dir / "data";
    auto r = runCasefile(
        {"--headless", "--data-dir", data.string(), "--script", (dir / "run.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(outputs(r).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(data / "casefile.sqlite"));

    // A bad line later keeps what was flushed: the next run finds the launch already done.
    auto bad = runCasefile({"--headless", "--data-dir", data.string(), "--script", "-"},
                           "wait 0.1\nnonsense\n");
    EXPECT_EQ(bad.status, 2);
    auto again =
        runCasefile({"--headless", "--data-dir", data.string(), "--script", "-"}, "state\n");
    auto out = outputs(again);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0]["store"]["isRunMoreThanOnce"].boolean);
}

TEST(ScriptRun, ABrokenStoreIsSetAsideWithANotice) {
    e2e::TempDir data;
    e2e::writeFile(data / "casefile.sqlite", std::string(4096, 'x'));
    auto r = runCasefile({"--headless", "--data-dir", data.path().string()}, "state\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(outputs(r).size(), 1u);
    bool setAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        setAside =
            setAside || entry.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_TRUE(setAside);
    // The notice is the store's own, on its own line.
    bool noticed = false;
    for (const std::string& l : lines(r.err))
        noticed =
            noticed || (l.rfind("casefile: ", 0) == 0 && l.find("corrupt") != std::string::npos);
    EXPECT_TRUE(noticed) << r.err;
}

TEST(ScriptRun, WithoutADataFolderTheStoreIsTemporary) {
    e2e::TempDir tmp;
    auto r = runCasefile({"--headless", "--script", "-"}, "state\nbogus\n",
                         {{"TMPDIR", tmp.path().string()}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(outputs(r).size(), 1u);
    // The run's folder was made under TMPDIR and is gone again, on an error exit too.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(ScriptRun, InteractiveLinesRunAsTheyArrive) {
    e2e::Interactive game;
    game.send("state");
    auto first = game.readLine();
    ASSERT_TRUE(first.has_value()) << "no answer while standard input is still open";
    EXPECT_EQ(json(*first)["scene"].string, "New_Loading");

    // Read the menu's boxes, tap Play where it is, and arrive at the case map.
    ASSERT_TRUE(tapPlayOnTheMenu(game, "1"));
    game.send("state");
    auto state = game.readLine();
    ASSERT_TRUE(state.has_value());
    Value s = json(*state);
    EXPECT_EQ(s["scene"].string, "MapView");
    EXPECT_EQ(s["globals"]["pzLayer"].type, Type::Bool);

    // A drag across the map moves the pan-zoom layer.
    auto panPosition = [&]() -> std::pair<double, double> {
        game.send("tree");
        auto t = game.readLine();
        if (!t) return {NAN, NAN};
        Value v = json(*t);
        const Value* pz =
            findNode(v, [](const Value& n) { return n["kind"].string == "PanZoomLayer"; });
        if (!pz) return {NAN, NAN};
        return {(*pz)["x"].number, (*pz)["y"].number};
    };
    auto before = panPosition();
    ASSERT_FALSE(std::isnan(before.first)) << "no PanZoomLayer on the map";
    game.send("drag 300 300 500 450 0.5");
    game.send("wait 1");
    auto afterOne = panPosition();
    game.send("drag 500 450 100 100 0.5");
    game.send("wait 1");
    auto afterTwo = panPosition();
    EXPECT_TRUE(afterOne != before || afterTwo != afterOne)
        << "the map did not move: " << before.first << "," << before.second;

    EXPECT_EQ(game.finish(), 0);
}

TEST(ScriptRun, TheBriefingIsAnOverlayOnTheMap) {
    e2e::Interactive game;
    ASSERT_TRUE(tapPlayOnTheMenu(game, "1.5"));
    game.send("tree");
    auto map = game.readLine();
    ASSERT_TRUE(map.has_value());
    Value mapTree = json(*map);
    const Value* firstCase = byName(mapTree, "caseButtons[0]");
    ASSERT_NE(firstCase, nullptr) << map->substr(0, 300);
    game.send(tapAt(*firstCase));
    game.send("wait 0.5");
    game.send("state");
    auto state = game.readLine();
    ASSERT_TRUE(state.has_value());
    Value s = json(*state);
    EXPECT_EQ(s["scene"].string, "MapView");
    ASSERT_EQ(s["overlays"].array.size(), 1u) << *state;
    EXPECT_EQ(s["overlays"][0].string, "Messagescreen");
    EXPECT_EQ(game.finish(), 0);
}

TEST(ScriptRun, InteractiveBadLineEndsWithStatus2) {
    e2e::Interactive game;
    game.send("state");
    ASSERT_TRUE(game.readLine().has_value());
    game.send("tap here");
    EXPECT_EQ(game.finish(), 2);
}

}  // namespace
