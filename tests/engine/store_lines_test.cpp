// The player reads the same words about the store on every platform: the browser's page says
// what the window says.
#include "engine/store_lines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A text as a JavaScript string literal writes it (the page's script escapes what is not ASCII).
std::string asJavaScript(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "\u2019") == 0) {
            out += "\\u2019";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(StoreLines, ThePageSaysWhatTheWindowSays) {
    std::ifstream in(std::string(CASEFILE_SOURCE_DIR) + "/web/browser_store.js");
    ASSERT_TRUE(in) << "web/browser_store.js";
    std::stringstream text;
    text << in.rdbuf();
    // The script may break a long line into two literals joined by "+".
    std::string script = text.str(), joined;
    for (size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '"') {
            size_t j = i + 1;
            while (j < script.size() && (script[j] == ' ' || script[j] == '\n' || script[j] == '+'))
                ++j;
            if (j < script.size() && script[j] == '"' && script.find('+', i) < j) {
                i = j;
                continue;
            }
        }
        joined += script[i];
    }
    for (const char* line : {engine::kProgressNotKeptLine, engine::kProgressKeptAgainLine})
        EXPECT_NE(joined.find("\"" + asJavaScript(line) + "\""), std::string::npos) << line;
}

}  // namespace
