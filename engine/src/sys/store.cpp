/*
 * Keeps integers and booleans by key in memory and mirrors them to one checksummed text file.
 * Opening picks the folder, tries to lock it and loads the file; a load that failed is tried again
 * on later reads and writes. Each accepted set() serializes the whole map and replaces the file in
 * one rename. Three flags guard the old file: `lockedOut_` and `unread_` stop writing, and
 * `keepDamagedFile_` has the file moved aside first. The parser and the serializer mirror each
 * other and must change together.
 */
#include "eng/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "eng/file_read.h"
#include "eng/log.h"
#include "eng/trace.h"

namespace eng {
namespace {

constexpr std::string_view kHeader = "florimbo-save 1\n";
constexpr std::string_view kSumTag = "sum ";
constexpr const char* kTag = "store";

// 64-bit FNV-1a. The bytes are taken as unsigned, or those above 127 would hash differently where
// char is signed and a save would fail its check.
uint64_t fnv1a64(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Space and newline are excluded because they separate fields and lines in the file, and '%'
// because it starts an escape.
bool isLiteralKeyByte(unsigned char c) { return c >= '!' && c <= '~' && c != '%'; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The key "a b" becomes "a%20b", and a '%' in a key becomes "%25", so any key fits in one field.
std::string escapeKey(std::string_view key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (isLiteralKeyByte(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::optional<std::string> unescapeKey(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            // Two digits must follow the '%': in "%4", i is 0 and i + 2 equals the size, so it is
            // refused.
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (isLiteralKeyByte(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            // A raw byte that escapeKey() would have escaped means the file was not written by
            // this code.
            return std::nullopt;
        }
    }
    // The limit applies to the decoded key, as in set(); the escaped form may be three times as
    // long.
    if (out.empty() || out.size() > Store::kMaxKeyBytes) return std::nullopt;
    return out;
}

std::optional<int32_t> parseInt(std::string_view s) {
    // Eleven characters is the longest int32_t, "-2147483648".
    if (s.empty() || s.size() > 11) return std::nullopt;
    int32_t v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    // from_chars reports overflow through `ec`, while a number followed by other text, such as
    // "12x", stops before `end`.
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

std::optional<StoreValues> fail(std::string* why, std::string msg) {
    if (why) *why = std::move(msg);
    return std::nullopt;
}

}  // namespace

// All or nothing: the first bad line gives up the whole file with a reason in `why`, so a caller
// never gets part of the values.
std::optional<StoreValues> parseSaveFile(std::span<const unsigned char> bytes, std::string* why) {
    if (bytes.size() > Store::kMaxFileBytes) return fail(why, "file too large");
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // substr() clamps its length, so a file shorter than the header just compares unequal.
    if (text.substr(0, kHeader.size()) != kHeader) return fail(why, "bad header");

    StoreValues values;
    size_t pos = kHeader.size();
    int lineNo = 1;
    while (true) {
        ++lineNo;
        // Every line needs its newline, the last one too, so a file cut off anywhere is noticed.
        const size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) return fail(why, "truncated (no checksum line)");
        const std::string_view line = text.substr(pos, nl - pos);
        // No entry can be mistaken for this line, since an entry has a space as its second
        // character.
        if (line.substr(0, kSumTag.size()) == kSumTag) {
            const std::string_view hex = line.substr(kSumTag.size());
            if (hex.size() != 16) return fail(why, "bad checksum line");
            uint64_t sum = 0;
            for (char c : hex) {
                const int d = hexDigit(c);
                if (d < 0) return fail(why, "bad checksum line");
                sum = sum * 16 + static_cast<uint64_t>(d);
            }
            if (nl + 1 != text.size()) return fail(why, "bytes after the checksum line");
            // The sum covers everything before its own line, header included, which is exactly
            // what serializeSaveFile() had in `out` when it hashed it.
            if (sum != fnv1a64(text.substr(0, pos))) return fail(why, "checksum mismatch");
            return values;
        }
        // "<t> <key> <value>"
        if (line.size() < 5 || line[1] != ' ') return fail(why, "bad line " + std::to_string(lineNo));
        // The search starts after the type and its space. In "i coins 12" the space is found at 7,
        // so the key is the 5 characters from 2 and the value is "12".
        const size_t sp = line.find(' ', 2);
        if (sp == std::string_view::npos) return fail(why, "bad line " + std::to_string(lineNo));
        auto key = unescapeKey(line.substr(2, sp - 2));
        if (!key) return fail(why, "bad key on line " + std::to_string(lineNo));
        const std::string_view val = line.substr(sp + 1);
        StoreValue v;
        if (line[0] == 'i') {
            auto n = parseInt(val);
            if (!n) return fail(why, "bad integer on line " + std::to_string(lineNo));
            v = {StoreValue::Type::Int, *n};
        } else if (line[0] == 'b') {
            if (val != "0" && val != "1") return fail(why, "bad boolean on line " + std::to_string(lineNo));
            v = {StoreValue::Type::Bool, val == "1" ? 1 : 0};
        } else {
            return fail(why, "bad type on line " + std::to_string(lineNo));
        }
        // Keys are compared decoded, so "a" and "%61" count as the same key.
        if (!values.emplace(std::move(*key), v).second) {
            return fail(why, "duplicate key on line " + std::to_string(lineNo));
        }
        pos = nl + 1;
    }
}

std::string serializeSaveFile(const StoreValues& values) {
    std::string out(kHeader);
    for (const auto& [key, v] : values) {
        out += v.type == StoreValue::Type::Bool ? "b " : "i ";
        out += escapeKey(key);
        out += ' ';
        out += v.type == StoreValue::Type::Bool ? (v.value ? "1" : "0") : std::to_string(v.value);
        out += '\n';
    }
    char sum[32];
    // Hashed before the tag is appended, and padded with zeros because the parser wants exactly 16
    // digits.
    std::snprintf(sum, sizeof sum, "%016llx\n", static_cast<unsigned long long>(fnv1a64(out)));
    out += kSumTag;
    out += sum;
    return out;
}

// ---------------------------------------------------------------------------------------------

Store& Store::get() {
    static Store s;
    return s;
}

// Only absolute paths are taken from the environment; a relative or empty value falls through to
// the next choice, and finally to the working directory.
std::string Store::defaultDataDir(std::string_view appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + std::string(appName);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/" + std::string(appName);
    return "./" + std::string(appName);
}

namespace {

// write() may take only part of the data, so the rest is offered again. A signal before any byte
// is written is retried; a result of 0 counts as failure, so the loop cannot spin.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The temporary file, created fresh: never a link followed to some other file, never a FIFO
// that would block the write. Whatever was left at its place (a crash's leftover, a link, a
// FIFO) is unlinked first; a folder there is not, so it still fails the write.
int createFresh(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0644);
    // If something new appears at the path after the unlink, O_EXCL makes this second open fail
    // rather than reuse it.
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), kFlags, 0644);
    return fd;
}

// Number 0 is the newest and has the bare suffix; number 2 ends in ".2".
std::string damagedCopyName(const std::string& path, int i) {
    std::string name = path + Store::kDamagedSuffix;
    if (i > 0) name += "." + std::to_string(i);
    return name;
}

bool existsAt(const std::string& path) {
    std::error_code ec;
    // The link itself is examined, so a dangling link still counts as something in the way.
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

// May be called again for another folder: everything remembered about the previous one is reset
// before the new one is touched.
void Store::open(const std::string& dataDir) {
    if (lockFd_ >= 0) ::close(lockFd_);  // before taking it again: a new open file would conflict
    lockFd_ = -1;
    lockedOut_ = false;
    values_.clear();
    writeErrorLogged_ = false;
    sizeErrorLogged_ = false;
    keepDamagedFile_ = false;
    unread_ = false;
    lastWriteOk_ = true;
    dir_ = dataDir;
    // An empty `path_` marks the memory-only state, which retryLoad() and writeFile() both test.
    path_ = dataDir.empty() ? std::string() : dataDir + "/" + kFileName;
    if (dataDir.empty()) {
        log(LogPriority::Warn, kTag, "no data folder given; values are kept in memory only");
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec)
        logf(LogPriority::Warn, kTag, "cannot create data folder %s: %s", dataDir.c_str(),
             ec.message().c_str());
    else
        takeLock();
    // Runs even without the lock, so an instance that may not save still starts from the saved
    // values.
    if (const int err = load())
        logf(LogPriority::Warn, kTag,
             "cannot read save file %s (%s); keeping values in memory and reading it again later",
             path_.c_str(), std::strerror(err));
}

void Store::takeLock() {
    const std::string lockPath = dir_ + "/" + kLockFileName;
    // O_NOFOLLOW refuses a link, and O_NONBLOCK with the regular-file check below keeps a FIFO or
    // device from holding up the start.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = fd < 0 ? errno : EINVAL;
        if (fd >= 0) ::close(fd);
        logf(LogPriority::Warn, kTag, "cannot lock the data folder with %s (%s); saving without the lock",
             lockPath.c_str(), std::strerror(err));
        return;
    }
    // The lock lasts as long as this descriptor stays open, hence `lockFd_`. The system drops it
    // when the process ends, so a crash leaves no stale lock although the lock file remains.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
        return;
    }
    const int err = errno;
    ::close(fd);
    // Only a lock held elsewhere stops saving. Other errors, such as a file system without
    // flock(), must not cost the player their progress.
    if (err == EWOULDBLOCK) {
        lockedOut_ = true;
        logf(LogPriority::Warn, kTag,
             "another instance of the game uses the data folder %s; this one plays without saving",
             dir_.c_str());
    } else {
        logf(LogPriority::Warn, kTag, "cannot lock the data folder with %s (%s); saving without the lock",
             lockPath.c_str(), std::strerror(err));
    }
}

// Returns 0 when the matter is settled, which includes a missing or corrupt file, and an error
// number only when a later try may succeed. It is const because the getters reach it through
// retryLoad().
int Store::load() const {
    // One byte past the limit, so the parser says it is too large.
    FileBytes f = readRegularFile(path_, kMaxFileBytes + 1);
    if (f.status == FileStatus::Failed) {
        // Not damage: the file may be intact and read on a later try, so nothing may replace it.
        unread_ = true;
        // Never 0 here, since callers take 0 as settled.
        return f.error ? f.error : EIO;
    }
    unread_ = false;
    if (f.status == FileStatus::Missing) {
        logf(LogPriority::Info, kTag, "no save file at %s yet; starting from defaults", path_.c_str());
        return 0;
    }
    std::string why;
    std::optional<StoreValues> parsed;
    if (f.status == FileStatus::Ok)
        parsed = parseSaveFile(std::span<const unsigned char>(f.bytes.data(), f.bytes.size()), &why);
    else
        why = describe(f.status, f.error);
    if (!parsed) {
        logf(LogPriority::Warn, kTag, "save file %s is corrupt (%s); starting from defaults", path_.c_str(),
             why.c_str());
        // `values_` is left alone, so values set while the file was unreadable survive. The flag
        // makes the next writeFile() move the file aside.
        keepDamagedFile_ = true;
        return 0;
    }
    // Values set while the file could not be read are newer than the file's.
    for (auto& [key, v] : values_) parsed->insert_or_assign(key, v);
    values_ = std::move(*parsed);
    return 0;
}

void Store::retryLoad() const {
    // Costs nothing once a load has settled; until then every get and set reads the file again.
    if (!unread_ || path_.empty()) return;
    if (load() == 0) logf(LogPriority::Info, kTag, "read the save file %s on a later try", path_.c_str());
}

int Store::getInt(std::string_view key, int def) const {
    retryLoad();
    auto it = values_.find(key);
    // The stored type is not checked: a boolean read as an integer gives 0 or 1, and getBool()
    // takes any integer but 0 as true.
    return it == values_.end() ? def : it->second.value;
}

bool Store::getBool(std::string_view key, bool def) const {
    retryLoad();
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second.value != 0;
}

void Store::setInt(std::string_view key, int v) { set(key, {StoreValue::Type::Int, v}, std::to_string(v)); }

void Store::setBool(std::string_view key, bool v) {
    set(key, {StoreValue::Type::Bool, v ? 1 : 0}, jsonBool(v));
}

void Store::set(std::string_view key, StoreValue v, std::string traceValue) {
    // The same bounds as in unescapeKey(); a key outside them would make the whole file unreadable
    // on the next load.
    if (key.empty() || key.size() > kMaxKeyBytes) {
        logf(LogPriority::Error, kTag, "rejected a store key of %zu bytes (must be 1 to %zu)", key.size(),
             kMaxKeyBytes);
        return;
    }
    // Must come before the map is changed: it brings in the file's values for the new one to
    // override, and settles `unread_` for the check further down.
    retryLoad();
    std::optional<StoreValue> before;
    // try_emplace() leaves an existing entry untouched, so its old value can be kept in `before`
    // for undoing. An empty `before` means the key is new and undoing erases it.
    auto [it, added] = values_.try_emplace(std::string(key), v);
    if (!added) {
        before = it->second;
        it->second = v;
    }
    std::string data = serializeSaveFile(values_);
    // The reader refuses a file past the limit, so the writer never writes one: the value is
    // refused, and memory and file keep what they had.
    if (data.size() > kMaxFileBytes) {
        if (before)
            it->second = *before;
        else
            values_.erase(it);
        if (!sizeErrorLogged_) {
            logf(LogPriority::Error, kTag,
                 "refused to store \"%.*s\": the save file would pass %zu bytes; the old file is kept",
                 static_cast<int>(std::min<size_t>(key.size(), 64)), key.data(), kMaxFileBytes);
            sizeErrorLogged_ = true;
        }
        lastWriteOk_ = false;
        return;
    }
    // Reached only for a value that was accepted, whether or not it then gets to the disk.
    Trace::get().emit("store", {{"key", jsonString(key)}, {"value", std::move(traceValue)}});
    // Another instance saves into this folder, or the file is there but could not be read yet:
    // values stay in memory (both logged when found).
    if (lockedOut_ || unread_) {
        lastWriteOk_ = false;
        return;
    }
    lastWriteOk_ = writeFile(data);
}

bool Store::keepDamagedCopy() {
    // Oldest dropped, the others moved one number up, whatever they are (a folder in the way
    // moves along too), so the newest copy always has its place free.
    std::error_code ec;
    std::filesystem::remove_all(damagedCopyName(path_, kDamagedCopies - 1), ec);
    // Goes from the oldest to the newest so that each target has just been vacated. With three
    // copies kept, number 2 is deleted, 1 becomes 2, then 0 becomes 1.
    for (int i = kDamagedCopies - 2; i >= 0; --i) {
        const std::string from = damagedCopyName(path_, i);
        if (existsAt(from)) ::rename(from.c_str(), damagedCopyName(path_, i + 1).c_str());
    }
    const std::string newest = damagedCopyName(path_, 0);
    if (existsAt(newest)) std::filesystem::remove_all(newest, ec);  // could not move down
    if (::rename(path_.c_str(), newest.c_str()) == 0) {
        logf(LogPriority::Warn, kTag, "kept the damaged save file as %s", newest.c_str());
        return true;
    }
    return errno == ENOENT;  // gone meanwhile: nothing to keep
}

bool Store::writeFile(const std::string& data) {
    // Logs the first failure only, until a successful write clears the flag, so a full disk does
    // not log on every set().
    auto failed = [this](const char* what, int err) {
        if (!writeErrorLogged_) {
            logf(LogPriority::Error, kTag, "cannot write save file %s (%s: %s); values are kept in memory",
                 path_.empty() ? "(no data folder)" : path_.c_str(), what, std::strerror(err));
            writeErrorLogged_ = true;
        }
        return false;
    };
    if (path_.empty()) return failed("store not opened", EINVAL);

    // Temporary file in the same folder, flushed to disk, then renamed over the old file: a
    // crash at any moment leaves either the old or the new complete file.
    const std::string tmp = path_ + ".tmp";
    const int fd = createFresh(tmp);
    if (fd < 0) return failed("open", errno);
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        // Saved first, because close() and unlink() may overwrite errno.
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return failed("write", err);
    }
    // Some file systems report a failed write only at close, so the old file is not replaced
    // before this succeeds.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failed("close", err);
    }
    // A damaged file may still hold play counts someone can recover: it is moved aside rather
    // than replaced, and nothing is written while that fails.
    if (keepDamagedFile_) {
        // Done only once the new file is complete, so a failed write leaves the damaged file where
        // it was.
        if (!keepDamagedCopy()) {
            const int err = errno;
            ::unlink(tmp.c_str());
            return failed("keep the damaged file", err);
        }
        // Cleared as soon as the move succeeds: if the rename below fails, the next write finds
        // nothing left to move aside.
        keepDamagedFile_ = false;
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failed("rename", err);
    }
    // The rename itself is durable only once the folder is flushed.
    const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened for flushing is tolerated, since the new file is already in
    // place.
    if (dfd >= 0) {
        const bool ok = ::fsync(dfd) == 0;
        const int err = errno;
        ::close(dfd);
        if (!ok) return failed("fsync folder", err);
    }
    writeErrorLogged_ = false;
    return true;
}

// Leaves the file, the lock and the flags as they are; the next accepted set() serializes only
// what the map holds by then.
void Store::clearMemory() { values_.clear(); }

const std::string& Store::filePath() const { return path_; }

}  // namespace eng
