/*
 * Flattens JSON text into a list of path and value pairs, then compares two such lists. jsonFields
 * runs a Reader, a recursive descent parser that moves one index forward through the text and
 * appends a leaf for each scalar or empty container. Values stay as written, escapes included,
 * until sameValue converts numbers. firstDifference walks the expected list in order and groups
 * the other list by top-level field to find leaves that were not expected.
 */
#include "automation/json_fields.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

namespace automation {

namespace {

// Deep enough for any state; a hostile text cannot recurse without end.
constexpr int kMaxDepth = 64;

// Reads {"a":{"b":1},"s":[]} as two leaves: path a.b with value 1, marked as a number, and path s
// with value []. On success each parsing method leaves i_ just past what it read; the first false
// ends the whole read. The text and the output vector are only referenced, so both must outlive
// the reader.
class Reader {
  public:
    Reader(std::string_view text, std::vector<JsonField>& out) : s_(text), out_(out) {}

    bool document(std::string* error) {
        skipSpace();
        if (peek() != '{') return fail("expected a JSON object ('{')", error);
        if (!value("", 0, error)) return false;
        skipSpace();
        if (i_ != s_.size()) return fail("unexpected text after the object", error);
        return true;
    }

  private:
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    void skipSpace() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    // Writes only while `error` is empty, so the first message stays and the caller has to pass an
    // empty string to get one. It returns false so that a caller can fail in one statement, and it
    // counts positions from 1.
    bool fail(const std::string& what, std::string* error) {
        if (error && error->empty()) *error = what + " at character " + std::to_string(i_ + 1);
        return false;
    }

    // The outer object is depth 0 and each nested value adds one, so depth 64 is still read and 65
    // is refused, scalars included.
    bool value(const std::string& path, int depth, std::string* error) {
        if (depth > kMaxDepth) return fail("nested too deeply", error);
        skipSpace();
        char c = peek();
        if (c == '{') return object(path, depth, error);
        if (c == '[') return array(path, depth, error);
        if (c == '"') {
            std::string text;
            if (!string(text, error)) return false;
            out_.push_back({path, text, false});
            return true;
        }
        for (const char* word : {"true", "false", "null"}) {
            std::string_view w(word);
            // At the end of the text substr gives an empty view and does not throw, because i_
            // never passes the size.
            if (s_.substr(i_, w.size()) == w) {
                i_ += w.size();
                out_.push_back({path, std::string(w), false});
                return true;
            }
        }
        return number(path, error);
    }

    bool object(const std::string& path, int depth, std::string* error) {
        ++i_;  // '{'
        skipSpace();
        if (peek() == '}') {
            ++i_;
            out_.push_back({path, "{}", false});
            return true;
        }
        while (true) {
            skipSpace();
            if (peek() != '"') return fail("expected a field name in quotes", error);
            std::string key;
            if (!string(key, error)) return false;
            // The name without its quotes; the path reads "globals.isCaseNo".
            std::string name = key.substr(1, key.size() - 2);
            skipSpace();
            if (peek() != ':') return fail("expected ':' after a field name", error);
            ++i_;
            if (!value(path.empty() ? name : path + "." + name, depth + 1, error)) return false;
            skipSpace();
            if (peek() == ',') {
                // The next turn demands a quoted name, so a comma right before the closing brace
                // is an error.
                ++i_;
                continue;
            }
            if (peek() == '}') {
                ++i_;
                return true;
            }
            return fail("expected ',' or '}' in an object", error);
        }
    }

    bool array(const std::string& path, int depth, std::string* error) {
        ++i_;  // '['
        skipSpace();
        if (peek() == ']') {
            ++i_;
            out_.push_back({path, "[]", false});
            return true;
        }
        for (int index = 0;; ++index) {
            if (!value(path + "[" + std::to_string(index) + "]", depth + 1, error)) return false;
            skipSpace();
            if (peek() == ',') {
                ++i_;
                continue;
            }
            if (peek() == ']') {
                ++i_;
                return true;
            }
            return fail("expected ',' or ']' in an array", error);
        }
    }

    // A string as written, quotes and escapes included.
    bool string(std::string& out, std::string* error) {
        // The caller has already seen the opening quote; `start` keeps it in the result, and
        // object() cuts both quotes off a name.
        size_t start = i_++;
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '"') {
                ++i_;
                out = std::string(s_.substr(start, i_ - start));
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in a string", error);
            if (c == '\\') {
                // A backslash as the last character has nothing to escape, so the string counts as
                // unterminated.
                if (i_ + 1 >= s_.size()) break;
                char e = s_[i_ + 1];
                if (e == 'u') {
                    for (size_t k = 2; k < 6; ++k)
                        if (i_ + k >= s_.size() ||
                            !std::isxdigit(static_cast<unsigned char>(s_[i_ + k])))
                            return fail("bad \\u escape in a string", error);
                    i_ += 6;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos)
                    return fail("bad escape in a string", error);
                // Both characters are passed at once, so an escaped quote does not end the string.
                i_ += 2;
                continue;
            }
            ++i_;
        }
        return fail("unterminated string", error);
    }

