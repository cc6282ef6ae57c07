/*
 * Formats debug lines and passes warnings on, each to its own replaceable sink.
 */
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

namespace engine {
namespace {
LogSink& debugSink() {
    // Built on first use, so logging works even during static initialisation.
    static LogSink sink;
    return sink;
}
LogSink& warningSink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void logDebug(const char* format, ...) {
    auto& sink = debugSink();
    if (!sink) return;
    // Longer lines are cut to 1023 characters plus the terminator.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    sink(buffer);
}

void logWarning(const std::string& message) {
    auto& sink = warningSink();
    if (sink) {
        sink(message);
        return;
    }
    std::cerr << "casefile: " << message << std::endl;
}

void setDebugSink(LogSink sink) {
    debugSink() = std::move(sink);
}
void setWarningSink(LogSink sink) {
    warningSink() = std::move(sink);
}

}  // namespace engine
