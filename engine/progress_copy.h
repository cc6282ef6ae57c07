// A copy of the progress the player can hold: one line of text that is both the content of a
// small file and a code to copy and paste. It carries every key of the settings store with its
// kind and value, and a check, so a copy that was cut short, changed or mixed up with another
// text is refused rather than read wrongly.
//
// The line, in the first format:
//
//   casefile-progress-1.<payload>.<check>
//
// - "casefile-progress-" then the format's number, then '.'. A copy of a later number was made by
//   a newer version of the game and is refused as such.
// - <payload>: base64url (RFC 4648 section 5, no padding) of the keys, sorted by name:
//     count                        varint
//     per key: shared              varint, how many leading bytes its name shares with the
//                                  previous key's name (0 for the first)
//              length, rest        varint, then that many bytes: the rest of the name
//              value               varint of (zigzag(value) << 1 | kind), kind 1 = boolean
//   A varint is 7 bits a byte, low bits first, the high bit set on every byte but the last.
//   Names are 1 to 64 of [A-Za-z0-9_], strictly rising; a boolean is 0 or 1; a value fits 32
//   signed bits; nothing follows the last key.
// - <check>: base64url of the first 12 bytes of the SHA-256 of everything before the last '.'
//   ("casefile-progress-1.<payload>").
// Whitespace anywhere in the text is ignored (a file's newline, a code wrapped by a mail).
//
// Bringing a copy back merges it into the store by each key's merge rule, exactly as a write of
// another running copy is merged, so with the game's rules registered (it registers them at
// start) it never lowers progress; then the store is flushed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/settings.h"

namespace engine {

inline constexpr std::string_view kProgressCopyPrefix = "casefile-progress-";
inline constexpr int kProgressCopyFormat = 1;

// Every key `store` holds (saved or not yet), as one line without a newline.
std::string writeProgressCopy(const Settings& store);

struct ProgressCopyRead {
    bool ok = false;
    Settings::Values values;
    std::string error;  // one line when !ok, e.g. "this progress copy is damaged (...)"
};
// Reads and checks a copy; a damaged or foreign text gives !ok and one line why.
ProgressCopyRead readProgressCopy(std::string_view text);

struct ProgressCopyImport {
    bool read = false;   // the text was a sound copy and was merged into the store's keys
    bool saved = false;  // and the flush that followed got through (or was handed over)
    std::vector<std::string> changed;  // the keys the copy raised or added
    std::string message;               // one line for the player, in every case
};
// Reads `text` and merges it into `store` by the store's merge rules, then flushes. A refused
// copy changes nothing. Register the game's merge rules on `store` first.
ProgressCopyImport importProgressCopy(Settings& store, std::string_view text);

}  // namespace engine
