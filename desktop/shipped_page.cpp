/*
 * Chooses the page address to open: a configured URL wins, otherwise the asset folders are
 * searched and the file found becomes an escaped URL.
 */
#include "desktop/shipped_page.h"

namespace fs = std::filesystem;

namespace desktop {

std::string fileUrl(const fs::path& path) {
    std::error_code ec;
    fs::path whole = fs::absolute(path, ec);
    if (ec) whole = path;
    static const char* const kHex = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned bytes keep c >> 4 a valid index into kHex: 0xC3 gives 12 and 3, so %C3.
    for (unsigned char c : whole.lexically_normal().generic_string()) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::string morePage(const std::string& moreUrl, const std::vector<fs::path>& assetFolders) {
    if (!moreUrl.empty()) return moreUrl;
    for (const fs::path& folder : assetFolders) {
        std::error_code ec;
        fs::path page = folder / kShippedPage;
        // On a file system error this is false rather than a throw, so the search moves on.
        if (fs::is_regular_file(page, ec)) return fileUrl(page);
    }
    return "";
}

}  // namespace desktop
