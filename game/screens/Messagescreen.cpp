/*
 * Builds a message overlay whose picture lines uncover one after another, then leaves for another
 * screen when SKIP is touched. Start_Msg and End_Msg in the game state are read in init to choose
 * the lines and again on each touch to choose the route. Each scheduled step grows one line
 * through reveal, which removes that step and schedules the next, so the sequence drives itself
 * after init starts the first one. The typing flag follows the sound from its start to the last
 * line, SKIP or onExit, whichever comes first.
 */
#include "game/screens/Messagescreen.h"

#include "engine/actions.h"
#include "engine/engine.h"
#include "game/app/GameState.h"
#include "game/app/Listeners.h"
#include "game/app/Names.h"
#include "game/app/ScaleFactors.h"
#include "game/app/SceneOf.h"
#include "game/app/Sound.h"
#include "game/tables/AssetNames.h"
#include "game/tables/MessageLines.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::messages;

namespace {

// At 5 points every 0.1 s, a line starting at 0 takes 20 calls to fill, and the 21st call hands
// on: about 2.1 s a line.
constexpr float kStepInterval = 0.1f;
constexpr float kStepGrowth = 5.0f;

// Entry i uncovers line i, so the order here is the order of typing. reveal deduces one size from
// both this table and the line array, so differing lengths do not compile.
constexpr Messagescreen::Step kStartSteps[5] = {
    &Messagescreen::startloadingProcess_1, &Messagescreen::startloadingProcess_2,
    &Messagescreen::startloadingProcess_3, &Messagescreen::startloadingProcess_4,
    &Messagescreen::startloadingProcess_5};
constexpr Messagescreen::Step kEndSteps[7] = {
    &Messagescreen::endloadingProcess_1, &Messagescreen::endloadingProcess_2,
    &Messagescreen::endloadingProcess_3, &Messagescreen::endloadingProcess_4,
    &Messagescreen::endloadingProcess_5, &Messagescreen::endloadingProcess_6,
    &Messagescreen::endloadingProcess_7};

// Keys count from 1 while indexes count from 0: index 0 gives "startloadingProcess_1", the literal
// key init uses. The two must agree, or reveal could not unschedule the first step.
std::string stepKey(const char* prefix, size_t index) {
    return std::string(prefix) + std::to_string(index + 1);
}

// Starts the typing sound while the sound is on; true when it started.
bool typingSound(const GameState& state, engine::Audio& audio) {
    // With sound off nothing is started or stopped, and the false result leaves the typing flag
    // clear.
    if (state.MUSIC != 1) return false;
    audio.stopAllEffects();
    audio.playEffect(files::kTyping, false, 1.0f, 0.0f, 1.0f);
    return true;
}

}  // namespace

// The caller owns the overlay, and gets null if init fails.
std::unique_ptr<Messagescreen> Messagescreen::create(Game& game) {
    auto layer = std::make_unique<Messagescreen>(game);
    if (!layer->init()) return nullptr;
    layer->setOverlay(true);
    return layer;
}

std::unique_ptr<engine::Screen> Messagescreen::createScene(Game& game) {
    return conventions::screenWith(game.engine(), create(game));
}

engine::ProgressTimer* Messagescreen::addLine(const std::string& picture, const std::string& name,
                                              float percentage, float x, float y) {
    auto line = engine::ProgressTimer::create(engine(), picture);
    line->setKind(engine::ProgressTimer::Kind::Bar);
    // The midpoint at the left edge and a change rate in x only make the bar uncover rightwards at
    // full height.
    line->setMidpoint(engine::Vec2(0, 0));
    line->setBarChangeRate(engine::Vec2(1, 0));
    line->setScale(scaleFactorX, scaleFactorY);
    line->setPercentage(percentage);
    line->setPosition(x * scaleFactorX, y * scaleFactorY);
    // The layer takes ownership here; the returned pointer is only for reaching the line later.
    return addChild(std::move(line), 0, name);
}

void Messagescreen::scheduleStep(Step step, const std::string& key) {
    // The callback repeats until its key is unscheduled, which reveal does once the line is full.
    schedule([this, step](float dt) { (this->*step)(dt); }, kStepInterval, key);
}

bool Messagescreen::init() {
    using namespace engine;
    auto factors = conventions::scaleFactors(engine());
    visibleSize = factors.visibleSize;
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;
    const Vec2 centre(visibleSize.width * 0.5f, visibleSize.height * 0.5f);

    auto dim = Sprite::create(engine(), files::kDimmer);
    dim->setScale(scaleFactorX, scaleFactorY);
    dim->setPosition(centre);
    backdrop = addChild(std::move(dim), 0, "backdrop");

    auto panel = Sprite::create(engine(), files::kPanel);
    panel->setScale(scaleFactorX * 1.4f, scaleFactorY * 1.4f);
    panel->setPosition(centre);
    panelBackground = addChild(std::move(panel), 0, "panelBackground");

    if (state().Start_Msg == 1) {
        const auto& lines = message_lines::kStartLines;
        // Picture numbers count from 1, so startLines[0] shows MSG_strt_1.png. Briefing lines all
        // start at 0 percent.
        for (size_t i = 0; i < startLines.size(); ++i)
            startLines[i] =
                addLine(conventions::assetName(asset_names::kBriefingLine, static_cast<int>(i + 1)),
                        conventions::indexed("startLines", i), 0, lines[i].x, lines[i].y);
        scheduleStep(kStartSteps[0], "startloadingProcess_1");
        if (typingSound(state(), engine().audio())) typing = true;
    }

    if (state().End_Msg == 1) {
        const auto& lines = message_lines::kEndLines;
        // Ending lines take their starting percentage from the table, so a line that starts
        // further along finishes sooner.
        for (size_t i = 0; i < endLines.size(); ++i)
            endLines[i] = addLine(
                conventions::assetName(asset_names::kEndingLine, static_cast<int>(i + 1)),
                conventions::indexed("endLines", i), lines[i].percentage, lines[i].x, lines[i].y);
        if (typingSound(state(), engine().audio())) typing = true;
        scheduleStep(kEndSteps[0], "endloadingProcess_1");
    }

    auto skip = Sprite::create(engine(), files::kSkip);
    skip->setScale(scaleFactorX, scaleFactorY);
    skip->setPosition(521 * scaleFactorX, 182 * scaleFactorY);
    // The touch handler tests for exactly this opacity, so fading the button would make it refuse
    // presses.
    skip->setOpacity(kSkipReady);
    skipButton = addChild(std::move(skip), 0, "skipButton");

    // Swallows every touch: nothing beneath the overlay reacts while it is shown.
    conventions::listenForTouches(this, true, [this](Touch& t) { onTouchBegan(t); });
    return true;
}

