// Comparing a replay's state with a recorded one: a JSON object taken apart into leaf fields,
// and the first field where two of them differ.
#include <gtest/gtest.h>

#include "automation/json_fields.h"

namespace {

using automation::firstDifference;
using automation::jsonFields;

// Flattens the parsed fields into one string so that a case can state path, value, kind and order
// together. Each field ends in a space and a number gets a # before it: {"a":1,"b":"x"} becomes
// a=1# b="x" with a trailing space. A refusal comes back as text starting with "error: ", so it
// can't match an expected list.
std::string fieldsOf(const std::string& json) {
    std::string error;
    auto fields = jsonFields(json, &error);
    if (!fields) return "error: " + error;
    std::string out;
    for (const auto& f : *fields)
        out += f.path + "=" + f.value + (f.number ? "#" : "") + " ";
    return out;
}

TEST(StateCompare, AnObjectBecomesItsLeaves) {
    struct Case {
        const char* json;
        const char* fields;
    };
    // Values keep their source spelling: strings hold on to quotes and escapes, and -2e-3 is not
    // rewritten. An empty array or object has no leaves of its own, so it counts as one leaf, and
    // for a bare {} the path is empty, which gives "={} ".
    const Case cases[] = {
        {R"({"scene":"MapView","time":1.5})", "scene=\"MapView\" time=1.5# "},
        {R"({"stack":["A","B"],"overlays":[]})", "stack[0]=\"A\" stack[1]=\"B\" overlays=[] "},
        {R"({"globals":{"isCaseNo":1,"pzLayer":null},"store":{}})",
         "globals.isCaseNo=1# globals.pzLayer=null store={} "},
        {R"( { "a" : [ { "b" : true } , -2e-3 ] } )", "a[0].b=true a[1]=-2e-3# "},
        {R"({"s":"a \"quoted\" \\ \u00e9"})", R"(s="a \"quoted\" \\ \u00e9" )"},
        {"{}", "={} "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldsOf(c.json), c.fields) << c.json;
}

TEST(StateCompare, TextThatIsNotOneObjectIsRefused) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each text here is only a fragment that the message has to contain, so wording around it may
    // change freely.
    const Case cases[] = {
        {"", "expected a JSON object"},
        {"[1]", "expected a JSON object"},
        {R"({"a":1)", "expected ',' or '}'"},
        {R"({"a" 1})", "expected ':'"},
        {R"({a:1})", "expected a field name in quotes"},
        {R"({"a":[1,]})", "expected a value"},
        {R"({"a":1.})", "expected digits after '.'"},
        {R"({"a":1e})", "expected digits in an exponent"},
        {R"({"a":"\x"})", "bad escape"},
        {R"({"a":"\u12"})", "bad \\u escape"},
        {"{\"a\":\"tab\there\"}", "control character"},
        {R"({"a":1}{})", "unexpected text after the object"},
        {R"({"a":tru})", "expected a value"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(jsonFields(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
    }
    // Deeply nested text is refused, not followed to the end of the stack.
    std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The brackets are balanced, 100000 each way, so depth is reported before the parser could
    // reach the value missing in the innermost pair or accept it as empty.
    std::string error;
    EXPECT_FALSE(jsonFields(deep, &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos);
}

// The recording is the expected side and the replay the actual one. A top-level field the
// recording leaves out is ignored, but inside an array or object it does name, extra entries
// count: a store with only Level1 differs at store.actionNo, expected "absent", actual 2.
TEST(StateCompare, TheFirstDifferenceNamesTheFieldAndBothValues) {
    const std::string replay =
        R"({"scene":"MapView","stack":["MapView"],"time":2.5,"store":{"Level1":1,"actionNo":2}})";
    struct Case {
        const char* recorded;
        const char* path;  // "" when they agree
        const char* expected;
        const char* actual;
    };
    // When several fields differ, the first one is reported: with both scene and time changed, the
    // answer is scene. Values are shown as spelled in the JSON, so strings carry their quotes, and
    // "absent" without quotes marks the side lacking the field.
    const Case cases[] = {
        {R"({"scene":"MapView","stack":["MapView"],"time":2.5,"store":{"Level1":1,"actionNo":2}})",
         "", "", ""},
        {R"({"scene":"MapView"})", "", "", ""},  // only the fields the recording names
        {R"({"time":2.50})", "", "", ""},        // numbers compare by value
        {R"({"scene":"PlayArea","time":3})", "scene", "\"PlayArea\"", "\"MapView\""},
        {R"({"scene":"MapView","time":3})", "time", "3", "2.5"},
        {R"({"store":{"Level1":2,"actionNo":2}})", "store.Level1", "2", "1"},
        {R"({"store":{"Level1":1}})", "store.actionNo", "absent", "2"},  // one key too many
        {R"({"store":{"Level1":1,"actionNo":2,"Level2":0}})", "store.Level2", "0", "absent"},
        {R"({"stack":["MapView","PuzzleView"]})", "stack[1]", "\"PuzzleView\"", "absent"},
        {R"({"stack":[]})", "stack[0]", "absent", "\"MapView\""},
        {R"({"stack":["MapView"],"store":{}})", "store.Level1", "absent", "1"},
        {R"({"tree":"00ff"})", "tree", "\"00ff\"", "absent"},
        {R"({"time":"2.5"})", "time", "\"2.5\"", "2.5"},  // a string is not a number
    };
    auto actual = jsonFields(replay, nullptr);
    ASSERT_TRUE(actual);
    for (const Case& c : cases) {
        auto expected = jsonFields(c.recorded, nullptr);
        ASSERT_TRUE(expected) << c.recorded;
        auto diff = firstDifference(*expected, *actual);
        // An empty path means the two agree. There is then no difference to take apart, so the
        // checks below are skipped.
        if (!*c.path) {
            EXPECT_FALSE(diff) << c.recorded << " differs at " << diff->path;
            continue;
        }
        // An assertion that stops the test is needed here, because the next lines dereference the
        // result.
        ASSERT_TRUE(diff) << c.recorded;
        EXPECT_EQ(diff->path, c.path) << c.recorded;
        EXPECT_EQ(diff->expected, c.expected) << c.recorded;
        EXPECT_EQ(diff->actual, c.actual) << c.recorded;
    }
}

}  // namespace
