/*
 * Resolves asset names against an ordered list of folders and reads picture sizes from file
 * headers. The recorded lookups note a name before searching for it, so names that turn out to be
 * missing are listed too. Paths are looked up on disk at every call, while picture sizes,
 * including failed reads, are kept in a cache. Warnings are remembered by message and name, and
 * that memory is emptied together with the sizes.
 */
#include "engine/assets.h"

#include <array>
#include <fstream>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

void Assets::setFolders(std::vector<fs::path> folders) {
    folders_ = std::move(folders);
    // Sizes, failures and warnings from the old folders may not hold in the new ones. The
    // requested names are kept.
    clearCache();
}

void Assets::clearCache() {
    sizes_.clear();
    warned_.clear();
}

// The first folder that has the file wins. The pointer leads into folders_, so it is valid only
// until the list is replaced.
const fs::path* Assets::folderHolding(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (const auto& folder : folders_) {
        // With an error code, a folder that cannot be read counts as not having the file instead
        // of throwing.
        std::error_code ec;
        if (fs::is_regular_file(folder / name, ec)) return &folder;
    }
    return nullptr;
}

std::optional<fs::path> Assets::findIn(const std::string& name) const {
    if (const fs::path* folder = folderHolding(name)) return *folder / name;
    return std::nullopt;
}

std::optional<fs::path> Assets::findSharperPicture(const std::string& name) const {
    const std::string sharper = sharperPictureName(name);
    if (sharper.empty()) return std::nullopt;
    const fs::path* folder = folderHolding(name);
    if (!folder) return std::nullopt;
    std::error_code ec;
    fs::path candidate = *folder / sharper;
    if (fs::is_regular_file(candidate, ec)) return candidate;
    return std::nullopt;
}

Availability Assets::availability(const std::vector<std::string>& names) const {
    Availability least = Availability::Ready;
    if (!arrivals_.availability) return least;
    for (const auto& name : names) {
        Availability a = arrivals_.availability(name);
        // Nothing ranks below Unreachable, so the loop can end here. Coming must look on, since a
        // later name may be Unreachable.
        if (a == Availability::Unreachable) return a;
        if (a == Availability::Coming) least = a;
    }
    return least;
}

void Assets::want(const std::vector<std::string>& names) const {
    if (!arrivals_.want) return;
    for (const auto& name : names)
        arrivals_.want(name);
}

std::optional<fs::path> Assets::findPicture(const std::string& name) {
    requested_[AssetKind::Picture].insert(name);
    return findIn(name);
}

std::optional<fs::path> Assets::findSound(const std::string& name) {
    requested_[AssetKind::Sound].insert(name);
    if (auto p = findIn(name)) return p;
    // Drops the extension but keeps the directory: "sfx/hit.mp3" tries "sfx/hit.ogg", then
    // "sfx/hit.wav". Each candidate goes through all folders, so an .ogg in a later folder beats a
    // .wav in an earlier one.
    fs::path stem = fs::path(name).replace_extension();
    for (const char* ext : {".ogg", ".wav"}) {
        if (auto p = findIn(stem.string() + ext)) return p;
    }
    return std::nullopt;
}

std::optional<fs::path> Assets::findFont(const std::string& name) {
    requested_[AssetKind::Font].insert(name);
    if (auto p = findIn(name)) return p;
    if (auto p = findIn(defaultFont_)) {
        warnOnce("missing font (using the default font)", name);
        return p;
    }
    warnOnce("missing font and no default font", name);
    return std::nullopt;
}

std::optional<fs::path> Assets::findParticles(const std::string& name) {
    requested_[AssetKind::Particles].insert(name);
    return findIn(name);
}

Size Assets::pictureSize(const std::string& name) {
    requested_[AssetKind::Picture].insert(name);
    auto it = sizes_.find(name);
    if (it == sizes_.end()) {
        // Stays empty on failure and is cached that way, so a missing picture is not searched for
        // again until the cache is cleared.
        std::optional<Size> size;
        if (auto path = findIn(name)) {
            size = readPictureSize(*path);
            if (!size) warnOnce("unreadable picture (shown as a placeholder)", name);
        } else {
            warnOnce("missing picture (shown as a placeholder)", name);
        }
        it = sizes_.emplace(name, size).first;
    }
    return it->second ? *it->second : placeholderSize;
}

bool Assets::isPlaceholder(const std::string& name) {
    // Fills the cache entry read below. The test is on the entry, not the size, so a real 64 by 64
    // picture is not taken for a placeholder.
    pictureSize(name);
    return !sizes_[name].has_value();
}

void Assets::warnOnce(const std::string& what, const std::string& name) {
    if (!warned_.insert(what + "\n" + name).second) return;
    logWarning(what + ": \"" + name + "\"");
}

namespace {

// Big-endian bytes: 00 00 01 40 gives 320. The casts come before the shifts because a promoted
// signed int could overflow at 24 bits.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

std::optional<Size> pngSize(std::ifstream& in) {
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4).
    unsigned char h[24];
    // The caller has already consumed two bytes, and the offsets below count from the start of the
    // file.
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!std::equal(sig, sig + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
        return std::nullopt;
    uint32_t w = be32(h + 16), hh = be32(h + 20);
    if (w == 0 || hh == 0 || w > 65535 || hh > 65535) return std::nullopt;
    return Size(float(w), float(hh));
}

std::optional<Size> jpegSize(std::ifstream& in) {
    in.seekg(2);  // after SOI
    // Skipped stray bytes use up turns as well as segments, which bounds the work on a damaged
    // file.
    for (int guard = 0; guard < 4096; ++guard) {
        int c = in.get();
        if (c == EOF) return std::nullopt;
        if (c != 0xFF) continue;
        int marker;
        // A marker may be preceded by any number of 0xFF fill bytes.
        do
            marker = in.get();
        while (marker == 0xFF);
        if (marker == EOF) return std::nullopt;
        // These markers stand alone, with no length field to read.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end or scan before a frame
        unsigned char len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2)) return std::nullopt;
        int length = (len[0] << 8) | len[1];
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie within the frame range but are not frame headers.
        bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            unsigned char f[5];
            if (!in.read(reinterpret_cast<char*>(f), 5)) return std::nullopt;
            // After one precision byte come height, then width: 08 01 E0 02 80 is 640 wide and 480
            // high.
            int hh = (f[1] << 8) | f[2], w = (f[3] << 8) | f[4];
            if (w == 0 || hh == 0) return std::nullopt;
            return Size(float(w), float(hh));
        }
        // The length includes its own two bytes, already read: a length of 16 leaves 14 to skip.
        in.seekg(length - 2, std::ios::cur);
        if (!in) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Size> readPictureSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char head[2];
    if (!in.read(reinterpret_cast<char*>(head), 2)) return std::nullopt;
    if (head[0] == 0x89 && head[1] == 'P') return pngSize(in);
    if (head[0] == 0xFF && head[1] == 0xD8) return jpegSize(in);
    return std::nullopt;
}

}  // namespace engine
