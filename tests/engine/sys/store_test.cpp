#include "eng/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eng/file_read.h"
#include "eng/log.h"
#include "eng/trace.h"

namespace fs = std::filesystem;
using eng::Store;
using eng::StoreValue;
using eng::StoreValues;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

std::optional<StoreValues> parse(const std::string& s, std::string* why = nullptr) {
    return eng::parseSaveFile(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(s.data()), s.size()), why);
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/florimbo-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        dir_ = root_ + "/data";
        eng::setLogSink([this](eng::LogPriority, std::string_view tag, std::string_view msg) {
            if (tag == "store") logs_.emplace_back(msg);
        });
        eng::Trace::get().clear();
    }
    void TearDown() override {
        eng::setFileFaultHook(nullptr);
        Store::get().open("");  // detach from the temp folder (and let go of its lock)
        Store::get().clearMemory();
        eng::setLogSink(nullptr);
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    // Re-reads the folder as a fresh launch would.
    Store& reopen() {
        Store::get().clearMemory();
        Store::get().open(dir_);
        return Store::get();
    }
    std::string path() const { return dir_ + "/florimbo.save"; }

    std::string root_, dir_;
    std::vector<std::string> logs_;
};

TEST_F(StoreTest, DefaultsThenValuesSurviveReopen) {
    Store& s = reopen();
    EXPECT_TRUE(fs::is_directory(dir_));  // created
    EXPECT_EQ(s.getInt("LevelPlay3", 0), 0);
    EXPECT_EQ(s.getInt("LevelPlay3", 42), 42);
    EXPECT_FALSE(s.getBool("FirstTimeRateUs", false));
    EXPECT_TRUE(s.getBool("FirstTimeRateUs", true));

    s.setInt("LevelPlay3", 2);
    s.setInt("LevelPlay3", s.getInt("LevelPlay3") + 1);
    s.setInt("Min", INT_MIN);
    s.setInt("Max", INT_MAX);
    s.setBool("FirstTimeRateUs", true);
    s.setBool("Off", false);

    Store& r = reopen();
    EXPECT_EQ(r.getInt("LevelPlay3"), 3);
    EXPECT_EQ(r.getInt("Min"), INT_MIN);
    EXPECT_EQ(r.getInt("Max"), INT_MAX);
    EXPECT_TRUE(r.getBool("FirstTimeRateUs"));
    EXPECT_FALSE(r.getBool("Off", true));  // a stored false is not the default
    EXPECT_EQ(r.getInt("Missing", -5), -5);
    EXPECT_TRUE(r.lastWriteOk());
    EXPECT_FALSE(fs::exists(path() + ".tmp"));
}

TEST_F(StoreTest, OddKeysRoundTripWithoutBreakingTheFile) {
    const std::vector<std::string> keys = {"with space",
                                           "new\nline",
                                           "cr\rtab\t",
                                           "100%",
                                           "%41",
                                           "sum 0000000000000000",
                                           "\xC3\xA9t\xC3\xA9",
                                           std::string("nul\0x", 5),
                                           "florimbo-save 1"};
    Store& s = reopen();
    for (size_t i = 0; i < keys.size(); ++i) s.setInt(keys[i], static_cast<int>(i) + 10);
    s.setInt("plain", 1);
    const std::string file = readFile(path());
    // Header, one line per key, the sum line: no key may add or split a line.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<long>(keys.size()) + 3);
    Store& r = reopen();
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(r.getInt(keys[i], -1), static_cast<int>(i) + 10) << i;
    EXPECT_EQ(r.getInt("plain"), 1);
    EXPECT_EQ(r.getInt("A", -1), -1);  // "%41" stays its own key
}

TEST_F(StoreTest, RejectsEmptyAndOverlongKeys) {
    Store& s = reopen();
    logs_.clear();
    s.setInt("", 1);
    s.setBool(std::string(Store::kMaxKeyBytes + 1, 'k'), true);
    EXPECT_EQ(logs_.size(), 2u);
    EXPECT_TRUE(eng::Trace::get().lines().empty());
    EXPECT_FALSE(fs::exists(path()));
    s.setInt(std::string(Store::kMaxKeyBytes, 'k'), 3);  // the limit itself is fine
    EXPECT_EQ(reopen().getInt(std::string(Store::kMaxKeyBytes, 'k')), 3);
}

