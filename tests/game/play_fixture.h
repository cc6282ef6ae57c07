// A fixture for the level screen: opens a level, finds objects by tapping a point of their box
// that no other object, button or menu covers, and reaches the HUD and panel buttons.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/menu.h"
#include "engine/node.h"
#include "game/app/GameState.h"
#include "game/play/PlayArea.h"
#include "support/GameTest.h"

class PlayTest : public GameTest {
  protected:
    PlayArea* open(int caseNo, int levelNo) {
        state().isCaseNo = caseNo;
        state().isLevelNo = levelNo;
        run(PlayArea::createScene(game()));
        PlayArea* play = topLayer<PlayArea>();
        EXPECT_NE(play, nullptr);
        return play;
    }

    PlayArea* play() const { return topLayer<PlayArea>(); }

    // Every menu button in the top screen (they claim the touches that begin on them).
    static void collectButtons(engine::Node* node, std::vector<engine::Node*>& out) {
        for (auto* child : node->children()) {
            if (child->type() == engine::NodeType::MenuButton) out.push_back(child);
            collectButtons(child, out);
        }
    }

    // A point of object i's box that lies on no other object, menu button or the More button
    // (the magnifier may lie over it: a touch there finds what is under the glass too).
    std::optional<engine::Vec2> freePointOn(int i) const {
        PlayArea* pa = play();
        std::vector<engine::Node*> blockers;
        collectButtons(top(), blockers);
        blockers.push_back(pa->panels.moreButton);
        for (int j = 0; j < 10; ++j)
            if (j != i && pa->finding.objects[j]) blockers.push_back(pa->finding.objects[j]);
        engine::Rect box = pa->finding.objects[i]->worldBoundingBox();
        for (int gy = 5, n = 0; n < 11; ++n, gy = (gy + 7) % 11) {
            for (int gx = 5, m = 0; m < 11; ++m, gx = (gx + 7) % 11) {
                engine::Vec2 p(box.minX() + box.size.width * (gx + 0.5f) / 11,
                               box.minY() + box.size.height * (gy + 0.5f) / 11);
                bool covered = false;
                for (auto* b : blockers)
                    if (b->worldBoundingBox().containsPoint(p)) covered = true;
                if (!covered) return p;
            }
        }
        return std::nullopt;
    }

    // Taps object i where nothing else lies; fails the test when no such point exists.
    void tapObject(int i) {
        auto p = freePointOn(i);
        ASSERT_TRUE(p.has_value()) << "object " << i << " is covered everywhere";
        tap(p->x, p->y);
    }

    void tapOn(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        engine::Rect box = node->worldBoundingBox();
        tap(box.midX(), box.midY());
    }

    // Finds objects in the order given (level 1 from 5 on: the puzzle must be gone first).
    void findAll(const std::vector<int>& order) {
        for (int i : order)
            tapObject(i);
    }
    static std::vector<int> inOrder(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i)
            v.push_back(i);
        return v;
    }

    // Level 3: every object, partners after their opener.
    void completeLevel3() { findAll(inOrder(0, 9)); }
};
