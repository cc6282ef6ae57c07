/*
 * Exercises the asset lookup against real files in a throwaway directory. Each test writes small
 * files into two search folders, asks Assets for names, and compares the path or size that comes
 * back. Picture files hold just enough header bytes to state a size, so nothing here can be
 * decoded as an image. The fixture also collects engine warnings through a global sink, which has
 * to be released again before the fixture goes away.
 */
#include "engine/assets.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"

namespace fs = std::filesystem;
using engine::Assets;

namespace {

// Creates the parent folders first, which is what lets a test write into a subfolder such as fonts
// without preparing it. An existing file is truncated.
void writeBytes(const fs::path& p, const std::vector<unsigned char>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The first bytes of a PNG of the given size (signature and IHDR).
std::vector<unsigned char> pngHeader(unsigned w, unsigned h) {
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                    0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores width before height, each as four bytes with the highest first: 1024 becomes 0,
    // 0, 4, 0.
    for (unsigned v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            b.push_back((v >> s) & 0xFF);
    // Five remaining IHDR fields and the four checksum bytes, all zero. The checksum does not
    // match the data, so these headers work only with a reader that does not verify it.
    for (int i = 0; i < 9; ++i)
        b.push_back(0);
    return b;
}

// A JPEG with an APP0 segment before the frame header.
std::vector<unsigned char> jpegHeader(unsigned w, unsigned h) {
    std::vector<unsigned char> b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F',  'I',  'F', 0,  1, 1,
                                    0,    0,    1,    0,    1, 0,  0,   0xFF, 0xC0, 0,   17, 8};
    // A JPEG frame header gives height before width, two bytes each, the reverse of the PNG order.
    // A width of 640 is written as 2, 128, and sizes above 65535 would be cut off.
    b.push_back(h >> 8);
    b.push_back(h & 0xFF);
    b.push_back(w >> 8);
    b.push_back(w & 0xFF);
    for (int i = 0; i < 12; ++i)
        b.push_back(0);
    return b;
}

class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep test processes running at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("casefile-assets-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(root);
        first = root / "first";
        second = root / "second";
        fs::create_directories(first);
        fs::create_directories(second);
        assets.setFolders({first, second});
        engine::setWarningSink([this](const std::string& line) { warnings.push_back(line); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is destroyed, or a
        // later warning would write into freed memory.
        engine::setWarningSink(nullptr);
        fs::remove_all(root);
    }
    fs::path root, first, second;
    Assets assets;
    std::vector<std::string> warnings;
};

TEST_F(AssetsTest, FoldersAreSearchedInOrder) {
    writeBytes(first / "a.png", pngHeader(1, 1));
    writeBytes(second / "a.png", pngHeader(2, 2));
    writeBytes(second / "b.png", pngHeader(3, 3));
    EXPECT_EQ(*assets.findPicture("a.png"), first / "a.png");
    EXPECT_EQ(*assets.findPicture("b.png"), second / "b.png");
    EXPECT_FALSE(assets.findPicture("c.png"));
}

TEST_F(AssetsTest, SoundsFallBackToOggThenWav) {
    writeBytes(second / "Button.wav", {1});
    // Hints exists as ogg and wav but not as the mp3 asked for, so the ogg is expected. Button has
    // just a wav, the last resort.
    writeBytes(first / "Hints.ogg", {1});
    writeBytes(second / "Hints.wav", {1});
    writeBytes(first / "Level complete.mp3", {1});
    EXPECT_EQ(*assets.findSound("Button.mp3"), second / "Button.wav");
    EXPECT_EQ(*assets.findSound("Hints.mp3"), first / "Hints.ogg");
    EXPECT_EQ(*assets.findSound("Level complete.mp3"), first / "Level complete.mp3");
    EXPECT_FALSE(assets.findSound("nothing.mp3"));
}

TEST_F(AssetsTest, MissingFontFallsBackToTheDefault) {
    writeBytes(second / "fonts" / "default.ttf", {1});
    assets.setDefaultFont("fonts/default.ttf");
    EXPECT_EQ(*assets.findFont("fonts/arial.ttf"), second / "fonts" / "default.ttf");
    fs::remove(second / "fonts" / "default.ttf");
    // Asks for a different name than before, so an answer kept for arial.ttf could not satisfy it.
    EXPECT_FALSE(assets.findFont("fonts/other.ttf"));
}

TEST_F(AssetsTest, PictureSizesComeFromTheHeaders) {
    writeBytes(first / "scene.png", pngHeader(1024, 768));
    writeBytes(first / "Cs1_l1_BG.jpg", jpegHeader(640, 480));
    EXPECT_EQ(assets.pictureSize("scene.png"), engine::Size(1024, 768));
    EXPECT_EQ(assets.pictureSize("Cs1_l1_BG.jpg"), engine::Size(640, 480));
    EXPECT_FALSE(assets.isPlaceholder("scene.png"));
}

TEST_F(AssetsTest, MissingOrBrokenPicturesArePlaceholdersWithOneWarningEach) {
    writeBytes(first / "text.png", {'h', 'e', 'l', 'l', 'o'});
    auto cut = pngHeader(10, 10);
    // Eighteen bytes keep the signature, the chunk start and two of the four width bytes, so the
    // file looks like a PNG but its size cannot be read.
    cut.resize(18);
    writeBytes(first / "cut.png", cut);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(assets.pictureSize("missing.png"), Assets::placeholderSize);
        EXPECT_EQ(assets.pictureSize("text.png"), Assets::placeholderSize);
        EXPECT_EQ(assets.pictureSize("cut.png"), Assets::placeholderSize);
    }
    EXPECT_TRUE(assets.isPlaceholder("missing.png"));
    // Nine requests over three rounds give three warnings, one per name. The assertion stops the
    // test before warnings[0] is read from an empty list.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("missing.png"), std::string::npos);
}

TEST_F(AssetsTest, RequestsAreRecordedByKind) {
    // None of these files exist: a request is recorded whether or not it finds anything, and
    // pictureSize counts as a picture request just as findPicture does.
    assets.findPicture("a.png");
    assets.pictureSize("b.png");
    assets.findSound("c.mp3");
    assets.findParticles("d.plist");
    EXPECT_EQ(assets.requested().at(engine::AssetKind::Picture),
              (std::set<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(assets.requested().at(engine::AssetKind::Sound).count("c.mp3"), 1u);
    EXPECT_EQ(assets.requested().at(engine::AssetKind::Particles).count("d.plist"), 1u);
}

}  // namespace