TEST_F(StoreTest, WritesEmitTraceEvents) {
    Store& s = reopen();
    eng::Trace::get().clear();
    s.setInt("LevelPlay7", 4);
    s.setBool("FirstTimeRateUs", true);
    s.setInt("quo\"te", -1);
    const auto& lines = eng::Trace::get().lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(R"("ev":"store")"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(R"("key":"LevelPlay7","value":4)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(R"("key":"FirstTimeRateUs","value":true)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(R"("key":"quo\"te","value":-1)"), std::string::npos) << lines[2];
}

// Every damaged file gives the defaults with one log line, and the next write replaces it by a
// valid file holding just the new value set; the damaged bytes are kept beside it, never lost.
TEST_F(StoreTest, DamagedFileGivesDefaultsAndIsRepairedByNextWrite) {
    reopen();
    Store::get().setInt("LevelPlay1", 9);
    Store::get().setBool("FirstTimeRateUs", true);
    const std::string good = readFile(path());

    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"garbage",
         "\x7f"
         "ELF\x01\x02 not a save file at all\n"},
        {"only header", "florimbo-save 1\n"},
        {"future version", std::string("florimbo-save 2") + good.substr(15)},
        {"bytes after sum", good + "i x 1\n"},
        {"flipped digit",
         [&] {
             std::string g = good;
             g[g.find("9")] = '8';
             return g;
         }()},
        {"duplicate key",
         [&] {
             std::string body = "florimbo-save 1\ni k 1\ni k 2\n";
             // A correct sum must not save a file with a duplicate key.
             StoreValues one{{"k", {StoreValue::Type::Int, 1}}};
             std::string ref = eng::serializeSaveFile(one);
             return body + ref.substr(ref.find("sum "));
         }()},
    };
    // Every cut of the good file, as a crash during a non-atomic write would leave.
    for (size_t n = 1; n < good.size(); n += 3)
        cases.emplace_back("cut at " + std::to_string(n), good.substr(0, n));
    cases.emplace_back("cut before last newline", good.substr(0, good.size() - 1));

    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        writeFile(path(), bytes);
        logs_.clear();
        Store& s = reopen();
        EXPECT_EQ(logs_.size(), 1u);
        EXPECT_EQ(s.getInt("LevelPlay1", -1), -1);
        EXPECT_FALSE(s.getBool("FirstTimeRateUs"));
        s.setInt("LevelPlay2", 1);
        auto repaired = parse(readFile(path()));
        ASSERT_TRUE(repaired);
        EXPECT_EQ(*repaired, (StoreValues{{"LevelPlay2", {StoreValue::Type::Int, 1}}}));
        EXPECT_EQ(readFile(path() + Store::kDamagedSuffix), bytes);
        // Only the first write after opening moves the file aside.
        s.setInt("LevelPlay2", 2);
        EXPECT_EQ(readFile(path() + Store::kDamagedSuffix), bytes);
    }
}

// Something at the file's place that is no save file is not replaced by a file of defaults: it is
// moved aside whole, and saving goes on.
TEST_F(StoreTest, UnreadableFileIsKeptAsideAndSavingGoesOn) {
    reopen();
    Store::get().setInt("LevelPlay1", 9);
    const std::string good = readFile(path());
    // A folder in the file's place: no save file, so it counts as damaged.
    fs::remove(path());
    fs::create_directory(path());
    writeFile(path() + "/inside", good);
    logs_.clear();
    Store& s = reopen();
    EXPECT_EQ(logs_.size(), 1u);
    EXPECT_EQ(s.getInt("LevelPlay1", -1), -1);
    s.setInt("LevelPlay2", 1);
    EXPECT_TRUE(s.lastWriteOk());
    EXPECT_EQ(readFile(path() + Store::kDamagedSuffix + "/inside"), good);
    EXPECT_EQ(reopen().getInt("LevelPlay2"), 1);
}

