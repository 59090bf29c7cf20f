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
    // Damaged files are kept beside it: kFileName + ".bad" is the newest, then ".bad.1", ... up to
    // ".bad.<kDamagedCopies - 1>"; older ones are dropped.
    static constexpr const char* kDamagedSuffix = ".bad";
    static constexpr int kDamagedCopies = 4;
    // Held (flock) by the one instance that saves into the folder.
    static constexpr const char* kLockFileName = "florimbo.lock";
    // The largest file the reader accepts, so also the largest the writer writes.
    static constexpr size_t kMaxFileBytes = 1u << 20;
    static constexpr size_t kMaxKeyBytes = 256;

    static Store& get();
    // Points the store at a folder (created if missing), takes the folder's lock and loads its
    // file. Every case but the first is logged:
    //  - no file: the defaults;
    //  - a file that was read and found damaged (truncated, corrupt, too large, or no regular
    //    file at all): the defaults; the next write first moves it to the newest damaged copy,
    //    so its bytes are never overwritten;
    //  - a file that could not be read (the open or a read failed: EACCES, EMFILE, EIO, ...): is
    //    no damage. Values are kept in memory and the file is read again at each get or set until
    //    it can be; nothing is written over it before. Once read, its values are taken, except for
    //    keys set in the meantime, whose newer values win;
    //  - another instance holds the folder's lock: the file is read, but never written by this
    //    one (values in memory only).
    void open(const std::string& dataDir);
    // The platform's default data folder ($XDG_DATA_HOME/florimbo or ~/.local/share/florimbo).
    static std::string defaultDataDir(std::string_view appName);
    int getInt(std::string_view key, int def = 0) const;
    bool getBool(std::string_view key, bool def = false) const;
    // Updates memory, emits {"ev":"store","key":..,"value":..} and rewrites the file. An empty or
    // over-long key is rejected with a log line, and so is a value that would make the file larger
    // than kMaxFileBytes (memory and file keep what they had). When the folder cannot be written
    // the value stays in memory (logged once per open).
    void setInt(std::string_view key, int v);
    void setBool(std::string_view key, bool v);
    // Forgets the values in memory (tests).
    void clearMemory();
    const std::string& filePath() const;
    // False after a write that did not reach the file (until the next successful one).
    bool lastWriteOk() const { return lastWriteOk_; }
    // True while another instance holds the folder's lock, so this one does not save.
    bool lockedByAnotherInstance() const { return lockedOut_; }

private:
    Store() = default;
    void set(std::string_view key, StoreValue v, std::string traceValue);
    // Reads the file: 0 when it was read (or found missing or damaged), else the errno of the
    // open or read that failed (the file may be read on a later try).
    int load() const;
    // Reads the file again after a failed read (from getters too, hence const).
    void retryLoad() const;
    void takeLock();
    bool keepDamagedCopy();
    bool writeFile(const std::string& data);

    std::string dir_;
    std::string path_;
    // The getters may read the file that could not be read before, so these change under const.
    mutable StoreValues values_;
    mutable bool unread_ = false;           // the file is there but could not be read yet
    mutable bool keepDamagedFile_ = false;  // the file on disk was damaged; move it aside first
    bool writeErrorLogged_ = false;
    bool sizeErrorLogged_ = false;
    bool lastWriteOk_ = true;
    bool lockedOut_ = false;
    int lockFd_ = -1;
};

}  // namespace eng
