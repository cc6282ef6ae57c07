// Node trees as JSON.
#include "engine/tree_json.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

// Makes a JSON number of v. JSON has no NaN or infinity, so those become null.
std::string number(double v) {
    if (!std::isfinite(v)) return "null";
    if (v == 0) return "0";  // also -0
    // Whole values are printed in full because %.6g keeps six significant digits: 1234567 would
    // come out as 1.23457e+06. The 1e15 bound keeps the cast within long long.
    if (std::fabs(v) < 1e15 && v == std::floor(v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Appends n and then its descendants to the one shared string, depth first, in the order
// children() gives.
void write(const Node& n, std::string& out) {
    out += "{\"kind\":\"" + jsonEscape(n.kind()) + "\",\"name\":\"" + jsonEscape(n.name()) + "\"";
    // A node gets a picture or a text, never both: the text is asked for just when the picture
    // name is empty, and an empty text leaves the field out.
    if (std::string pic = n.pictureName(); !pic.empty())
        out += ",\"picture\":\"" + jsonEscape(pic) + "\"";
    else if (std::string text = n.textContent(); !text.empty())
        out += ",\"text\":\"" + jsonEscape(text) + "\"";
    Rect box = n.worldBoundingBox();
    out += ",\"x\":" + number(n.position().x) + ",\"y\":" + number(n.position().y) +
           ",\"sx\":" + number(n.scaleX()) + ",\"sy\":" + number(n.scaleY()) +
           ",\"opacity\":" + number(n.opacity()) +
           ",\"visible\":" + (n.isVisible() ? "true" : "false") +
           ",\"z\":" + number(n.localZOrder()) + ",\"box\":[" + number(box.minX()) + "," +
           number(box.minY()) + "," + number(box.maxX()) + "," + number(box.maxY()) +
           "],\"children\":[";
    bool first = true;
    for (const Node* c : n.children()) {
        if (!first) out += ",";
        first = false;
        write(*c, out);
    }
    out += "]}";
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is not valid.
size_t utf8Length(const std::string& s, size_t i) {
    // Plain char may be signed, so bytes are made unsigned before the range tests and shifts.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    size_t len;
    unsigned cp;
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms. A stray continuation
    // byte (80 to BF) matches no range and gives 0.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to s[i + len - 1]; a sequence cut off by the end
    // of the string is invalid.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

// Returns the escaped text without surrounding quotes; the caller adds them.
std::string jsonEscape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            case '\b':
                out += "\\b";
                ++i;
                continue;
            case '\f':
                out += "\\f";
                ++i;
                continue;
            default:
                break;
        }
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        size_t len = utf8Length(s, i);
        if (len == 0) {
            out += "\\ufffd";  // a byte that is not UTF-8 text
            ++i;
            continue;
        }
        out.append(s, i, len);
        i += len;
    }
    return out;
}

std::string treeJson(const Node& node) {
    std::string out;
    write(node, out);
    return out;
}

}  // namespace engine
