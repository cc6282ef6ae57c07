/*
 * Turns a settings store into one checked line of text and merges such a line back into a store.
 * Writing packs the sorted keys into bytes, encodes them as base64url and appends a shortened
 * SHA-256 of all that precedes it. Reading goes the other way and stops at the first step that
 * fails: prefix, format number, check, then payload, so keys are decoded only after the check has
 * matched. An import starts merging only once the whole copy has been decoded.
 */
#include "engine/progress_copy.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/sha256.h"

namespace engine {

namespace {

constexpr std::size_t kMaxKeys = 4096;
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kCheckBytes = 12;

const char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Shifts bytes through a bit buffer and emits a character for every six bits gathered. Bits pushed
// out of the top were already emitted, since fewer than six wait between bytes.
std::string base64url(std::string_view bytes) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (unsigned char c : bytes) {
        bits = bits << 8 | c;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += kBase64Url[(bits >> count) & 63];
        }
    }
    // Left-over bits move to the top of a last character with zeros below: the single byte 77
    // gives 19 and then 16, written TQ.
    if (count > 0) out += kBase64Url[(bits << (6 - count)) & 63];
    return out;
}

// Accepts only the exact spelling base64url produces: any character outside the alphabet, '='
// included, refuses the text. Empty text gives an empty string.
std::optional<std::string> fromBase64url(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        if (v < 0) return std::nullopt;
        // At most six bits wait before this step and twelve after it, so the mask drops only bits
        // already written out.
        bits = (bits << 6 | std::uint32_t(v)) & 0xffffff;
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xff);
        }
    }
    // What is left must be the zero padding of the last character, less than a byte.
    if (count >= 6 || (bits & ((1u << count) - 1)) != 0) return std::nullopt;
    return out;
}

void putVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

struct Reader {
    std::string_view bytes;
    std::size_t at = 0;
    // Returns nothing when the bytes run out mid-number or when a tenth byte still has its high
    // bit set. The bytes 0xAC 0x02 read as 44 + (2 << 7) = 300.
    std::optional<std::uint64_t> varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) return std::nullopt;
            const auto c = static_cast<unsigned char>(bytes[at++]);
            v |= std::uint64_t(c & 0x7f) << shift;
            if (!(c & 0x80)) return v;
        }
        return std::nullopt;
    }
};

// Writer and reader both call this on the text before the last dot. Twelve bytes are 96 bits, so
// the result is exactly 16 characters.
std::string checkOf(std::string_view signedPart) {
    auto digest = sha256(signedPart);
    return base64url(std::string_view(reinterpret_cast<const char*>(digest.data()), kCheckBytes));
}

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::optional<Settings::Values> decodeKeys(std::string_view bytes) {
    Reader in{bytes};
    auto count = in.varint();
    if (!count || *count > kMaxKeys) return std::nullopt;
    Settings::Values values;
    std::string previous;
    for (std::uint64_t i = 0; i < *count; ++i) {
        auto shared = in.varint();
        auto length = in.varint();
        // The first bound keeps the substr below within the previous name. A huge length could
        // wrap the sum back under the limit, but the last test still refuses it, as it compares
        // the length with the bytes left.
        if (!shared || !length || *shared > previous.size() || *length == 0 ||
            *shared + *length > kMaxNameLength || *length > bytes.size() - in.at)
            return std::nullopt;
        std::string name = previous.substr(0, *shared);
        name += bytes.substr(in.at, *length);
        in.at += *length;
        for (char c : name)
            if (!isNameChar(c)) return std::nullopt;
        // Strict order also rules out duplicates, so a later entry cannot replace an earlier one
        // in values.
        if (i > 0 && !(previous < name)) return std::nullopt;
        auto packed = in.varint();
        if (!packed) return std::nullopt;
        const bool isBool = (*packed & 1) != 0;
        const std::uint64_t zigzag = *packed >> 1;
        // After both shifts at most 62 bits remain, so the signed arithmetic cannot overflow. Odd
        // means negative: packed 10 is an integer with zigzag 5, giving -2 - 1 = -3.
        const std::int64_t value =
            (zigzag & 1) ? -std::int64_t(zigzag >> 1) - 1 : std::int64_t(zigzag >> 1);
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        if (isBool && value != 0 && value != 1) return std::nullopt;
        // Must come before the move below, which leaves name with unspecified contents.
        values[name] = {isBool, static_cast<int>(value)};
        previous = std::move(name);
    }
    if (in.at != bytes.size()) return std::nullopt;
    return values;
}

ProgressCopyRead refused(std::string why) {
    ProgressCopyRead r;
    r.error = std::move(why);
    return r;
}

}  // namespace

