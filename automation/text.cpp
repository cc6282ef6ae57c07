/*
 * Turns text into checked numbers, words and trimmed views, and seconds back into text. Both
 * number parsers vet the characters first, then let the C library convert a null-terminated copy,
 * and answer bad input with an empty optional. The functions share no state except errno, which
 * the parsers clear before converting.
 */
#include "automation/text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace automation {

std::optional<double> parseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool digit = false;
    // This filter keeps out forms strtod would accept, such as hex, "inf" and leading spaces.
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
            return std::nullopt;
    }
    if (!digit) return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(copy.c_str(), &end);
    // "1-2" passes the filter, but strtod stops at the '-', so end falls short.
    if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> parseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    std::string copy(text);
    errno = 0;
    long long v = std::strtoll(copy.c_str(), nullptr, 10);
    // ERANGE catches values too big even for long long, which strtoll would clamp.
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < line.size()) {
        while (i < line.size() && space(line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !space(line[i]))
            ++i;
        // Trailing blanks leave start at the end of the line, which must not add an empty word.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::string_view trim(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string timeText(double t) {
    if (!std::isfinite(t)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", t);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        // Stops at the point at the latest, so 100 goes from "100.000000" to "100." and then
        // "100".
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is stripped to "-0".
    if (s == "-0") return "0";
    return s;
}

}  // namespace automation
