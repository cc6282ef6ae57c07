// The copy of the progress a player can hold: what it carries comes back whole, a damaged or
// foreign text is refused with one line and changes nothing, and bringing an older copy back
// onto a fresher store never lowers a key.
#include "engine/progress_copy.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "engine/sha256.h"

namespace fs = std::filesystem;
using engine::Settings;

namespace {

// Turns a digest into the lowercase hex the table below is written in. %02x keeps the leading zero
// of a small byte, so 0x0a gives 0a and the result is 64 characters long; the buffer holds two
// digits and the terminator.
std::string hex(const std::array<std::uint8_t, 32>& digest) {
    std::string out;
    char buf[3];
    for (auto b : digest) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// SHA-256 padding adds one marker byte and an eight byte length, so the last block has room for at
// most 55 bytes of input: 55 + 1 + 8 = 64. The sizes sit on both sides of that limit and of a full
// block. 120 is 64 + 56, the same spill after a block has already been taken in.
TEST(Sha256, KnownDigestsAcrossTheBlockBoundaries) {
    struct Case {
        const char* name;
        std::string input;
        const char* digest;
    } cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // The length still fits the first block at 55 bytes, no longer at 56.
        {"55 bytes", std::string(55, 'a'),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 bytes", std::string(56, 'a'),
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"63 bytes", std::string(63, 'a'),
         "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"64 bytes", std::string(64, 'a'),
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"65 bytes", std::string(65, 'a'),
         "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {"120 bytes", std::string(120, 'a'),
         "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
        {"a million bytes", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(engine::sha256(c.input)), c.digest);
    }
}

// Goes through the ordinary setters, so a key's kind comes from the choice between setBool and
// setInt. Tests that later ask hasUnsaved flush after this, so that the answer speaks of the
// import alone.
void fill(Settings& s, const Settings::Values& values) {
    for (const auto& [key, v] : values) {
        if (v.isBool)
            s.setBool(key, v.value != 0);
        else
            s.setInt(key, v.value);
    }
}

// Sizes are compared first, so finding each key of a in b is enough to rule out extra keys in b.
// The kind counts as well as the number: the boolean {true, 1} and the integer {false, 1} are
// different.
bool same(const Settings::Values& a, const Settings::Values& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, v] : a) {
        auto it = b.find(key);
        if (it == b.end() || it->second.isBool != v.isBool || it->second.value != v.value)
            return false;
    }
    return true;
}

