// Reading script lines: what each command becomes, and every kind of malformed line.
#include <gtest/gtest.h>

#include "automation/script.h"
#include "automation/time_scale.h"
#include "desktop/command_line.h"

namespace {

using automation::ParsedLine;
using automation::parseScriptLine;
using engine::KeyCode;

// The hash needs no space after it, and nothing behind it is parsed: "#wait x" is skipped, though
// "wait x" would be an error because x is not a number of seconds. A lone carriage return counts
// as blank, so the empty lines of a file with Windows line endings are skipped too.
TEST(ScriptParse, BlankAndCommentLinesAreSkipped) {
    for (const char* line : {"", "   ", "\t", "\r", "# a note", "   # indented note", "#wait x"})
        EXPECT_EQ(parseScriptLine(line).kind, ParsedLine::Kind::Skip) << "'" << line << "'";
}

TEST(ScriptParse, EveryCommandWithItsArguments) {
    // One row shape serves all the commands, so each row also pins the fields its command does not
    // use: they must stay at zero, KeyCode::None or an empty file name. Notches, the frame rate
    // and the check JSON have no column here; they are checked outside this table.
    struct Case {
        const char* line;
        const char* name;
        int id;
        float x, y, x2, y2;
        double seconds;
        KeyCode key;
        const char* file;
    };
    // Rows worth keeping when this table changes: "1e2" is read as 100, so exponents are allowed;
    // back, escape and backspace all give KeyCode::Back; ".PNG" is accepted and the file name
    // keeps its case; tabs, repeated spaces and a trailing carriage return only separate or end
    // the words.
    const Case cases[] = {
        {"wait 1.5", "wait", 0, 0, 0, 0, 0, 1.5, KeyCode::None, ""},
        {"wait 0", "wait", 0, 0, 0, 0, 0, 0, KeyCode::None, ""},
        {"frame 0.05", "frame", 0, 0, 0, 0, 0, 0.05, KeyCode::None, ""},
        {"tap 512 384", "tap", 0, 512, 384, 0, 0, 0, KeyCode::None, ""},
        {"tap -5.5 1e2", "tap", 0, -5.5f, 100, 0, 0, 0, KeyCode::None, ""},
        {"down 2 10 20", "down", 2, 10, 20, 0, 0, 0, KeyCode::None, ""},
        {"move 2 11 21", "move", 2, 11, 21, 0, 0, 0, KeyCode::None, ""},
        {"up 0 12 22", "up", 0, 12, 22, 0, 0, 0, KeyCode::None, ""},
        {"cancel 3", "cancel", 3, 0, 0, 0, 0, 0, KeyCode::None, ""},
        {"drag 1 2 3 4 0.25", "drag", 0, 1, 2, 3, 4, 0.25, KeyCode::None, ""},
        {"wheel 100 200 3", "wheel", 0, 100, 200, 0, 0, 0, KeyCode::None, ""},
        {"key back", "key", 0, 0, 0, 0, 0, 0, KeyCode::Back, ""},
        {"key escape", "key", 0, 0, 0, 0, 0, 0, KeyCode::Back, ""},
        {"key backspace", "key", 0, 0, 0, 0, 0, 0, KeyCode::Back, ""},
        {"key menu", "key", 0, 0, 0, 0, 0, 0, KeyCode::Menu, ""},
        {"key enter", "key", 0, 0, 0, 0, 0, 0, KeyCode::Enter, ""},
        {"key space", "key", 0, 0, 0, 0, 0, 0, KeyCode::Space, ""},
        {"key other", "key", 0, 0, 0, 0, 0, 0, KeyCode::Other, ""},
        {"background 3", "background", 0, 0, 0, 0, 0, 3, KeyCode::None, ""},
        {"shot out/frame.PNG", "shot", 0, 0, 0, 0, 0, 0, KeyCode::None, "out/frame.PNG"},
        {"state", "state", 0, 0, 0, 0, 0, 0, KeyCode::None, ""},
        {"  tree\r", "tree", 0, 0, 0, 0, 0, 0, KeyCode::None, ""},
        {"quit", "quit", 0, 0, 0, 0, 0, 0, KeyCode::None, ""},
        {"\ttap\t1   2  ", "tap", 0, 1, 2, 0, 0, 0, KeyCode::None, ""},
    };
    for (const Case& c : cases) {
        ParsedLine p = parseScriptLine(c.line);
        // This one is fatal because the checks below read the command's fields, which mean nothing
        // if the line was not parsed as a command. The parser's own error is printed to show why.
        ASSERT_EQ(p.kind, ParsedLine::Kind::Command) << c.line << ": " << p.error;
        const auto& cmd = p.command;
        EXPECT_EQ(cmd.name(), c.name) << c.line;
        EXPECT_EQ(cmd.id, c.id) << c.line;
        EXPECT_FLOAT_EQ(cmd.x, c.x) << c.line;
        EXPECT_FLOAT_EQ(cmd.y, c.y) << c.line;
        EXPECT_FLOAT_EQ(cmd.x2, c.x2) << c.line;
        EXPECT_FLOAT_EQ(cmd.y2, c.y2) << c.line;
        EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds) << c.line;
        EXPECT_EQ(cmd.key, c.key) << c.line;
        EXPECT_EQ(cmd.file, c.file) << c.line;
    }
    // The wheel row in the table only proves the position, so the notches are checked here, with a
    // sign and a fraction. For the rate, 1 and 60 are the inclusive limits; the malformed lines
    // below hold their neighbours 0 and 61.
    EXPECT_FLOAT_EQ(parseScriptLine("wheel 100 200 -1.5").command.notches, -1.5f);
    for (int rate : {1, 50, 60})
        EXPECT_EQ(parseScriptLine("rate " + std::to_string(rate)).command.frameRate, rate);
}

