/*
 * Checks the one-line JSON written for a node tree and the string escaping it needs. The first
 * test builds a small panel and compares the entire text, so key order, number format and child
 * order are all fixed by it; the second runs strings through jsonEscape alone.
 */
#include "engine/tree_json.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "tests/engine/core_fixture.h"

using namespace engine;

namespace {

class InspectTest : public CoreTest {};

TEST_F(InspectTest, TreeJsonListsNodesInDrawingOrderWithWorldBoxes) {
    auto root = std::make_unique<Node>(eng);
    root->setContentSize({100, 50});
    root->setPosition(100, 100);
    root->setName("panel");
    // Added first but with order 2, so the icon (order 1) must come out before it.
    auto* label = root->addChild(Label::create(eng, "Say \"hi\"", "f", 10), 2, "title");
    label->setPosition(0, 0);
    label->setOpacity(254);
    auto* sprite = root->addChild(Sprite::create(eng), 1, "icon");
    sprite->setContentSize({3, 3});
    // The panel's lower left corner is (50,75), so the centre lands at (50.3333,75.5); 3 x 2 = 6
    // wide gives 47.3333 to 53.3333.
    sprite->setPosition(1.0f / 3, 0.5f);
    sprite->setScale(2);
    sprite->setVisible(false);
    EXPECT_EQ(treeJson(*root),
              "{\"kind\":\"Node\",\"name\":\"panel\",\"x\":100,\"y\":100,\"sx\":1,\"sy\":1,"
              "\"opacity\":255,\"visible\":true,\"z\":0,\"box\":[50,75,150,125],\"children\":["
              "{\"kind\":\"Sprite\",\"name\":\"icon\",\"x\":0.333333,\"y\":0.5,\"sx\":2,\"sy\":2,"
              "\"opacity\":255,\"visible\":false,\"z\":1,\"box\":[47.3333,72.5,53.3333,78.5],"
              "\"children\":[]},"
              "{\"kind\":\"Label\",\"name\":\"title\",\"text\":\"Say \\\"hi\\\"\",\"x\":0,\"y\":0,"
              "\"sx\":1,\"sy\":1,\"opacity\":254,\"visible\":true,\"z\":2,"
              "\"box\":[28,68.75,72,81.25],\"children\":[]}]}");
}

TEST(JsonEscape, EscapesWhatJsonCannotCarry) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"line\nbreak\ttab", "line\\nbreak\\ttab"},
        {std::string("nul\0x", 5), "nul\\u0000x"},
        {"\x1f", "\\u001f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad\xff", "bad\\ufffd"},
        {"cut\xc3", "cut\\ufffd"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(jsonEscape(in), out) << out;
}

}  // namespace
