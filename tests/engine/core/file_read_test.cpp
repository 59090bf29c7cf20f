// The one way files are read: never blocking on what sits at the path, regular files only.
#include "eng/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace {

using eng::FileStatus;

int failReadsWithEio(eng::FileCall call, const char*) { return call == eng::FileCall::Read ? EIO : 0; }

TEST(FileRead, OnlyRegularFilesAreReadAndNothingBlocks) {
    TempDir dir;
    dir.write("file", "hello");
    dir.write("empty", "");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);  // no writer: a blocking open waits for ever
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(symlink(dir.file("file").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("fifo").c_str(), dir.file("link to fifo").c_str()), 0);

    struct Case {
        const char* name;
        size_t maxBytes;
        FileStatus status;
        std::string bytes;
    } cases[] = {
        {"file", 5, FileStatus::Ok, "hello"},
        {"empty", 5, FileStatus::Ok, ""},
        {"link", 5, FileStatus::Ok, "hello"},  // links inside the folder are fine to read
        {"file", 4, FileStatus::TooLarge, ""},
        {"missing", 5, FileStatus::Missing, ""},
        {"file/below", 5, FileStatus::Missing, ""},
        {"fifo", 5, FileStatus::NotRegular, ""},
        {"link to fifo", 5, FileStatus::NotRegular, ""},
        {"folder", 5, FileStatus::NotRegular, ""},
        {"/dev/null", 5, FileStatus::NotRegular, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name[0] == '/' ? c.name : dir.file(c.name);
        const eng::FileBytes f = eng::readRegularFile(path, c.maxBytes);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(std::string(f.bytes.begin(), f.bytes.end()), c.bytes);
    }

    // A read that fails is a failure that may pass (not damage, not missing), with its errno.
    eng::setFileFaultHook(failReadsWithEio);
    const eng::FileBytes f = eng::readRegularFile(dir.file("file"), 5);
    eng::setFileFaultHook(nullptr);
    EXPECT_EQ(f.status, FileStatus::Failed);
    EXPECT_EQ(f.error, EIO);
    EXPECT_TRUE(f.bytes.empty());
}

// What is read is kept as it is, fonts and the music for the whole run: no room to spare.
TEST(FileRead, TheBytesTakeTheFilesSizeOnly) {
    TempDir dir;
    for (const size_t size : {size_t(1), size_t(65536), size_t(65537), size_t(700000), size_t(1 << 20) + 1}) {
        SCOPED_TRACE(size);
        dir.write("file", std::string(size, 'x'));
        const eng::FileBytes f = eng::readRegularFile(dir.file("file"), size_t(64) << 20);
        ASSERT_EQ(f.status, FileStatus::Ok);
        EXPECT_EQ(f.bytes.size(), size);
        EXPECT_EQ(f.bytes.capacity(), size);
    }
}

}  // namespace