TEST(ScriptParse, MalformedLinesSayWhatIsWrong) {
    struct Case {
        const char* line;
        // A part of the expected error, not the whole text: long entries pin the full wording once
        // per command, short ones only the piece that matters for that line.
        const char* message;
    };
    // Several rows hold text that the C library's number parsing would take but a script must not:
    // nan, hexadecimal 0x10, and 1e999, which overflows to infinity. The touch id 99999999999 is
    // more than a 32-bit int holds. Names are case-sensitive, so "Wait" and "BACK" are unknown.
    // Positions in JSON errors count from 1 at the opening brace: in {"scene":} the stray closing
    // brace is character 10.
    const Case cases[] = {
        {"jump 1", "unknown command 'jump'"},
        {"Wait 1", "unknown command 'Wait'"},
        {"wait", "wait: expected 'wait S' (1 argument), got 0"},
        {"wait 1 2", "got 2"},
        {"wait soon", "'soon' is not a number of seconds"},
        {"wait -1", "'-1' seconds is out of range"},
        {"wait 3601", "'3601' seconds is out of range"},
        {"wait nan", "is not a number"},
        {"wait 0x10", "is not a number"},
        {"tap 1", "tap: expected 'tap X Y' (2 arguments), got 1"},
        {"tap 1 2 3", "got 3"},
        {"tap one 2", "tap: 'one' is not a coordinate"},
        {"tap 1 1e9", "'1e9' is not a coordinate"},
        {"tap 1 1e999", "is not a coordinate"},
        {"down 1 2", "down: expected 'down ID X Y'"},
        {"down -1 2 3", "'-1' is not a touch id"},
        {"move 1.5 2 3", "'1.5' is not a touch id"},
        {"up 99999999999 2 3", "is not a touch id"},
        {"drag 1 2 3 4", "drag: expected 'drag X1 Y1 X2 Y2 S' (5 arguments), got 4"},
        {"drag 1 2 3 4 -0.5", "out of range"},
        {"wheel 1 2", "wheel: expected 'wheel X Y NOTCHES' (3 arguments), got 2"},
        {"rate 0", "rate: '0' is not a frame rate (1 to 60 frames per second)"},
        {"rate 61", "'61' is not a frame rate"},
        {"rate 50.5", "'50.5' is not a frame rate"},
        {"wheel 1 2 0", "wheel: '0' is not a number of notches"},
        {"wheel 1 2 500", "'500' is not a number of notches"},
        {"wheel 1 2 up", "'up' is not a number of notches"},
        {"key", "key: expected 'key NAME'"},
        {"key f1", "key: unknown key 'f1'"},
        {"key BACK", "unknown key 'BACK'"},
        {"background", "background: expected"},
        {"background later", "is not a number of seconds"},
        {"shot", "shot: expected 'shot FILE.png'"},
        {"shot frame.jpg", "'frame.jpg' is not a file name ending in .png"},
        {"shot .png", "is not a file name ending in .png"},
        {"shot a b.png", "got 2"},
        {"state now", "state: expected 'state' (0 arguments), got 1"},
        {"tree 1", "tree: expected"},
        {"quit now", "quit: expected"},
        {"cancel", "cancel: expected 'cancel ID' (1 argument), got 0"},
        {"cancel x", "cancel: 'x' is not a touch id"},
        {"check", "check: expected 'check JSON'"},
        {"check   ", "check: expected 'check JSON'"},
        {"check [1]", "check: not a JSON object: expected a JSON object"},
        {"check {\"scene\":}", "check: not a JSON object: expected a value at character 10"},
        {"check {\"a\":1} x", "unexpected text after the object"},
        {"check {\"a\":\"open", "unterminated string"},
    };
    for (const Case& c : cases) {
        ParsedLine p = parseScriptLine(c.line);
        // Neither check is fatal, so a single run reports every row whose message has changed.
        EXPECT_EQ(p.kind, ParsedLine::Kind::Error) << c.line;
        EXPECT_NE(p.error.find(c.message), std::string::npos)
            << c.line << " gave: " << p.error << "\n expected: " << c.message;
    }
}

