/*
 * Finds the asset names the game can request by running its screens in headless sessions and
 * recording what they ask for, then compares that list with a folder. Each scenario helper sets up
 * the state first, creates a screen from it, and then steps frames or triggers input so that later
 * requests happen too. The helpers pour their names into one shared `Found` set, which removes
 * duplicates and keeps the names ordered by kind, then name. `checkAssets` adds the pictures named
 * inside the folder's own particle files before it tests for presence, so its list can be longer
 * than that of `requiredAssets`.
 */
#include "desktop/check_assets.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "automation/headless_session.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/progress_timer.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/app/GameState.h"
#include "game/arrest/ArrestView.h"
#include "game/play/PlayArea.h"
#include "game/puzzle/PuzzleView.h"
#include "game/screens/HelloWorld.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/MapView.h"
#include "game/screens/Messagescreen.h"
#include "game/screens/New_Loading.h"
#include "game/tables/AssetNames.h"
#include "game/tables/DesignSize.h"
#include "game/tables/LevelTable.h"

namespace fs = std::filesystem;

namespace desktop {

namespace {

// The session's own step length, so that `advance` turns seconds into the number of frames the
// session really runs.
constexpr float kFrame = automation::HeadlessSession::kFrame;

using Found = std::set<std::pair<RequiredKind, std::string>>;

// Takes the middle of the bounding box rather than the node's position, which need not lie in the
// middle of the node.
engine::Vec2 centre(const engine::Node* node) {
    const auto box = node->boundingBox();
    return {box.midX(), box.midY()};
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a kind is added; a value outside the enum ends up as `File`.
RequiredKind fromEngine(engine::AssetKind kind) {
    switch (kind) {
        case engine::AssetKind::Picture:
            return RequiredKind::Picture;
        case engine::AssetKind::Sound:
            return RequiredKind::Sound;
        case engine::AssetKind::Font:
            return RequiredKind::Font;
        case engine::AssetKind::Particles:
            return RequiredKind::Particles;
        case engine::AssetKind::File:
            return RequiredKind::File;
    }
    return RequiredKind::File;
}

// One headless session on which screens are built and driven; everything the screens ask for is
// gathered into `found` as it happens (the tree after every frame).
class Session {
  public:
    // No folder: what the game asks for must not depend on what the checked folder holds.
    explicit Session(Found& found, engine::Size visible = kDesignSize)
        : found_(found), session_({{}, asset_names::kDefaultFont, visible}) {}
    // Gathers once more when a scenario ends, early returns included. The body runs before the
    // members are destroyed, so the session can still be read here.
    ~Session() { harvest(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::Engine& eng() { return session_.eng(); }
    engine::Settings& store() { return session_.store(); }
    Game& game() { return session_.game(); }
    GameState& state() { return game().state(); }

    // Runs one frame at once, so the first tree is harvested and `topLayer` can be asked right
    // after this call.
    void run(std::unique_ptr<engine::Screen> screen) {
        eng().screens().runFirst(std::move(screen));
        frame();
    }
    void frame() {
        session_.frame();
        harvestTree();
    }
    void advance(float seconds) {
        // Rounds to the nearest whole frame instead of cutting off: with a step of 1/60 s, 0.1 s
        // gives about 6.5, cut to 6 frames, and inexact float division cannot lose one.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i)
            frame();
        // The frames above gather only from the trees; requested names and played sounds pile up
        // in the session and are read once here.
        harvest();
    }
    // Presses and releases at the same point with a frame between, so the screen gets to run while
    // the touch is down and again after it is lifted.
    void tap(engine::Vec2 p) {
        eng().input().touchDown(0, p);
        frame();
        eng().input().touchUp(0, p);
        frame();
    }
    template <class T>
    T* topLayer() {
        return session_.topLayer<T>();
    }

    // The names asked of the resolver and the sounds played so far.
    void harvest() {
        // Reads the running record of requests from the start; names already in the set are simply
        // not inserted again, so harvesting repeatedly does no harm.
        for (const auto& [kind, names] : eng().assets().requested())
            for (const auto& name : names)
                found_.insert({fromEngine(kind), name});
        // Played files are added as sounds beside the sounds asked of the resolver, so a name that
        // turns up in either record is listed.
        for (const auto& file : session_.audio().filesPlayed())
            found_.insert({RequiredKind::Sound, file});
        harvestTree();
    }

  private:
    // Fonts are opened only when a label is drawn, so they are read off the live node trees.
    void harvestTree() {
        // Walks the whole stack, not just the top screen, so labels on a screen covered by another
        // are read as well.
        for (auto* screen : eng().screens().stack())
            walk(screen);
    }
    void walk(const engine::Node* node) {
        if (node->type() == engine::NodeType::Label) {
            // The cast is unchecked and relies on the `type()` test just above; a new branch needs
            // the same pairing of node type and class.
            const auto* label = static_cast<const engine::Label*>(node);
            if (!label->font().empty()) found_.insert({RequiredKind::Font, label->font()});
        } else if (node->type() == engine::NodeType::ParticleSystem) {
            const auto* system = static_cast<const engine::ParticleSystem*>(node);
            if (!system->definition().texture.empty())
                found_.insert({RequiredKind::Picture, system->definition().texture});
        }
        // Children are visited whatever the parent's type, since a label may itself have labels
        // below it.
        for (const auto* child : node->children())
            walk(child);
    }

    // A reference to the caller's set: it must outlive the session, because the destructor still
    // writes to it.
    Found& found_;
    automation::HeadlessSession session_;
};

// A store in which every case is open, every level played with the given stars, every case solved.
void openEverything(engine::Settings& store, GameState& state, int stars) {
    // Cases and levels are numbered from 1 in the store keys, so both loops include their upper
    // bound.
    for (int n = 1; n <= level_content::kCases; ++n) {
        store.setInt(GameState::levelKey(n), 1);
        store.setInt(GameState::subLevelKey(n), 3);
        store.setInt(GameState::currentLevelKey(n), 4);
        store.setInt(GameState::defaultLevelKey(n), 4);
        for (int level = 1; level <= level_content::kLevels; ++level)
            store.setInt(GameState::starKey(n, level), stars);
    }
    store.setInt(GameState::kActionNoKey, level_content::kCases + 1);
    store.flush();
    // Loads the keys into the state only after they are written; screens built before this call
    // would still see the old progress.
    state.loadProgressKeys(store);
}

void loadingAndMenu(Found& found) {
    // Starts once with music on and once with it off, then taps the sound button each time, so the
    // switch is exercised in both directions.
    for (int music : {1, 0}) {
        Session s(found);
        s.state().MUSIC = music;
        s.run(New_Loading::createScene(s.game()));
        s.advance(11);  // the loading screen hands over to the main menu
        // `topLayer` gives null when the menu is not on top, in which case the tap is skipped and
        // what was loaded so far still counts.
        if (auto* menu = s.topLayer<HelloWorld>()) s.tap(centre(menu->soundButton));
        s.advance(1);
    }
}

// A visible size for every map picture the case map can choose, found by asking the map itself
// about every even size up to 4096 x 4096.
std::vector<engine::Size> mapSizes() {
    // Keyed by picture name, and `emplace` keeps the first entry: each picture is represented by
    // the first size that chose it.
    std::map<std::string, engine::Size> bySize;
    // Goes in before the search so that the design size stands for its own picture, rather than
    // the smallest size that happens to share it.
    bySize.emplace(MapView::mapPictureFor(kDesignSize), kDesignSize);
    // 2048 widths by 2048 heights make about 4.2 million calls, so `mapPictureFor` has to stay
    // cheap and must not load anything.
    for (int w = 2; w <= 4096; w += 2)
        for (int h = 2; h <= 4096; h += 2) {
            const engine::Size size{static_cast<float>(w), static_cast<float>(h)};
            bySize.emplace(MapView::mapPictureFor(size), size);
        }
    std::vector<engine::Size> sizes;
    for (const auto& [name, size] : bySize)
        sizes.push_back(size);
    return sizes;
}

void caseMap(Found& found) {
    // The visible size is fixed when a session is constructed, so each map picture needs a session
    // of its own.
    for (const auto& size : mapSizes()) {
        Session s(found, size);
        s.run(MapView::createScene(s.game()));
        s.advance(0.5f);
    }
    // Progress with solved cases, then the briefing of case 1 (over the map) and of case 5 (alone).
    for (int chosen : {1, 5}) {
        Session s(found);
        openEverything(s.store(), s.state(), 3);
        s.run(MapView::createScene(s.game()));
        // The buttons are indexed from 0 and the cases from 1: case 5 is `caseButtons[4]`. The
        // action is called directly, so it does not depend on where the button lies on the map.
        if (auto* map = s.topLayer<MapView>()) map->menuAction(map->caseButtons[chosen - 1]);
        s.advance(11);
    }
    {
        Session s(found);
        s.run(MapView::createScene(s.game()));  // a fresh game
        s.advance(0.5f);
    }
}

void messages(Found& found) {
    // Exactly one of the two flags is set in each round: 0 shows the start message, 1 the end
    // message.
    for (int ending : {0, 1}) {
        Session s(found);
        s.state().Start_Msg = ending ? 0 : 1;
        s.state().End_Msg = ending ? 1 : 0;
        s.run(Messagescreen::createScene(s.game()));
        // Lets the message play for a while before the skip button is tapped, so that names asked
        // for along the way are gathered as well as those after skipping.
        s.advance(11.5f);
        if (auto* message = s.topLayer<Messagescreen>()) {
            s.tap(centre(message->skipButton));
        }
        s.advance(1.5f);
    }
}

void levelSelection(Found& found) {
    // Every star count from 0 to 3 is shown for every case, as the pictures may differ with both.
    for (int stars = 0; stars <= 3; ++stars)
        for (int n = 1; n <= level_content::kCases; ++n) {
            Session s(found);
            openEverything(s.store(), s.state(), stars);
            s.state().isCaseNo = n;
            s.run(LevelScreen::createScene(s.game()));
            s.advance(0.2f);
        }
    Session s(found);  // a fresh game: closed locks
    s.state().isCaseNo = 1;
    s.run(LevelScreen::createScene(s.game()));
    s.advance(0.2f);
}

void playLevel(Found& found, int caseNo, int levelNo) {
    // Play it through: every find, the puzzle of level 1, the hint, completion.
    {
        Session s(found);
        // Case and level must be set before `createScene`, which receives only the game and has no
        // other way to learn them.
        s.state().isCaseNo = caseNo;
        s.state().isLevelNo = levelNo;
        s.run(PlayArea::createScene(s.game()));
        auto* level = s.topLayer<PlayArea>();
        if (!level) return;
        if (level->hint.hintTimer) {
            // Fills the timer by hand before asking for the hint, instead of waiting for it to run
            // up.
            level->hint.hintTimer->setPercentage(100);
            level->hint.Show_is_Hint();
        }
        // In index order every object is open by the time it is tapped, in all three levels.
        for (int i = 0; i < level_content::kObjects; ++i) {
            // An empty slot is passed over, so a level may hold fewer than `kObjects` objects.
            if (!level->finding.objects[i]) continue;
            s.tap(level->finding.objects[i]->position());
            s.advance(0.1f);
            // A find can put the puzzle on top of the level. It gets 1.5 s of frames while still
            // on the stack, since only stacked screens are walked, and is then popped so the next
            // tap reaches the level again.
            if (s.topLayer<PuzzleView>()) {
                s.advance(1.5f);
                s.eng().screens().pop();
                s.advance(0.1f);
            }
        }
        s.advance(2);
        // The pointers are compared before `level` is dereferenced: if another screen has taken
        // over during the two seconds, the level is not touched.
        if (s.topLayer<PlayArea>() == level && level->completion.completeNextButton)
            level->completion.completeNextButton->activate();
        s.advance(1.5f);
    }
    // The clock running out.
    {
        Session s(found);
        s.state().isCaseNo = caseNo;
        s.state().isLevelNo = levelNo;
        s.run(PlayArea::createScene(s.game()));
        // Calls the handler directly with 0 rather than stepping through the level's whole time.
        if (auto* level = s.topLayer<PlayArea>()) level->clock.is_GameOver(0);
        s.advance(0.5f);
    }
    // The pause panel and the sound switch.
    {
        Session s(found);
        s.state().isCaseNo = caseNo;
        s.state().isLevelNo = levelNo;
        s.run(PlayArea::createScene(s.game()));
        if (auto* level = s.topLayer<PlayArea>()) {
            // The sound switch is worked before the pause panel is opened, both in the same
            // session and without a frame between.
            level->panels.call_Sound_On_Off();
            level->panels.call_Pause_btn_Click();
        }
        s.advance(0.5f);
    }
}

void puzzles(Found& found) {
    // Opens each case's puzzle directly, apart from the one reached by playing through a level.
    for (int n = 1; n <= level_content::kCases; ++n) {
        Session s(found);
        s.state().isCaseNo = n;
        s.run(PuzzleView::createScene(s.game()));
        if (auto* puzzle = s.topLayer<PuzzleView>()) puzzle->call_Sound_On_Off();
        s.advance(0.5f);
    }
}

void arrests(Found& found) {
    for (int n = 1; n <= level_content::kCases; ++n)
        for (int choice : {0, 1}) {
            Session s(found);
            s.state().isCaseNo = n;
            s.run(ArrestView::createScene(s.game()));
            // Each of the two buttons gets a fresh session, because one choice may lead away from
            // the screen that holds the other.
            if (auto* arrest = s.topLayer<ArrestView>(); arrest && arrest->arrestButtons[choice])
                s.tap(centre(arrest->arrestButtons[choice]));
            s.advance(5);
        }
}

// A particle file may name a picture for its particles; the checked folder's files say which.
void particleTextures(const fs::path& dir, Found& found) {
    // New pictures are collected apart and merged after the loop, so the set being walked does not
    // change under it.
    Found extra;
    for (const auto& [kind, name] : found) {
        if (kind != RequiredKind::Particles) continue;
        std::ifstream in(dir / name, std::ios::binary);
        // A particle file the folder lacks adds no picture; its own name stays in the set and is
        // reported there.
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // A file that does not parse, or names no texture, adds nothing, and the parser's message
        // is dropped.
        if (auto def = engine::parseParticleDefinition(text.str(), &error);
            def && !def->texture.empty())
            extra.insert({RequiredKind::Picture, def->texture});
    }
    found.insert(extra.begin(), extra.end());
}

}  // namespace

// Returns string literals, so the pointer is not null and stays valid for the whole run.
const char* kindName(RequiredKind kind) {
    switch (kind) {
        case RequiredKind::Picture:
            return "picture";
        case RequiredKind::Sound:
            return "sound";
        case RequiredKind::Font:
            return "font";
        case RequiredKind::Particles:
            return "particles";
        case RequiredKind::File:
            return "file";
    }
    return "file";
}

std::vector<RequiredAsset> requiredAssets() {
    Found found;
    // Put in by hand so that the default font is listed even if no label seen by the walk carries
    // its name.
    found.insert({RequiredKind::Font, asset_names::kDefaultFont});
    // Missing files are expected here (no folder is searched): keep the warnings quiet.
    engine::setWarningSink([](const std::string&) {});
    loadingAndMenu(found);
    caseMap(found);
    messages(found);
    levelSelection(found);
    for (int n = 1; n <= level_content::kCases; ++n)
        for (int level = 1; level <= level_content::kLevels; ++level)
            playLevel(found, n, level);
    puzzles(found);
    arrests(found);
    // The sessions live inside the helper calls above, so none is left when the silent sink is
    // taken away.
    engine::setWarningSink(nullptr);

    std::vector<RequiredAsset> list;
    // Copying in set order is what gives the promised sorting: kinds in the order of the enum,
    // names in byte order within each.
    for (const auto& [kind, name] : found)
        list.push_back({kind, name});
    return list;
}

bool assetPresent(const fs::path& dir, const RequiredAsset& asset) {
    // With an error code the file test answers false instead of throwing, so an unreadable path
    // counts as absent.
    std::error_code ec;
    auto exists = [&](const fs::path& p) { return fs::is_regular_file(p, ec); };
    if (exists(dir / asset.name)) return true;
    if (asset.kind != RequiredKind::Sound) return false;
    fs::path stem = dir / asset.name;
    // `replace_extension` changes the path in place, so each try starts from a copy: "click.mp3"
    // is also looked for as "click.ogg" and "click.wav".
    return exists(fs::path(stem).replace_extension(".ogg")) ||
           exists(fs::path(stem).replace_extension(".wav"));
}

int checkAssets(const fs::path& dir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        err << "casefile: " << dir.string() << " is not a folder; nothing to check\n";
        return 2;
    }
    // Runs all the sessions, so the folder is tested first and a mistyped name is answered at
    // once.
    auto list = requiredAssets();
    // Back into a set, so that textures found in the particle files merge with the known pictures
    // without duplicates and in order.
    Found found;
    for (const auto& a : list)
        found.insert({a.kind, a.name});
    particleTextures(dir, found);
    list.clear();
    for (const auto& [kind, name] : found)
        list.push_back({kind, name});

    int missing = 0;
    for (const auto& asset : list) {
        const bool present = assetPresent(dir, asset);
        if (!present) ++missing;
        out << (present ? "ok       " : "MISSING  ") << kindName(asset.kind) << "  " << asset.name;
        if (!present && asset.kind == RequiredKind::Sound)
            out << "  (or the same stem as .ogg or .wav)";
        out << "\n";
    }
    out << list.size() << " names the game can request, " << missing << " missing from "
        << dir.string() << "\n";
    // 1 means the folder is incomplete, which a calling script can tell from 2, the answer when
    // there was no folder to check.
    return missing ? 1 : 0;
}

}  // namespace desktop