// Reads each copy back as written, with a newline at the end, and broken over lines. The stores
// try what a key list could lose: no keys at all, both ends of int, a name that starts with the
// whole of the one before it (A, then AB), and a name of 64 characters.
TEST(ProgressCopy, EveryKeyComesBackWithItsKindAndValue) {
    struct Case {
        const char* name;
        Settings::Values values;
    } cases[] = {
        {"an empty store", {}},
        {"a game's progress",
         {{"isRunMoreThanOnce", {true, 1}},
          {"actionNo", {false, 3}},
          {"CURRENT_LEVEL1", {false, 4}},
          {"CURRENT_LEVEL10", {false, 1}},
          {"CURRENT_LEVEL2", {false, 2}},
          {"CASE1_1", {false, 3}},
          {"Level2", {false, 1}},
          {"flag", {true, 0}}}},
        {"the ends of the range",
         {{"low", {false, INT_MIN}}, {"high", {false, INT_MAX}}, {"minus", {false, -1}}}},
        {"a name that is a prefix of the next", {{"A", {false, 1}}, {"AB", {false, 2}}}},
        {"the longest name", {{std::string(64, 'z'), {false, 7}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        fill(s, c.values);
        const std::string copy = engine::writeProgressCopy(s);
        // The copy is one unbroken word, so whitespace met while reading can only have been added
        // later and may be dropped.
        EXPECT_EQ(copy.find_first_of(" \t\r\n"), std::string::npos) << copy;
        // With position 0, rfind can match only at the very start, which makes this a test for the
        // prefix.
        EXPECT_EQ(copy.rfind("casefile-progress-1.", 0), 0u) << copy;
        auto read = engine::readProgressCopy(copy);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(same(read.values, c.values));
        // As a file (a newline at the end) and as a code wrapped over lines by a mail program.
        std::string wrapped;
        // Puts a line break and two spaces after every 20 characters, and after the last piece
        // too. The prefix is exactly 20 characters long, so the first break falls right behind its
        // dot and the later ones wherever they land.
        for (size_t i = 0; i < copy.size(); i += 20)
            wrapped += copy.substr(i, 20) + "\r\n  ";
        for (const std::string& text : {copy + "\n", wrapped}) {
            auto again = engine::readProgressCopy(text);
            ASSERT_TRUE(again.ok) << again.error;
            EXPECT_TRUE(same(again.values, c.values));
        }
    }
}

// Copies players keep outlive the version that wrote them: this one, written by the first
// version of the format, must read the same for as long as the format is read.
TEST(ProgressCopy, ACopyKeptByAnEarlierVersionStillReads) {
    // The text is a fixed literal, not the output of writeProgressCopy. A change made to writer
    // and reader alike would pass the round trip above but fail here, and so would a new way of
    // computing the check. Replacing the literal with a freshly written copy would leave the test
    // proving nothing.
    auto read = engine::readProgressCopy(
        "casefile-progress-1.BwAHQ0FTRTFfMQwBDVVSUkVOVF9MRVZFTDEQDgEwBAAGTGV2ZWwyBAAIYWN0aW9uTm8M"
        "ABFpc1J1bk1vcmVUaGFuT25jZQUABW1pbnVzGg.PIYuo0s11ch6knHj\n");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(same(read.values, {{"isRunMoreThanOnce", {true, 1}},
                                   {"actionNo", {false, 3}},
                                   {"CURRENT_LEVEL1", {false, 4}},
                                   {"CURRENT_LEVEL10", {false, 1}},
                                   {"CASE1_1", {false, 3}},
                                   {"Level2", {false, 1}},
                                   {"minus", {false, -7}}}));
}

// Base64url without padding, kept apart from the engine so that tests can build payloads of their
// own. Bits enter at the low end and leave six at a time. For the single byte 0x01 the loop emits
// the upper six bits, 000000, as A and keeps 01; the last step widens that to 010000, which is Q,
// so the result is AQ.
std::string encode(const std::string& in) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    // Going through unsigned char keeps bytes from 0x80 up from being sign extended, which would
    // overwrite the bits still waiting.
    for (unsigned char c : in) {
        bits = bits << 8 | c;
        count += 8;
        // At most 4 bits wait from earlier bytes, so count reaches 12 at most and the loop runs
        // once or twice per byte. Bits already emitted stay in the upper part of the word, where
        // the mask ignores them.
        while (count >= 6)
            out += alphabet[(bits >> (count -= 6)) & 63];
    }
    // Two or four bits can be left over. They fill the top of the last character and its low bits
    // stay zero, the rule that the payload AB breaks in the table below: its B ends in a stray 1.
    if (count) out += alphabet[(bits << (6 - count)) & 63];
    return out;
}

// A line in the copy's form around any payload text, with a check that matches it.
std::string signedText(const std::string& payload, int format = 1) {
    // The digest covers the prefix and the format number as well as the payload, so text signed
    // for another format still carries a matching check. Only 12 of the 32 digest bytes are used:
    // 96 bits make exactly 16 characters with nothing left over.
    std::string line = "casefile-progress-" + std::to_string(format) + "." + payload;
    auto digest = engine::sha256(line);
    return line + "." + encode(std::string(reinterpret_cast<const char*>(digest.data()), 12));
}

// Takes raw bytes, while signedText takes text that may break the encoding itself. Key lists with
// a zero byte inside are passed with an explicit length, because a string built from a bare
// literal ends at its first zero.
std::string signedLine(const std::string& bytes, int format = 1) {
    return signedText(encode(bytes), format);
}

// The expected phrase tells which test a text fails: empty, prefix, format number, check or key
// list. Cases aimed at the key list are signed, since a wrong check would be reported instead. In
// those lists the first byte is the number of keys; each key then gives how many characters it
// shares with the name before it, how many follow, those characters and the value.
TEST(ProgressCopy, DamagedOrForeignTextIsRefusedWithOneLine) {
    Settings s;
    // CASE1_1 is 2 here and 1 in the target store below, so importing any part of a text made from
    // this copy would show.
    fill(s, {{"CURRENT_LEVEL1", {false, 3}}, {"CASE1_1", {false, 2}}, {"actionNo", {false, 2}}});
    const std::string good = engine::writeProgressCopy(s);
    const size_t firstDot = good.find('.');
    std::string changedValue = good;
    // The first dot ends the prefix, so this is the fifth character of the payload. Taking B when
    // it is already A makes sure the text really changes.
    changedValue[firstDot + 5] = changedValue[firstDot + 5] == 'A' ? 'B' : 'A';
    std::string changedCheck = good;
    // The 16 characters of the check carry 96 bits with none to spare, so changing the last one
    // alters the check itself and not some unused bits.
    changedCheck.back() = changedCheck.back() == 'A' ? 'B' : 'A';

    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"nothing", "  \n", "empty"},
        {"a letter", "Dear detective, ...", "not a Casefile progress copy"},
        {"a store file's first bytes", std::string("SQLite format 3\0", 16),
         "not a Casefile progress copy"},
        {"the prefix alone", "casefile-progress-", "not a Casefile progress copy"},
        {"format 0", signedLine("\x00", 0), "not a Casefile progress copy"},
        {"a later format", signedLine("\x00", 2), "newer version"},
        {"cut short by one", good.substr(0, good.size() - 1), "check does not match"},
        {"cut short to half", good.substr(0, good.size() / 2), "check does not match"},
        {"without its check", good.substr(0, good.rfind('.')), "check does not match"},
        {"one value changed", changedValue, "check does not match"},
        {"its check changed", changedCheck, "check does not match"},
        {"a character added", good + "A", "check does not match"},
        {"two copies run together", good + good, "check does not match"},
        {"padding in the payload", signedText("AA=="), "keys cannot be read"},
        {"a character that is not base64url", signedText("A!"), "keys cannot be read"},
        {"stray bits in the last character", signedText("AB"), "keys cannot be read"},
        // Well signed but not a list of keys: a forged or miswritten copy.
        {"no keys where one is promised", signedLine("\x01"), "keys cannot be read"},
        {"a byte after the last key", signedLine(std::string("\x00\x00", 2)),
         "keys cannot be read"},
        {"a name with a space",
         signedLine(std::string("\x01\x00\x03"
                                "a b\x02",
                                7)),
         "keys cannot be read"},
        {"names not rising",
         signedLine(std::string("\x02\x00\x01"
                                "b\x02\x00\x01"
                                "a\x02",
                                9)),
         "keys cannot be read"},
        {"a boolean of 2",
         signedLine(std::string("\x01\x00\x01"
                                "a\x09",
                                5)),
         "keys cannot be read"},
        {"a value beyond 32 bits",
         signedLine(std::string("\x01\x00\x01"
                                "a\x80\x80\x80\x80\x40",
                                9)),
         "keys cannot be read"},
        {"a name sharing more than the last one has",
         signedLine(std::string("\x01\x03\x01"
                                "a\x02",
                                5)),
         "keys cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = engine::readProgressCopy(c.text);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos);
        // A refused text hands back no keys, even if the trouble comes after a good one, as in the
        // case where b is followed by a.
        EXPECT_TRUE(read.values.empty());

        Settings target;
        fill(target, {{"CASE1_1", {false, 1}}});
        // Flushed so that hasUnsaved starts out false and can show at the end that the refused
        // import left nothing waiting.
        ASSERT_TRUE(target.flush());
        auto imported = engine::importProgressCopy(target, c.text);
        EXPECT_FALSE(imported.read);
        EXPECT_EQ(imported.message, read.error);
        EXPECT_EQ(target.entries().size(), 1u);
        EXPECT_EQ(target.getInt("CASE1_1"), 1);
        EXPECT_FALSE(target.hasUnsaved());
    }
}

// A rule gets the stored value and the one being merged in, and returns the one to keep.
void gameLikeRules(Settings& s) {
    for (const char* key :
         {"isRunMoreThanOnce", "actionNo", "CURRENT_LEVEL1", "CASE1_1", "CASE1_2", "subLevel1"})
        s.setMergeRule(key, Settings::keepHigher);
    // Once 1 is stored it stays; otherwise the value merged in is taken. Stored 1 with 0 arriving
    // stays 1, and stored 0 with 1 arriving becomes 1.
    s.setMergeRule("Level2", [](int stored, int mine) { return stored == 1 ? 1 : mine; });
}

class ProgressCopyStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's files.
        dir = fs::temp_directory_path() /
              ("casefile-copy-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a killed run with the same process id may have left. The directory is not
        // created again, so Settings::open meets a missing directory as well as a missing file.
        fs::remove_all(dir);
        file = dir / "casefile.sqlite";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, file;
};

TEST_F(ProgressCopyStoreTest, AnOlderCopyBroughtBackOntoAFresherStoreLowersNothing) {
    // The copy was kept early in the game; the store has gone further since, except for one
    // level (CASE1_2) whose rating only the copy knows and one case only the copy opened.
    Settings older;
    fill(older, {{"isRunMoreThanOnce", {true, 1}},
                 {"actionNo", {false, 1}},
                 {"CURRENT_LEVEL1", {false, 2}},
                 {"CASE1_1", {false, 1}},
                 {"CASE1_2", {false, 3}},
                 {"Level2", {false, 1}},
                 {"subLevel1", {false, 5}}});
    const std::string copy = engine::writeProgressCopy(older);

    {
        // This object is destroyed at the end of the inner block, before the file is opened again,
        // so the values checked after that come from disk and not from memory.
        auto fresher = Settings::open(file);
        gameLikeRules(*fresher);
        fill(*fresher, {{"isRunMoreThanOnce", {true, 1}},
                        {"actionNo", {false, 2}},
                        {"CURRENT_LEVEL1", {false, 4}},
                        {"CASE1_1", {false, 3}},
                        {"Level2", {false, 0}},
                        {"subLevel1", {false, 4}}});
        ASSERT_TRUE(fresher->flush());
        auto imported = engine::importProgressCopy(*fresher, copy);
        EXPECT_TRUE(imported.read);
        EXPECT_TRUE(imported.saved) << imported.message;
        // Only keys whose value moved are listed, in name order: CASE1_2 was absent and becomes 3,
        // Level2 goes from 0 to 1, subLevel1 from 4 to 5. For the rest the store wins or ties, as
        // with actionNo, where the higher of 2 and 1 is the 2 already there.
        EXPECT_EQ(imported.changed, (std::vector<std::string>{"CASE1_2", "Level2", "subLevel1"}));
        EXPECT_NE(imported.message.find("3 keys"), std::string::npos) << imported.message;
    }
    auto reopened = Settings::open(file);
    EXPECT_TRUE(reopened->getBool("isRunMoreThanOnce"));
    EXPECT_EQ(reopened->getInt("actionNo"), 2);
    EXPECT_EQ(reopened->getInt("CURRENT_LEVEL1"), 4);
    EXPECT_EQ(reopened->getInt("CASE1_1"), 3);
    EXPECT_EQ(reopened->getInt("CASE1_2"), 3);
    EXPECT_EQ(reopened->getInt("Level2"), 1);
    EXPECT_EQ(reopened->getInt("subLevel1"), 5);

    // The same copy again brings nothing new and says so.
    gameLikeRules(*reopened);
    auto again = engine::importProgressCopy(*reopened, copy);
    // saved does not depend on a key having changed: it is true here although the list of changes
    // is empty.
    EXPECT_TRUE(again.saved);
    EXPECT_TRUE(again.changed.empty());
    EXPECT_NE(again.message.find("already"), std::string::npos) << again.message;
}

// A back end that refuses every write.
class RefusingBackend : public engine::SettingsBackend {
  public:
    Loaded load(Settings&) override { return {}; }
    // Puts the reason into problem, which has to be a valid pointer, and leaves the other
    // arguments untouched.
    Result write(Settings&, unsigned long, const Values&, const Values&, bool, Values*,
                 std::string* problem) override {
        *problem = "progress cannot be saved right now: the disk is full";
        return Result::Failed;
    }
    fs::path location() const override { return "a full disk"; }
};

// read and saved are separate answers: the text was good and its keys were taken into memory, but
// the write failed. The back end's own reason has to reach the message, and the key stays marked
// unsaved.
TEST(ProgressCopy, ACopyReadButNotSavedSaysSoAndKeepsTheKeysWaiting) {
    Settings older;
    fill(older, {{"CASE1_1", {false, 2}}});
    Settings store(std::make_unique<RefusingBackend>());
    auto imported = engine::importProgressCopy(store, engine::writeProgressCopy(older));
    EXPECT_TRUE(imported.read);
    EXPECT_FALSE(imported.saved);
    EXPECT_NE(imported.message.find("disk is full"), std::string::npos) << imported.message;
    EXPECT_EQ(store.getInt("CASE1_1"), 2);
    EXPECT_TRUE(store.hasUnsaved());
}

}  // namespace