// With no file at all there is nothing to keep aside.
TEST_F(StoreTest, MissingFileLeavesNoDamagedCopy) {
    reopen().setInt("LevelPlay1", 1);
    EXPECT_FALSE(fs::exists(path() + Store::kDamagedSuffix));
}

TEST_F(StoreTest, UnwritableFolderKeepsValuesInMemoryAndLogsOnce) {
    Store& s = reopen();
    s.setInt("kept", 1);
    // A folder in the temporary file's place makes every write fail, even for root (who ignores
    // permission bits); without root the folder is also made read-only.
    fs::create_directory(path() + ".tmp");
    if (geteuid() != 0) fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    logs_.clear();
    s.setInt("LevelPlay1", 1);
    s.setInt("LevelPlay1", 2);
    s.setBool("flag", true);
    EXPECT_EQ(logs_.size(), 1u);
    EXPECT_FALSE(s.lastWriteOk());
    EXPECT_EQ(s.getInt("LevelPlay1"), 2);
    EXPECT_TRUE(s.getBool("flag"));
    EXPECT_EQ(eng::Trace::get().lines().size(), 4u);  // writes are traced even when not saved
    auto onDisk = parse(readFile(path()));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->size(), 1u);  // the old file is intact

    // Once writable again the next write saves everything that was kept.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove(path() + ".tmp");
    s.setInt("LevelPlay1", 3);
    EXPECT_TRUE(s.lastWriteOk());
    Store& r = reopen();
    EXPECT_EQ(r.getInt("kept"), 1);
    EXPECT_EQ(r.getInt("LevelPlay1"), 3);
    EXPECT_TRUE(r.getBool("flag"));
}

TEST_F(StoreTest, DataFolderThatCannotBeCreatedStillServesMemory) {
    writeFile(root_ + "/file", "x");
    logs_.clear();
    Store::get().clearMemory();
    Store::get().open(root_ + "/file/sub");
    Store::get().setInt("a", 5);
    EXPECT_EQ(Store::get().getInt("a"), 5);
    EXPECT_FALSE(Store::get().lastWriteOk());
    EXPECT_GE(logs_.size(), 1u);
    EXPECT_LE(logs_.size(), 3u);  // folder, read and write at most once each
}

// Faults injected into the reads of the save file (the seam in the file reader): which call
// fails, with which errno; off when err is 0.
struct SaveFileFault {
    eng::FileCall call = eng::FileCall::Open;
    int err = 0;
};
SaveFileFault gFault;
int injectSaveFileFault(eng::FileCall call, const char* path) {
    const std::string_view p(path);
    const bool saveFile = p.size() >= 14 && p.substr(p.size() - 14) == "/florimbo.save";
    return saveFile && call == gFault.call ? gFault.err : 0;
}

// A save file that could not be read is no damage: the values set meanwhile stay in memory, the
// file is neither replaced nor moved aside, and once it reads again its counts are all there.
TEST_F(StoreTest, ReadErrorKeepsTheFileAndReadsItAgainLater) {
    const std::vector<std::pair<std::string, SaveFileFault>> cases = {
        {"open EMFILE", {eng::FileCall::Open, EMFILE}},
        {"open EACCES", {eng::FileCall::Open, EACCES}},
        {"open EIO", {eng::FileCall::Open, EIO}},
        {"read EIO", {eng::FileCall::Read, EIO}},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_);
        reopen();
        Store::get().setInt("LevelPlay1", 9);
        Store::get().setInt("LevelPlay2", 4);
        Store::get().setBool("FirstTimeRateUs", true);
        const std::string good = readFile(path());

        gFault = fault;
        eng::setFileFaultHook(injectSaveFileFault);
        logs_.clear();
        Store& s = reopen();
        EXPECT_EQ(s.getInt("LevelPlay1", -1), -1);  // not known yet
        s.setInt("LevelPlay3", 1);
        s.setInt("LevelPlay3", 2);
        EXPECT_FALSE(s.lastWriteOk());
        EXPECT_EQ(s.getInt("LevelPlay3"), 2);
        EXPECT_EQ(readFile(path()), good);
        EXPECT_FALSE(fs::exists(path() + Store::kDamagedSuffix));
        EXPECT_EQ(logs_.size(), 1u) << "one line for the failed read, none per retry";

        // The fault passes: the next read gets the file, and the value set meanwhile joins it.
        gFault.err = 0;
        s.setInt("LevelPlay2", s.getInt("LevelPlay2") + 1);
        EXPECT_TRUE(s.lastWriteOk());
        EXPECT_FALSE(fs::exists(path() + Store::kDamagedSuffix));
        Store& r = reopen();
        EXPECT_EQ(r.getInt("LevelPlay1"), 9);
        EXPECT_EQ(r.getInt("LevelPlay2"), 5);
        EXPECT_EQ(r.getInt("LevelPlay3"), 2);
        EXPECT_TRUE(r.getBool("FirstTimeRateUs"));
    }
}