    bool number(const std::string& path, std::string* error) {
        size_t start = i_;
        if (peek() == '-') ++i_;
        size_t digits = i_;
        while (std::isdigit(static_cast<unsigned char>(peek())))
            ++i_;
        // value() sends here whatever starts no other kind, so this message also covers stray
        // letters, a lone minus and a missing value after a comma in an array.
        if (i_ == digits) return fail("expected a value", error);
        if (peek() == '.') {
            ++i_;
            size_t frac = i_;
            while (std::isdigit(static_cast<unsigned char>(peek())))
                ++i_;
            if (i_ == frac) return fail("expected digits after '.'", error);
        }
        if (peek() == 'e' || peek() == 'E') {
            ++i_;
            if (peek() == '+' || peek() == '-') ++i_;
            size_t exp = i_;
            while (std::isdigit(static_cast<unsigned char>(peek())))
                ++i_;
            if (i_ == exp) return fail("expected digits in an exponent", error);
        }
        out_.push_back({path, std::string(s_.substr(start, i_ - start)), true});
        return true;
    }

    std::string_view s_;
    std::vector<JsonField>& out_;
    size_t i_ = 0;
};

// The top-level field a path belongs to: "globals" for "globals.isCaseNo", "stack" for
// "stack[0]".
std::string topOf(const std::string& path) {
    return path.substr(0, path.find_first_of(".["));
}

bool sameValue(const JsonField& a, const JsonField& b) {
    // 1, 1.0 and 10e-1 are equal here, while 1 and "1" differ because the string keeps its quotes.
    if (a.number && b.number)
        return std::strtod(a.value.c_str(), nullptr) == std::strtod(b.value.c_str(), nullptr);
    return a.value == b.value;
}

}  // namespace

std::optional<std::vector<JsonField>> jsonFields(std::string_view text, std::string* error) {
    std::vector<JsonField> fields;
    Reader reader(text, fields);
    if (!reader.document(error)) return std::nullopt;
    return fields;
}

std::optional<FieldDifference> firstDifference(const std::vector<JsonField>& expected,
                                               const std::vector<JsonField>& actual) {
    // Both maps point into `actual`, which must stay unchanged while they are used. If a path
    // occurs twice, emplace keeps the first leaf.
    std::map<std::string, const JsonField*> byPath;
    std::map<std::string, std::vector<const JsonField*>> byTop;
    for (const JsonField& f : actual) {
        byPath.emplace(f.path, &f);
        byTop[topOf(f.path)].push_back(&f);
    }
    std::set<std::string> expectedPaths;
    for (const JsonField& f : expected)
        expectedPaths.insert(f.path);

    std::string top;
    // One turn past the end closes the last group. With stack[0] expected and stack[0] and
    // stack[1] actual, turn 0 matches; turn 1 has an empty nextTop, so the group is scanned and
    // stack[1] is returned with "absent" as its expected value.
    for (size_t i = 0; i <= expected.size(); ++i) {
        // At the end of each top-level field: the leaves `actual` has beyond the expected ones.
        std::string nextTop = i < expected.size() ? topOf(expected[i].path) : std::string();
        if (!top.empty() && nextTop != top) {
            for (const JsonField* f : byTop[top])
                if (!expectedPaths.count(f->path))
                    return FieldDifference{f->path, "absent", f->value};
        }
        if (i == expected.size()) break;
        top = nextTop;
        const JsonField& e = expected[i];
        auto it = byPath.find(e.path);
        // If store is expected to be {} and the replay holds store.Level1, there is no leaf named
        // store. The scan wants '.' or '[' right after the path, so that store.a does not claim
        // store.ab.
        if (it == byPath.end()) {
            // An empty object or array where the replay has something inside: name that.
            for (const JsonField* f : byTop[top])
                if (f->path.size() > e.path.size() &&
                    f->path.compare(0, e.path.size(), e.path) == 0 &&
                    (f->path[e.path.size()] == '.' || f->path[e.path.size()] == '['))
                    return FieldDifference{f->path, "absent", f->value};
            return FieldDifference{e.path, e.value, "absent"};
        }
        if (!sameValue(e, *it->second)) return FieldDifference{e.path, e.value, it->second->value};
    }
    return std::nullopt;
}

}  // namespace automation