// A check line's JSON is the rest of the line as it stands, spaces inside strings included.
// A recording writes each key by the name the script reads back as the same key.
TEST(ScriptParse, EveryKeyARecordingWritesReadsBackAsThatKey) {
    // KeyCode::None is left out because it cannot make the round trip: it is written as "other",
    // which reads back as KeyCode::Other.
    for (KeyCode key :
         {KeyCode::Back, KeyCode::Menu, KeyCode::Enter, KeyCode::Space, KeyCode::Other}) {
        const std::string name = automation::keyName(key);
        EXPECT_EQ(automation::keyByName(name), key) << name;
    }
    // Three names read as Back, so the one that gets written is fixed here.
    EXPECT_EQ(automation::keyName(KeyCode::Back), "back");
    EXPECT_EQ(automation::keyName(KeyCode::None), "other") << "a key without a name";
}

TEST(ScriptParse, CheckTakesTheRestOfTheLineAsItsJson) {
    // Only the blanks around the object go: the two spaces after "check", the indent, and the
    // spaces and carriage return at the end. The spaces around the colon and commas stay, which
    // shows that the text is passed on as written and not split into words or printed anew.
    ParsedLine p = parseScriptLine("  check { \"scene\" : \"Map View\" , \"stack\": [] }  \r");
    ASSERT_EQ(p.kind, ParsedLine::Kind::Command) << p.error;
    EXPECT_EQ(p.command.name(), "check");
    EXPECT_EQ(p.command.json, "{ \"scene\" : \"Map View\" , \"stack\": [] }");
}

}  // namespace

// A wait is counted in frames of the time scale's step: at the slowest scale a long wait is
// billions of frames, more than an int holds; any positive time is at least one frame.
TEST(ScriptFrames, EveryWaitMovesTheClockAndNoneOverflows) {
    // The scale multiplies a 60th of a second, so a small scale means tiny steps and many frames
    // for the same wait.
    const double slowest = automation::kMinTimeScale / 60, fastest = automation::kMaxTimeScale / 60;
    const struct {
        double seconds, step;
        // Must be wider than int: 2073600000 still fits in 32 bits, but 18662400000, the longest
        // wait at the slowest scale, does not.
        long long frames;
    } cases[] = {
        {0, 1.0 / 60, 0},           {0.5, 1.0 / 60, 30},
        {0.001, 1.0 / 60, 1},       {0.001, fastest, 1},
        {400, slowest, 2073600000}, {automation::kMaxScriptSeconds, slowest, 18662400000},
    };
    // The counts are compared exactly, so rounding errors in the division may not add or drop a
    // frame: 0.5 s in steps of 1/60 is 30, not 31. A wait of 0.001 s is only 0.06 of such a step
    // and still gives 1, while 0 s gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(automation::framesFor(c.seconds, c.step), c.frames)
            << c.seconds << " s in steps of " << c.step;
}