// Each damaged file is kept, the newest as .bad and the older ones numbered, at most
// kDamagedCopies; whatever is in the way (here a folder at .bad) never stops the saving.
TEST_F(StoreTest, DamagedCopiesAreNumberedAndNeverBlockSaving) {
    const std::string bad = path() + Store::kDamagedSuffix;
    auto copy = [&](int i) { return i == 0 ? bad : bad + "." + std::to_string(i); };
    fs::create_directories(bad);
    writeFile(bad + "/inside", "kept");
    constexpr int kRounds = Store::kDamagedCopies + 2;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        writeFile(path(), "damaged " + std::to_string(round) + "\n");
        Store& s = reopen();
        s.setInt("round", round);
        ASSERT_TRUE(s.lastWriteOk());
        EXPECT_EQ(reopen().getInt("round", -1), round);
        // Newest first: .bad holds this round's file, .bad.i the one i rounds before.
        for (int i = 0; i < Store::kDamagedCopies; ++i) {
            if (i <= round) {
                EXPECT_EQ(readFile(copy(i)), "damaged " + std::to_string(round - i) + "\n") << copy(i);
            } else if (i == round + 1) {
                EXPECT_EQ(readFile(copy(i) + "/inside"), "kept");  // the folder moved down too
            }
        }
    }
    EXPECT_FALSE(fs::exists(copy(Store::kDamagedCopies)));
    EXPECT_FALSE(fs::exists(copy(Store::kDamagedCopies + 1)));
}

// The temporary file is made fresh: a link in its place is not followed (the file it points to
// stays as it was) and a FIFO does not stall the write. A FIFO in place of the save file itself
// does not stall the start: it is no save file, so it is kept aside like a damaged one.
TEST_F(StoreTest, NothingAtTheFilesPlacesIsFollowedOrBlocksOnOpen) {
    const std::string tmp = path() + ".tmp";
    const std::string victim = root_ + "/victim";
    writeFile(victim, "precious");
    Store& s = reopen();
    ASSERT_EQ(symlink(victim.c_str(), tmp.c_str()), 0);
    s.setInt("a", 1);
    EXPECT_TRUE(s.lastWriteOk());
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_EQ(reopen().getInt("a"), 1);

    ASSERT_EQ(mkfifo(tmp.c_str(), 0644), 0);
    s.setInt("a", 2);
    EXPECT_TRUE(s.lastWriteOk());
    EXPECT_EQ(reopen().getInt("a"), 2);
    EXPECT_FALSE(fs::exists(tmp));

    fs::remove(path());
    ASSERT_EQ(mkfifo(path().c_str(), 0644), 0);
    logs_.clear();
    Store& r = reopen();
    EXPECT_EQ(logs_.size(), 1u);
    EXPECT_EQ(r.getInt("a", -1), -1);
    r.setInt("b", 3);
    EXPECT_TRUE(r.lastWriteOk());
    EXPECT_EQ(reopen().getInt("b"), 3);
    EXPECT_TRUE(fs::is_fifo(path() + Store::kDamagedSuffix));
}

