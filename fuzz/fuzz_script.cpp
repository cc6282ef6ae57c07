// libFuzzer target: the headless script parser, one line at a time.
//
// Every line is skipped, read as a command, or refused with a message; a command that is read
// carries only values the runner can act on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "automation/script.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkLine(std::string_view line) {
    automation::ParsedLine p = automation::parseScriptLine(line);
    using Kind = automation::ParsedLine::Kind;
    if (p.kind == Kind::Error) {
        check(!p.error.empty());
        return;
    }
    if (p.kind == Kind::Skip) return;
    const automation::ScriptCommand& c = p.command;
    check(!c.name().empty());
    check(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.x2) && std::isfinite(c.y2));
    check(c.seconds >= 0 && c.seconds <= automation::kMaxScriptSeconds);
    check(c.id >= 0);
    if (c.name() == "key") check(c.key != engine::KeyCode::None);
    if (c.name() == "shot") check(c.file.size() >= 5);
    if (c.name() == "check") check(!c.json.empty() && c.json.front() == '{');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The whole input as one line (the runner reads lines, but a line may hold anything but a
    // newline), then each of its lines.
    checkLine(text);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        checkLine(text.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
