#include "asset_location.h"

#include <filesystem>
#include <system_error>

#ifndef FLORIMBO_DEFAULT_ASSETS
#define FLORIMBO_DEFAULT_ASSETS "assets"
#endif

namespace app {

namespace {

namespace fs = std::filesystem;

// A pack is recognised by the one file every start needs, not by the folder's name alone.
bool holdsPack(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "BGMusic.mp3", ec);
}

}  // namespace

std::string defaultAssetFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path bin = self.parent_path();
        for (const fs::path& dir : {bin / "assets", bin / ".." / "share" / "florimbo" / "assets"})
            if (holdsPack(dir)) return fs::weakly_canonical(dir, ec).string();
    }
    return FLORIMBO_DEFAULT_ASSETS;
}

}  // namespace app
