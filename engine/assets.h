// Finding assets by their fixed names.
//
// The resolver looks in each asset folder in order. A sound is found under its own name or,
// failing that, under the same stem with .ogg or .wav; a missing font falls back to the default
// font. A missing or unreadable picture is reported once per name and stands in as a placeholder
// of a fixed size. Every name asked for can be recorded (the asset checker lists them).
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