// Needs entries() to iterate in rising byte order of the names, because decodeKeys refuses any
// other order.
std::string writeProgressCopy(const Settings& store) {
    std::string bytes;
    putVarint(bytes, store.entries().size());
    std::string previous;
    for (const auto& [name, v] : store.entries()) {
        // After "case_1", the name "case_2" is stored as shared 5, length 1 and the single byte
        // "2".
        std::size_t shared = 0;
        while (shared < previous.size() && shared < name.size() && previous[shared] == name[shared])
            ++shared;
        putVarint(bytes, shared);
        putVarint(bytes, name.size() - shared);
        bytes += name.substr(shared);
        const std::int64_t value = v.value;
        const std::uint64_t zigzag =
            value < 0 ? (std::uint64_t(-(value + 1)) << 1) | 1 : std::uint64_t(value) << 1;
        putVarint(bytes, zigzag << 1 | (v.isBool ? 1 : 0));
        previous = name;
    }
    std::string line = std::string(kProgressCopyPrefix) + std::to_string(kProgressCopyFormat) +
                       "." + base64url(bytes);
    return line + "." + checkOf(line);
}

ProgressCopyRead readProgressCopy(std::string_view text) {
    std::string line;
    // Whitespace goes first, so a byte-order mark behind leading blanks is still found at the
    // start, and a wrapped code is whole again before its check is computed.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') line += c;
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte-order mark
    if (line.empty()) return refused("this is empty, not a Casefile progress copy");
    if (line.rfind(kProgressCopyPrefix, 0) != 0)
        return refused("this is not a Casefile progress copy");
    std::size_t at = kProgressCopyPrefix.size();
    std::size_t digits = at;
    // Nine digits at most keep the number within the range of std::stol. A tenth digit stands
    // where the dot is expected, so the text is refused.
    while (digits < line.size() && digits - at < 9 && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits == at || digits >= line.size() || line[digits] != '.')
        return refused("this is not a Casefile progress copy");
    const long format = std::stol(line.substr(at, digits - at));
    // Tested ahead of the check, so a copy with a higher number gets this message even if its
    // check or payload is built differently.
    if (format > kProgressCopyFormat)
        return refused("this progress copy was made by a newer version of the game (format " +
                       std::to_string(format) + "); this version reads format " +
                       std::to_string(kProgressCopyFormat));
    if (format != kProgressCopyFormat) return refused("this is not a Casefile progress copy");

    // The dot at digits guarantees a match. If that is also the last dot, the copy has no check
    // part and is refused; otherwise lastDot lies beyond digits and the payload's substr stays in
    // range.
    const std::size_t lastDot = line.rfind('.');
    const std::string_view signedPart = std::string_view(line).substr(0, lastDot);
    const std::string_view check = std::string_view(line).substr(lastDot + 1);
    const std::string damaged = "this progress copy is damaged";
    if (lastDot == digits || check != checkOf(signedPart))
        return refused(damaged + " (its check does not match: it was cut short or changed)");
    const std::string_view payload = signedPart.substr(digits + 1);
    auto bytes = fromBase64url(payload);
    auto values = bytes ? decodeKeys(*bytes) : std::nullopt;
    if (!values) return refused(damaged + " (its keys cannot be read)");
    ProgressCopyRead r;
    r.ok = true;
    r.values = std::move(*values);
    return r;
}

ProgressCopyImport importProgressCopy(Settings& store, std::string_view text) {
    ProgressCopyImport result;
    ProgressCopyRead copy = readProgressCopy(text);
    if (!copy.ok) {
        result.message = copy.error;
        return result;
    }
    result.read = true;
    for (const auto& [key, theirs] : copy.values) {
        bool isBool = theirs.isBool;
        int value = theirs.value;
        if (store.has(key)) {
            // For a key already in the store, the store's kind wins over the copy's and merged()
            // settles the value. A new key takes both from the copy.
            isBool = store.entries().at(key).isBool;
            const int mine = store.getInt(key);
            value = store.merged(key, mine, theirs.value);
            if (value == mine) continue;
        }
        if (isBool)
            store.setBool(key, value != 0);
        else
            store.setInt(key, value);
        result.changed.push_back(key);
    }
    // Runs even when no key changed, so a success message is given only after a flush that
    // reported success.
    result.saved = store.flush();
    const std::size_t n = result.changed.size();
    if (!result.saved)
        result.message = "the progress copy was read, but " +
                         (store.problem().empty() ? std::string("it cannot be saved right now")
                                                  : store.problem());
    else if (n == 0)
        result.message = "progress brought back: this game already holds all of it";
    else
        result.message = "progress brought back: " + std::to_string(n) +
                         (n == 1 ? " key" : " keys") + " raised or added";
    return result;
}

}  // namespace engine