template <size_t N>
void Messagescreen::reveal(const std::array<engine::ProgressTimer*, N>& lines, size_t index,
                           const Step (&steps)[N], const char* keyPrefix) {
    engine::ProgressTimer* line = lines[index];
    // A line that was never created is left alone, and its step neither advances nor ends.
    if (!line) return;
    const float p = line->percentage();
    // The comparison is exact: from 0, steps of 5 land on 100 without rounding. The call that
    // reaches 100 returns too, so the full line stays for one more interval before the next
    // begins.
    if (p != 100) {
        line->setPercentage(p + kStepGrowth);
        return;
    }
    // Removing this step first matters, since a finished step left running would schedule its
    // successor again on every call.
    unschedule(stepKey(keyPrefix, index));
    if (index + 1 < N) {
        scheduleStep(steps[index + 1], stepKey(keyPrefix, index + 1));
    } else {
        // The whole message is shown: the typing ends, whatever the sound switch says.
        engine().audio().stopAllEffects();
        typing = false;
    }
}

// The number in a step's name is one more than the line index it passes; the prefix must match the
// table's steps, because reveal builds the keys from it.
void Messagescreen::startloadingProcess_1(float) {
    reveal(startLines, 0, kStartSteps, "startloadingProcess_");
}
void Messagescreen::startloadingProcess_2(float) {
    reveal(startLines, 1, kStartSteps, "startloadingProcess_");
}
void Messagescreen::startloadingProcess_3(float) {
    reveal(startLines, 2, kStartSteps, "startloadingProcess_");
}
void Messagescreen::startloadingProcess_4(float) {
    reveal(startLines, 3, kStartSteps, "startloadingProcess_");
}
void Messagescreen::startloadingProcess_5(float) {
    reveal(startLines, 4, kStartSteps, "startloadingProcess_");
}
void Messagescreen::endloadingProcess_1(float) {
    reveal(endLines, 0, kEndSteps, "endloadingProcess_");
}
void Messagescreen::endloadingProcess_2(float) {
    reveal(endLines, 1, kEndSteps, "endloadingProcess_");
}
void Messagescreen::endloadingProcess_3(float) {
    reveal(endLines, 2, kEndSteps, "endloadingProcess_");
}
void Messagescreen::endloadingProcess_4(float) {
    reveal(endLines, 3, kEndSteps, "endloadingProcess_");
}
void Messagescreen::endloadingProcess_5(float) {
    reveal(endLines, 4, kEndSteps, "endloadingProcess_");
}
void Messagescreen::endloadingProcess_6(float) {
    reveal(endLines, 5, kEndSteps, "endloadingProcess_");
}
// Index 6 is the last of seven, so reveal schedules nothing further and ends the typing sound.
void Messagescreen::endloadingProcess_7(float) {
    reveal(endLines, 6, kEndSteps, "endloadingProcess_");
}

void Messagescreen::skipPressed() {
    using namespace engine;
    conventions::tapSound(game());
    // The second scaling has the same target as the first, so the button grows for 0.2 s and then
    // holds its size for 0.2 s.
    skipButton->runAction(sequence(scaleTo(0.2f, scaleFactorX * 1.2f, scaleFactorY * 1.2f),
                                   scaleTo(0.2f, scaleFactorX * 1.2f, scaleFactorY * 1.2f)));
    skipButton->setOpacity(kSkipPressed);
    // Half-typed lines freeze as they are, and no later step can run while the screen changes.
    unscheduleAllCallbacks();
}

void Messagescreen::stopTyping() {
    // Stopping effects silences all of them, so without this check leaving after the typing had
    // ended would cut off unrelated sounds.
    if (!typing) return;
    engine().audio().stopAllEffects();
    typing = false;
}

void Messagescreen::onExit() {
    // Left while still typing (the back key of the screen beneath): the typing goes with it.
    stopTyping();
    engine::Layer::onExit();
}

// SKIP is accepted once: the first accepted press drops its opacity to 250.
void Messagescreen::onTouchBegan(engine::Touch& touch) {
    const engine::Vec2 location = touch.location;
    // Evaluated afresh for each message: if both flags were 1, the briefing branch would lower the
    // opacity and the ending branch would then refuse the same touch.
    auto skipReady = [&] {
        return skipButton->boundingBox().containsPoint(location) &&
               skipButton->opacity() == kSkipReady;
    };
    if (state().Start_Msg == 1 && skipReady()) {
        skipPressed();
        game().go(kToLevelSelection);
        engine().audio().stopAllEffects();
        // This member is written after go, so the layer must still exist when go returns.
        typing = false;
    }
    if (state().End_Msg == 1 && skipReady()) {
        skipPressed();
        engine().audio().stopAllEffects();
        typing = false;
        game().go(kToCaseMap);
    }
}
