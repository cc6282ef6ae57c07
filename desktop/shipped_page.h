// The game's own page (how to play, the credits, the version), shipped in the asset pack as
// about.html: what More and More Games open when no other page is set.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

inline constexpr const char* kShippedPage = "about.html";

// A file URL for a path, made absolute, each byte outside the URL's plain characters
// percent-encoded: "/home/a b/about.html" -> "file:///home/a%20b/about.html".
std::string fileUrl(const std::filesystem::path& path);

// The page More opens: `moreUrl` when set, else the first about.html of the asset folders (in
// the order pictures are looked for, so delivered art can bring its own page), else "".
std::string morePage(const std::string& moreUrl,
                     const std::vector<std::filesystem::path>& assetFolders);

}  // namespace desktop
