// The persistent key-value store: integers and booleans by key, in one file in the data folder.
// Every write is durable and atomic.
#pragma once

#include <string>
#include <string_view>

namespace eng {

class Store {
public:
    static Store& get();
    // Points the store at a folder and loads its file. A missing, truncated or corrupt file gives
    // the defaults (one log line) and is repaired by the next write.
    void open(const std::string& dataDir);
    // The platform's default data folder ($XDG_DATA_HOME/florimbo or ~/.local/share/florimbo).
    static std::string defaultDataDir(std::string_view appName);
    int getInt(std::string_view key, int def = 0) const;
    bool getBool(std::string_view key, bool def = false) const;
    void setInt(std::string_view key, int v);
    void setBool(std::string_view key, bool v);
    // Forgets the values in memory (tests).
    void clearMemory();
    const std::string& filePath() const;
};

}  // namespace eng