// Reader and writer share one limit: a file of exactly kMaxFileBytes is read, and a write that
// would pass it is refused with a log line, keeping the old file and the old value in memory.
TEST_F(StoreTest, WriterNeverWritesAFileTheReaderRefuses) {
    StoreValues full;
    // Header and sum line around lines "i <key> 0\n" of key length + 5 bytes.
    size_t room = Store::kMaxFileBytes - eng::serializeSaveFile({}).size();
    for (int n = 0; room > 0; ++n) {
        const size_t keyLen = room >= 261 ? 250 : room - 5;
        std::string key = std::to_string(n);
        key.resize(keyLen, 'k');
        full.emplace(key, StoreValue{StoreValue::Type::Int, 0});
        room -= keyLen + 5;
    }
    const std::string atLimit = eng::serializeSaveFile(full);
    ASSERT_EQ(atLimit.size(), Store::kMaxFileBytes);
    const std::string someKey = full.begin()->first;
    fs::create_directories(dir_);
    writeFile(path(), atLimit);

    Store& s = reopen();
    EXPECT_EQ(s.getInt(someKey, -1), 0);  // the limit itself is read
    s.setInt(someKey, 7);                 // same size: saved
    EXPECT_TRUE(s.lastWriteOk());
    const std::string saved = readFile(path());
    logs_.clear();
    s.setInt(someKey, 77);  // one byte more
    s.setBool("FirstTimeRateUs", true);
    EXPECT_FALSE(s.lastWriteOk());
    EXPECT_EQ(logs_.size(), 1u);
    EXPECT_EQ(readFile(path()), saved);
    EXPECT_EQ(s.getInt(someKey), 7);
    EXPECT_FALSE(s.getBool("FirstTimeRateUs"));
    EXPECT_EQ(reopen().getInt(someKey), 7);
}

// A second instance on the same folder reads the saved values but never writes, so the
// instance that holds the folder loses nothing. The other instance is a child process: flock
// locks belong to the open file, so the child holds its own.
TEST_F(StoreTest, SecondInstanceOnTheFolderPlaysWithoutSaving) {
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        close(go[1]);  // so a parent that is gone lets the child end
        eng::setLogSink([](eng::LogPriority, std::string_view, std::string_view) {});
        Store& c = Store::get();
        c.open(dir_);
        c.setInt("LevelPlay1", 5);
        char byte = c.lockedByAnotherInstance() ? 'n' : 'y';
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        if (read(go[0], &byte, 1) != 1) _exit(3);
        c.setInt("LevelPlay1", c.getInt("LevelPlay1") + 1);
        _exit(c.lastWriteOk() ? 0 : 4);
    }
    close(ready[1]);
    close(go[0]);
    char byte = 0;
    // No ASSERT until the child is told to go on: it would wait for ever.
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');  // the first instance holds the folder

    logs_.clear();
    Store& s = reopen();
    EXPECT_TRUE(s.lockedByAnotherInstance());
    EXPECT_EQ(logs_.size(), 1u);
    if (!logs_.empty()) {
        EXPECT_NE(logs_[0].find("another instance"), std::string::npos) << logs_[0];
    }
    EXPECT_EQ(s.getInt("LevelPlay1"), 5);
    s.setInt("LevelPlay1", 50);
    s.setInt("LevelPlay2", 1);
    EXPECT_FALSE(s.lastWriteOk());
    EXPECT_EQ(s.getInt("LevelPlay1"), 50);  // plays on from memory
    EXPECT_EQ(logs_.size(), 1u);
    EXPECT_EQ(parse(readFile(path())), (StoreValues{{"LevelPlay1", {StoreValue::Type::Int, 5}}}));
    EXPECT_FALSE(fs::exists(path() + ".tmp"));

    EXPECT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(ready[0]);
    auto onDisk = parse(readFile(path()));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, (StoreValues{{"LevelPlay1", {StoreValue::Type::Int, 6}}}));

    // With the first instance gone, the next launch saves again.
    Store& r = reopen();
    EXPECT_FALSE(r.lockedByAnotherInstance());
    r.setInt("LevelPlay2", 1);
    EXPECT_TRUE(r.lastWriteOk());
    EXPECT_EQ(reopen().getInt("LevelPlay1"), 6);
}

