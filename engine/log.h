// The debug log and engine warnings.
#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style debug line (the destination is set by the program; off by default).
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A warning for the person running the game (missing files and the like): stderr by default.
void logWarning(const std::string& message);

using LogSink = std::function<void(const std::string& line)>;
// Replace where the lines go (nullptr: debug lines are dropped, warnings go to stderr).
void setDebugSink(LogSink sink);
void setWarningSink(LogSink sink);

}  // namespace engine
