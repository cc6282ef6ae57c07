// Finding assets by their fixed names.
//
// The resolver looks in each asset folder in order. A sound is found under its own name or,
// failing that, under the same stem with .ogg or .wav; a missing font falls back to the default
// font. A missing or unreadable picture is reported once per name and stands in as a placeholder
// of a fixed size. Every name asked for can be recorded (the asset checker lists them).
//
// A picture may come with a sharper copy: the same picture at twice the size, under its name with
// "@2x" before the extension ("Cs1_l1_BG.jpg" and "Cs1_l1_BG@2x.jpg"). The renderer draws the copy
// where the ordinary picture would be stretched (a zoomed scene, a dense display) and the ordinary
// one otherwise; sizes, positions and hit areas always stay the ordinary picture's. A copy pairs
// only with the picture of its own folder, and a pack without copies plays as it is.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

enum class AssetKind { Picture, Sound, Font, Particles, File };

// How many times the ordinary picture's pixels across a sharper copy has.
inline constexpr int kSharperScale = 2;

// The name of a picture's sharper copy: "@2x" before the extension ("a/b.png" -> "a/b@2x.png");
// nothing for a name that is one already or has no extension.
inline std::string sharperPictureName(const std::string& name) {
    const auto slash = name.find_last_of('/');
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash + 2))
        return {};
    if (dot >= 3 && name.compare(dot - 3, 3, "@2x") == 0) return {};
    return name.substr(0, dot) + "@2x" + name.substr(dot);
}

// Whether an asset can be read yet. On the desktop every asset can, at once; a platform that
// fetches its pack in pieces (the browser) says which names are still on their way, or could not
// be fetched.
enum class Availability { Ready, Coming, Unreachable };
struct AssetArrivals {
    // Whether the name can be read now; asked while the game waits for it.
    std::function<Availability(const std::string& name)> availability;
    // The name will be needed soon: fetch it before the others.
    std::function<void(const std::string& name)> want;
};

class Assets {
  public:
    static constexpr Size placeholderSize{64, 64};

    void setFolders(std::vector<std::filesystem::path> folders);
    const std::vector<std::filesystem::path>& folders() const { return folders_; }
    void setDefaultFont(const std::string& name) { defaultFont_ = name; }
    const std::string& defaultFont() const { return defaultFont_; }

    std::optional<std::filesystem::path> findPicture(const std::string& name);
    std::optional<std::filesystem::path> findSound(const std::string& name);
    // Falls back to the default font; nothing only when that is missing too.
    std::optional<std::filesystem::path> findFont(const std::string& name);
    std::optional<std::filesystem::path> findParticles(const std::string& name);
    // The picture's sharper copy, looked for only in the folder where the picture itself is found
    // (a delivered picture never pairs with the copy of another pack's); nothing when either is
    // missing. Not recorded as asked for: a copy is never missing.
    std::optional<std::filesystem::path> findSharperPicture(const std::string& name) const;

    // The picture's size, read from the file's header (no renderer needed); the placeholder size
    // when the picture is missing or unreadable.
    Size pictureSize(const std::string& name);
    bool isPlaceholder(const std::string& name);

    // Installed by a platform that fetches its assets while the game runs; without it every
    // name is ready at once.
    void setArrivals(AssetArrivals arrivals) { arrivals_ = std::move(arrivals); }
    // The least available of the names: Unreachable if any is, else Coming if any is, else Ready.
    Availability availability(const std::vector<std::string>& names) const;
    // The names will be needed soon (a screen ahead of its time): fetched before the others.
    void want(const std::vector<std::string>& names) const;

    // Warn once per name (also used by the renderer and the audio back end).
    void warnOnce(const std::string& what, const std::string& name);

    // Every name requested, by kind (recorded always; cheap).
    const std::map<AssetKind, std::set<std::string>>& requested() const { return requested_; }
    void clearRequested() { requested_.clear(); }
    void clearCache();

  private:
    std::optional<std::filesystem::path> findIn(const std::string& name) const;
    const std::filesystem::path* folderHolding(const std::string& name) const;
    std::vector<std::filesystem::path> folders_;
    std::string defaultFont_ = "fonts/default.ttf";
    std::map<std::string, std::optional<Size>> sizes_;
    std::set<std::string> warned_;
    std::map<AssetKind, std::set<std::string>> requested_;
    AssetArrivals arrivals_;
};

// Width and height from a PNG or JPEG file's header; nothing when it is neither or is cut short.
std::optional<Size> readPictureSize(const std::filesystem::path& file);

}  // namespace engine
