// The persistent key-value store: integers and booleans by key, in one file in the data folder.
// Every write is durable and atomic.
//
// File "florimbo.save", plain text:
//   florimbo-save 1
//   i <key> <decimal int32>
//   b <key> 0|1
//   sum <16 lowercase hex digits: FNV-1a 64 of every byte before this line>
// Keys are written with bytes outside '!'..'~' and '%' as %XX, so any key (spaces, newlines,
// UTF-8) round-trips and can never break a line. Anything else (wrong header, bad line, duplicate
// key, missing or wrong sum, bytes after the sum line) makes the whole file invalid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng {

struct StoreValue {
    enum class Type { Int, Bool };
    Type type = Type::Int;
    int32_t value = 0;  // 0 or 1 for booleans
    bool operator==(const StoreValue&) const = default;
};
using StoreValues = std::map<std::string, StoreValue, std::less<>>;

// The save-file reader and writer, apart from the file system (fuzzed). On failure, why (if
// given) says what was wrong.
std::optional<StoreValues> parseSaveFile(std::span<const unsigned char> bytes, std::string* why = nullptr);
std::string serializeSaveFile(const StoreValues& values);

class Store {
public:
    static constexpr const char* kFileName = "florimbo.save";
    static constexpr const char* kDamagedSuffix = ".bad";
    static constexpr size_t kMaxFileBytes = 1u << 20;
    static constexpr size_t kMaxKeyBytes = 256;

    static Store& get();
    // Points the store at a folder (created if missing) and loads its file. A missing, truncated
    // or corrupt file gives the defaults (one log line) and is repaired by the next write; a file
    // that was there but could not be used is first renamed to kDamagedSuffix, so its bytes are
    // never overwritten.
    void open(const std::string& dataDir);
    // The platform's default data folder ($XDG_DATA_HOME/florimbo or ~/.local/share/florimbo).
    static std::string defaultDataDir(std::string_view appName);
    int getInt(std::string_view key, int def = 0) const;
    bool getBool(std::string_view key, bool def = false) const;
    // Updates memory, emits {"ev":"store","key":..,"value":..} and rewrites the file. An empty or
    // over-long key is rejected with a log line. When the folder cannot be written the value
    // stays in memory (logged once per open).
    void setInt(std::string_view key, int v);
    void setBool(std::string_view key, bool v);
    // Forgets the values in memory (tests).
    void clearMemory();
    const std::string& filePath() const;
    // False after a write that failed to reach the file (until the next successful one).
    bool lastWriteOk() const { return lastWriteOk_; }

private:
    Store() = default;
    void set(std::string_view key, StoreValue v, std::string traceValue);
    bool writeFile();

    std::string dir_;
    std::string path_;
    StoreValues values_;
    bool writeErrorLogged_ = false;
    bool keepDamagedFile_ = false;  // the file on disk could not be used; move it aside first
    bool lastWriteOk_ = true;
};

}  // namespace eng
