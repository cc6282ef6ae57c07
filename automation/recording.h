// What a recorded session says about its start, in the comment lines at the top of the file,
// so that a replay can begin where the session began:
//
//   # time-scale K          the game time of one frame is K/60 s
//   # store {"KEY":VALUE,...}   the store as it was before the game started
//   # assets DIR            the session looked for pictures in DIR first
//
// The other comment lines of the head are for people. The head ends at the first command.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "engine/settings.h"

namespace automation {

inline constexpr const char* kTimeScaleHead = "# time-scale ";
inline constexpr const char* kStoreHead = "# store ";
inline constexpr const char* kAssetsHead = "# assets ";

using StoreContents = std::map<std::string, engine::Settings::Value>;

struct RecordingHead {
    std::optional<double> timeScale;
    std::optional<StoreContents> store;
    std::optional<std::string> assets;
};

// The game time of one frame at time scale K: the same number in the window and headless.
float frameStep(double timeScale);

// The store as one JSON object, as the state line prints it: {"Level1":1,"isRunMoreThanOnce":true}.
std::string storeJson(const StoreContents& store);

// Reads the head of a script (its leading blank and comment lines). False with "line N: ..." in
// `error` when a line the head gives meaning to is malformed.
bool readRecordingHead(std::istream& in, RecordingHead& head, std::string& error);

// The first key where the two stores differ, as "KEY: A here, B in the recording" ("absent" for
// a missing key); nothing when they hold the same.
std::optional<std::string> storeDifference(const StoreContents& here,
                                           const StoreContents& recorded);

}  // namespace automation
