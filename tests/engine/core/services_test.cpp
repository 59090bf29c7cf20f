// Log format, the shared random generator, trace lines and asset name checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "core_test_util.h"
#include "eng/assets.h"
#include "eng/random.h"

namespace coretest {
namespace {

// Checks the small services the engine shares across a process: logging, random numbers, the trace
// and asset lookup. They hold global state, so the tests set or clear what they depend on first,
// such as the seed, the trace lines or the asset root, and then compare exact text or ranges. The
// asset tests join several of them, since a failed read must show up both as a log line and as a
// trace event.
TEST(Log, DefaultSinkWritesPriorityLetterTagAndMessage) {
    ::testing::internal::CaptureStderr();
    log(LogPriority::Debug, "_main", "hello");
    logf(LogPriority::Error, "net", "code %d", 7);
    // The long message must come out whole, so the logger may not cut text to a short fixed
    // buffer.
    log(LogPriority::Warn, "w", std::string(600, 'x'));
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "D/_main: hello\nE/net: code 7\nW/w: " + std::string(600, 'x') + "\n");
}

TEST(Log, SinkCapturesAndNullRestores) {
    LogCapture cap;
    logf(LogPriority::Info, "t", "%s-%d", "a", 1);
    ASSERT_EQ(cap.lines.size(), 1u);
    EXPECT_EQ(cap.lines[0], "t: a-1");
}

TEST(Random, SeedRepeatsTheSequenceAndRangesHold) {
    Random& r = Random::shared();
    r.seed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(r.intIn(1, 6));
    r.seed(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.intIn(1, 6), first[size_t(i)]);

    std::set<int> seen;
    // With six possible values, 2000 draws make it practically certain that each one turns up,
    // which the size check on the set relies on.
    for (int i = 0; i < 2000; ++i) {
        const int v = r.intIn(3, -2);  // swapped bounds
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        seen.insert(v);
        const double x = r.realIn(0.25, 0.5);
        ASSERT_GE(x, 0.25);
        ASSERT_LT(x, 0.5);
    }
    EXPECT_EQ(seen.size(), 6u);  // both ends of the closed range come up
    EXPECT_EQ(r.intIn(5, 5), 5);
    // This range holds 2^32 values, a count that fits neither int nor a 32-bit unsigned. Every int
    // is a valid result, so the call only has to complete.
    const int wide = r.intIn(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    (void)wide;
    EXPECT_DOUBLE_EQ(r.realIn(1.0, 1.0), 1.0);
}

TEST(Trace, LinesCarryTimeThenEventThenFields) {
    HeadlessDriver drv;
    Trace::get().clear();
    // Thirty frames of a sixtieth of a second put the clock at the 0.5 expected in the line. They
    // must add no trace lines of their own.
    drv.frames(30);
    Trace::get().emit("sound", {{"op", jsonString("play")},
                                {"file", jsonString("a\"b.mp3")},
                                {"loop", jsonBool(false)},
                                {"volume", jsonNumber(1.0)}});
    ASSERT_EQ(Trace::get().lines().size(), 1u);
    EXPECT_EQ(
        Trace::get().lines()[0],
        "{\"t\":0.5,\"ev\":\"sound\",\"op\":\"play\",\"file\":\"a\\\"b.mp3\",\"loop\":false,\"volume\":1}");
    EXPECT_EQ(jsonString(std::string("\x01\n", 2)), "\"\\u0001\\n\"");
    EXPECT_EQ(jsonNumber(std::nan("")), "null");
}

TEST(Trace, WritesToFileWhenOpen) {
    HeadlessDriver drv;
    const std::string path = ::testing::TempDir() + "core_trace.jsonl";
    ASSERT_TRUE(Trace::get().open(path));
    EXPECT_TRUE(Trace::get().enabled());
    Trace::get().emit("end");
    // Closing comes before reading, so that the line is no longer waiting in a buffer.
    Trace::get().close();
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "{\"t\":0,\"ev\":\"end\"}");
    std::filesystem::remove(path);
    EXPECT_FALSE(Trace::get().open("/nonexistent-dir/x/trace.jsonl"));
}

struct NameCase {
    const char* name;
    // A std::string rather than a C string, because the Nul case carries a zero byte in the middle
    // that would otherwise end the name.
    std::string asset;
    bool ok;
};

class AssetNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(AssetNameTest, StaysInsideTheAssetFolder) {
    const auto r = Assets::resolve(GetParam().asset);
    EXPECT_EQ(r.has_value(), GetParam().ok);
    if (r) {
        // Finding the root at position 0 means the resolved path starts with it.
        EXPECT_EQ(r->rfind(Assets::root(), 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssetNameTest,
    ::testing::Values(NameCase{"Plain", "Bg.png", true}, NameCase{"Subfolder", "fonts/a.ttf", true},
                      NameCase{"DotsInName", "a..b.png", true}, NameCase{"Empty", "", false},
                      NameCase{"Absolute", "/etc/passwd", false}, NameCase{"Parent", "../x.png", false},
                      NameCase{"ParentInside", "a/../../x", false}, NameCase{"ParentLast", "a/..", false},
                      NameCase{"Backslash", "a\\b.png", false},
                      NameCase{"Nul", std::string("a\0b", 3), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Assets, ReadReportsMissingFilesOncePerName) {
    HeadlessDriver drv;
    const std::string dir = ::testing::TempDir() + "core_assets";
    std::filesystem::create_directories(dir);
    { std::ofstream(dir + "/hello.txt") << "hi"; }
    const std::string oldRoot = Assets::root();
    Assets::setRoot(dir);
    Trace::get().clear();
    LogCapture logs;

    auto data = Assets::read("hello.txt");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), "hi");
    EXPECT_TRUE(Assets::exists("hello.txt"));
    // The file holds two bytes and the limit is one, so the read fails even though the same name
    // was read successfully before.
    EXPECT_FALSE(Assets::read("hello.txt", 1).has_value());  // larger than allowed
    EXPECT_FALSE(Assets::read("missing.png").has_value());
    EXPECT_FALSE(Assets::read("missing.png").has_value());
    EXPECT_FALSE(Assets::read("../escape.png").has_value());
    // Four reads failed but only three lines appear: the second try at missing.png is not reported
    // again.
    EXPECT_EQ(logs.lines.size(), 3u);
    std::vector<std::string> events;
    // Cuts off the leading time field, so the comparison depends only on the event and its file.
    for (const auto& l : Trace::get().lines()) events.push_back(l.substr(l.find("\"ev\"")));
    EXPECT_EQ(events, (std::vector<std::string>{"\"ev\":\"asset-error\",\"file\":\"hello.txt\"}",
                                                "\"ev\":\"asset-error\",\"file\":\"missing.png\"}",
                                                "\"ev\":\"asset-error\",\"file\":\"../escape.png\"}"}));
    // The root is shared by the whole process, so later tests would look in the deleted folder
    // without this.
    Assets::setRoot(oldRoot);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace coretest
