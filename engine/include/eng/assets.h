// Where asset files are found. Names read from asset files never leave the asset folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Assets {
public:
    static void setRoot(std::string dir);
    static const std::string& root();
    // Full path of a relative asset name, or nullopt for names that would escape the folder
    // (absolute paths, "..", empty names). Does not check that the file exists.
    static std::optional<std::string> resolve(std::string_view name);
    // Reads a whole asset file; nullopt (and an asset-error trace event plus one log line) when
    // it is missing, unreadable, escaping or larger than maxBytes.
    static std::optional<std::vector<unsigned char>> read(std::string_view name, size_t maxBytes = 64u << 20);
    static bool exists(std::string_view name);
    // Reports a missing or unreadable file once per name: a log line and an asset-error event.
    static void reportError(std::string_view name, std::string_view why);
    // Forgets which names were reported, so a new run reports them again (the headless driver
    // calls it when it starts).
    static void forgetReported();
    // Called with every name resolved inside the folder (what a screen reads, for tools and tests);
    // null switches it off.
    using ResolveObserver = void (*)(std::string_view name);
    static void setResolveObserver(ResolveObserver fn);
};

}  // namespace eng
