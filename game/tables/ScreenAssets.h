// The names of the pack's single files, screen by screen: pictures, sounds, particle effects and
// fonts. Data only: the screens ask for these names, the pack generator writes files under them
// and the asset checker finds them through the game, so a name changed here changes everywhere.
// The names are the artwork's own, spellings and all ("Panal", "Rusume", "Shnow"): packs made for
// the game use them as they are.
#pragma once

#include <array>

namespace asset_names {

// Buttons more than one screen shows.
namespace buttons {
inline constexpr const char* kHome = "Panal_Home.png";
inline constexpr const char* kSoundOn = "Panal_Sound_On.png";
inline constexpr const char* kSoundOff = "Panal_Sound_Off.png";
inline constexpr const char* kMore = "More_Btn.png";
}  // namespace buttons

// Sounds more than one screen plays. The game names its sounds ".mp3"; the pack may hold each
// one as ".ogg" or ".wav" under the same stem.
namespace sounds {
inline constexpr const char* kButton = "Button.mp3";
inline constexpr const char* kMusic = "the_last_crusade.mp3";
}  // namespace sounds

namespace loading {
inline constexpr const char* kBackground = "Load_BG.jpg";
inline constexpr const char* kCharacter1 = "Load_Char_1.png";
inline constexpr const char* kCharacter2 = "Load_Char_2.png";
inline constexpr const char* kLight1 = "Load_Light1.png";
inline constexpr const char* kLight2 = "Load_Light2.png";
inline constexpr const char* kLight3 = "Load_Light3.png";
inline constexpr const char* kLight4 = "Load_Light4.png";
inline constexpr const char* kText = "Load_txt.png";
inline constexpr const char* kDot = "Load_Dot.png";
inline constexpr const char* kSiren = "constant_wail_from_police_siren.mp3";
// Everything the loading screen shows and plays: the browser brings these with the game, before
// the first screen.
inline constexpr std::array kFiles{kBackground, kCharacter1, kCharacter2, kLight1, kLight2,
                                   kLight3,     kLight4,     kText,       kDot,    kSiren};
}  // namespace loading

namespace main_menu {
inline constexpr const char* kBackground = "Main_BG.jpg";
inline constexpr const char* kCharacter1 = "Main_Char1.png";
inline constexpr const char* kCharacter2 = "Main_Char2.png";
inline constexpr const char* kPlay = "Main_Play.png";
inline constexpr const char* kMore = "Main_More.png";
inline constexpr const char* kTitle1 = "Main_Title1.png";
inline constexpr const char* kTitle2 = "Main_Title2.png";
inline constexpr const char* kTitle3 = "Main_Title3.png";
}  // namespace main_menu

// The case map's site markers: a case still to solve, and a solved case.
namespace case_map {
inline constexpr const char* kLocation1 = "location1.png";
inline constexpr const char* kLocation2 = "location2.png";
}  // namespace case_map

namespace level_selection {
inline constexpr const char* kBackground = "LC_BG.jpg";
inline constexpr const char* kLock = "Lock.png";
inline constexpr const char* kOpenLock = "open_lock.png";
}  // namespace level_selection

// The case messages (briefing and ending); the dimmer and the panel also serve the level's pause.
namespace messages {
inline constexpr const char* kDimmer = "Msg_Transparnt.png";
inline constexpr const char* kPanel = "All_Panal_Bg.png";
inline constexpr const char* kSkip = "Btn_SKIP.png";
inline constexpr const char* kTyping = "Printalphabet.mp3";
}  // namespace messages

// A level's scene: its panels and buttons, the pause, time-up and level-complete panels, its
// sounds, effects and fonts.
namespace level {
inline constexpr const char* kCasePanel = "Case_Panel.png";
inline constexpr const char* kCasePanel1 = "Case_Panel1.png";
inline constexpr const char* kTimePanel = "time_panel.png";
inline constexpr const char* kScorePanel = "score_panel.png";
inline constexpr const char* kHintBg1 = "Hint_bg_1.png";
inline constexpr const char* kHintBg2 = "Hint_bg_2.png";
inline constexpr const char* kHintBg3 = "Hint_bg_3.png";
inline constexpr const char* kMagnifyGlass = "MgnifyGlass.png";
inline constexpr const char* kPause = "Panal_pause.png";
inline constexpr const char* kBack = "Panal_back.png";
inline constexpr const char* kMap = "Panal_Map.png";
inline constexpr const char* kPauseText = "Pause_Text.png";
inline constexpr const char* kGameOverText = "GameOver_Text.png";
inline constexpr const char* kLevelCompleteText = "LevelComplete_Text.png";
inline constexpr const char* kLevelCompleteStars = "Level_Com_str.png";
inline constexpr const char* kReplay = "Replay_txt.png";
inline constexpr const char* kLevels = "Level_txt.png";
inline constexpr const char* kResume = "Rusume_txt.png";
inline constexpr const char* kNext = "Next_txt.png";

inline constexpr const char* kCorrectObjectSound = "Correct_Object.mp3";
inline constexpr const char* kHintSound = "Hints.mp3";
inline constexpr const char* kGameOverSound = "gameover1.mp3";
inline constexpr const char* kLevelCompleteSound = "Level complete.mp3";

inline constexpr const char* kObjectFoundEffect = "Object_Find.plist";
inline constexpr const char* kHintEffect = "Hint.plist";

inline constexpr const char* kArialFont = "fonts/arial.ttf";
inline constexpr const char* kCaseFont = "fonts/cs_regular.ttf";
inline constexpr const char* kMarkerFeltFont = "fonts/Marker Felt.ttf";
}  // namespace level

// The effects that play over a level's scene (which level shows which: game/tables/LevelTable.h).
namespace scene_effects {
inline constexpr const char* kLightDot = "Bg_Light_Dot.plist";
inline constexpr const char* kYellowLight = "Bg_YelloLight.plist";
inline constexpr const char* kLeaf = "Bg_Leaf.plist";
inline constexpr const char* kFullLeaf = "FullBgFeaf.plist";
inline constexpr const char* kFlower = "BG_Flower.plist";
inline constexpr const char* kSkySmoke = "SkySmok.plist";
inline constexpr const char* kSnow = "Shnow.plist";
}  // namespace scene_effects

// The puzzle's background also stands behind the line-up.
namespace puzzle {
inline constexpr const char* kBackground = "puzzle_bg.jpg";
inline constexpr const char* kPanel = "puzzlePanel.png";
inline constexpr const char* kClose = "CloseNormal.png";
}  // namespace puzzle

namespace arrest {
inline constexpr const char* kHeightLine = "heightline.png";
inline constexpr const char* kJail = "jail.png";
inline constexpr const char* kPanel = "arrestPanel.png";
inline constexpr const char* kArrestButton = "Arrestbutton.png";
}  // namespace arrest

}  // namespace asset_names
