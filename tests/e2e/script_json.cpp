/*
 * Turns one complete JSON text into a tree of Value nodes by recursive descent. parse() sets a
 * Reader over the caller's text and asks it for a single value; value() picks a branch from the
 * first character, calls itself for the members of objects and arrays, and leaves strings and
 * words to string() and literal(). They share one cursor and one error slot: accepted text moves
 * the cursor on, and a failure travels up as false. A half-built tree is dropped, so callers get a
 * full result or nothing.
 */
#include "e2e/script_json.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace testjson {

// Throws std::out_of_range for a missing key, and also for a value that is not an object, since
// its map is empty. Use has() first where a key is optional.
const Value& Value::operator[](const std::string& key) const {
    auto it = object.find(key);
    if (it == object.end()) throw std::out_of_range("no key " + key);
    return it->second;
}

namespace {

struct Reader {
    // Held by reference, so the text must outlive the Reader.
    const std::string& s;
    size_t i = 0;
    std::string error;

    void space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    // Returns false so that callers can fail in one statement. The first message wins, because the
    // innermost failure knows the exact place.
    bool fail(const std::string& what) {
        if (error.empty()) error = what + " at " + std::to_string(i);
        return false;
    }
    bool literal(const char* word) {
        std::string w(word);
        if (s.compare(i, w.size(), w) != 0) return fail("expected " + w);
        i += w.size();
        return true;
    }
    // Expects the cursor on the opening quote and leaves it just past the closing one. Text is
    // appended to `out`, so it must start empty.
    bool string(std::string& out) {
        if (i >= s.size() || s[i] != '"') return fail("expected a string");
        ++i;
        while (i < s.size() && s[i] != '"') {
            // Compared as unsigned: where char is signed, the bytes of a UTF-8 character would be
            // negative and be refused as control characters.
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 0x20) return fail("control character in a string");
            if (c != '\\') {
                out += s[i++];
                continue;
            }
            if (++i >= s.size()) return fail("cut-off escape");
            char e = s[i++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    // The cursor is already past the 'u', so all four digits must still lie ahead.
                    if (i + 4 > s.size()) return fail("cut-off \\u escape");
                    unsigned cp = std::strtoul(s.substr(i, 4).c_str(), nullptr, 16);
                    i += 4;
                    // Enough for checks: keep code points below 0x80 as they are.
                    out += cp < 0x80 ? static_cast<char>(cp) : '?';
                    break;
                }
                default:
                    return fail("bad escape");
            }
        }
        if (i >= s.size()) return fail("unterminated string");
        ++i;
        return true;
    }
    // Fills a freshly made Value; null and false rely on its defaults.
    bool value(Value& v) {
        space();
        if (i >= s.size()) return fail("expected a value");
        char c = s[i];
        if (c == '{') {
            v.type = Value::Type::Object;
            ++i;
            space();
            // The empty object ends here because the loop below insists on a key. That also
            // refuses a trailing comma: in {"a":1,} string() meets the brace and fails.
            if (i < s.size() && s[i] == '}') return ++i, true;
            while (true) {
                space();
                std::string key;
                if (!string(key)) return false;
                space();
                if (i >= s.size() || s[i] != ':') return fail("expected ':'");
                ++i;
                Value child;
                if (!value(child)) return false;
                // Checked by hand, as emplace would quietly keep the first value while `keys`
                // gained a second entry.
                if (v.object.count(key)) return fail("duplicate key " + key);
                v.keys.push_back(key);
                v.object.emplace(key, std::move(child));
                space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == '}') return ++i, true;
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.type = Value::Type::Array;
            ++i;
            space();
            if (i < s.size() && s[i] == ']') return ++i, true;
            while (true) {
                Value child;
                if (!value(child)) return false;
                v.array.push_back(std::move(child));
                space();
                if (i < s.size() && s[i] == ',') {
                    ++i;
                    continue;
                }
                if (i < s.size() && s[i] == ']') return ++i, true;
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.type = Value::Type::String;
            return string(v.string);
        }
        if (c == 't') {
            v.type = Value::Type::Bool;
            v.boolean = true;
            return literal("true");
        }
        if (c == 'f') {
            v.type = Value::Type::Bool;
            return literal("false");
        }
        if (c == 'n') return literal("null");
        size_t start = i;
        if (s[i] == '-') ++i;
        // Gathers anything that could belong to a number; strtod then has to use all of it, so
        // 1.2.3 stops after 1.2 and is refused.
        while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' ||
                                s[i] == 'e' || s[i] == 'E' || s[i] == '+' || s[i] == '-'))
            ++i;
        if (i == start) return fail("unexpected character");
        char* end = nullptr;
        std::string text = s.substr(start, i - start);
        v.type = Value::Type::Number;
        v.number = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size()) return fail("bad number " + text);
        return true;
    }
};

}  // namespace

std::optional<Value> parse(const std::string& text, std::string* error) {
    Reader r{text, 0, {}};
    Value v;
    bool ok = r.value(v);
    if (ok) {
        r.space();
        // Trailing white space is fine, anything else is not: "{} x" fails with "text after the
        // value at 3".
        if (r.i != text.size()) ok = r.fail("text after the value");
    }
    if (!ok) {
        if (error) *error = r.error;
        return std::nullopt;
    }
    return v;
}

}  // namespace testjson