TEST(StoreDefaultDir, FollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/x/data", 1);
    setenv("HOME", "/home/kid", 1);
    EXPECT_EQ(Store::defaultDataDir("florimbo"), "/x/data/florimbo");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(Store::defaultDataDir("florimbo"), "/home/kid/.local/share/florimbo");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Store::defaultDataDir("florimbo"), "/home/kid/.local/share/florimbo");
    oldXdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    oldHome ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
}

// Appends the sum the writer would compute (FNV-1a 64), so only the body can be at fault.
std::string withSum(const std::string& body) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : body) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char sum[40];
    std::snprintf(sum, sizeof sum, "sum %016llx\n", static_cast<unsigned long long>(h));
    return body + sum;
}

TEST(SaveFileFormat, ParserRejectsMalformedLinesEvenWithAGoodSum) {
    const std::vector<std::string> badLines = {"i k\n",
                                               "i  5\n",
                                               "x k 5\n",
                                               "i k 5 6\n",
                                               "i k +5\n",
                                               "i k 2147483648\n",
                                               "i k -2147483649\n",
                                               "b k 2\n",
                                               "b k true\n",
                                               "i k%zz 1\n",
                                               "i k% 1\n",
                                               "i k\x01 1\n",
                                               "ik 1\n",
                                               "i k 0x10\n",
                                               "i k \n",
                                               "i " + std::string(Store::kMaxKeyBytes + 1, 'k') + " 1\n",
                                               "i k 1\r\n"};
    for (const auto& line : badLines) {
        SCOPED_TRACE(line);
        std::string why;
        EXPECT_FALSE(parse(withSum("florimbo-save 1\n" + line), &why));
        EXPECT_FALSE(why.empty());
    }
    // The same construction with good lines is accepted, so the cases above fail for their line.
    auto ok = parse(withSum("florimbo-save 1\ni k%20x -7\nb f 1\ni %00 0\n"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (StoreValues{{"k x", {StoreValue::Type::Int, -7}},
                                {"f", {StoreValue::Type::Bool, 1}},
                                {std::string(1, '\0'), {StoreValue::Type::Int, 0}}}));
    EXPECT_EQ(parse(eng::serializeSaveFile(*ok)), ok);
}

// A child process rewrites the store in a loop and is killed at random moments; the file must
// always read back as one complete value set the child wrote. The child writes n into keys
// k0..k9 one after another (one file write each), so a valid set is k0..kj = n and
// k(j+1)..k9 = n - 1; a torn or half-renamed write would show up as a parse failure.
TEST_F(StoreTest, SurvivesSigkillDuringWrites) {
    constexpr int kKeys = 10;
    reopen();
    for (int k = 0; k < kKeys; ++k) Store::get().setInt("k" + std::to_string(k), 0);
    Store::get().open("");  // the children are the instances that save

    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int lastN = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            eng::setLogSink([](eng::LogPriority, std::string_view, std::string_view) {});
            Store& s = Store::get();
            s.open(dir_);
            // Resume from the last complete value, so the staircase stays one step high.
            for (int n = s.getInt("k9") + 1;; ++n) {
                for (int k = 0; k < kKeys; ++k) s.setInt("k" + std::to_string(k), n);
                eng::Trace::get().clear();  // keep the child's memory flat
            }
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));

        std::string why;
        auto v = parse(readFile(path()), &why);
        ASSERT_TRUE(v) << "round " << round << ": " << why;
        ASSERT_EQ(v->size(), static_cast<size_t>(kKeys));
        const int n = v->at("k0").value;
        ASSERT_GE(n, lastN) << "round " << round << " went back in time";
        bool stepped = false;
        for (int k = 0; k < kKeys; ++k) {
            const int vk = v->at("k" + std::to_string(k)).value;
            if (vk == n - 1) stepped = true;
            ASSERT_TRUE(stepped ? vk == n - 1 : vk == n)
                << "round " << round << " key " << k << ": mixed set";
        }
        lastN = n;
    }
    EXPECT_GT(lastN, 0);  // the children did get to write
}

}  // namespace
