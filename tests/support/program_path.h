// The florimbo program of this build, as the test programs in build/<preset>/tests/ find it.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// Its path, or empty when it is not built (the test then skips).
inline std::string programPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path p = self.parent_path().parent_path() / "florimbo";
    return std::filesystem::exists(p) ? p.string() : std::string();
}
