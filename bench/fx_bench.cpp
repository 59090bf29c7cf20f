// One frame's update of 20 animated skeletons (30 bones, 40 slots each) and 10 emitters of 300
// particles, against the same frame with the emitters idle. Nothing is drawn.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "eng/assets.h"
#include "eng/director.h"
#include "eng/headless.h"
#include "eng/particles.h"
#include "eng/random.h"
#include "eng/scene.h"
#include "eng/skeleton.h"

namespace {

// Measures what one director step costs with skeletons and particles in the scene. The program
// makes its own inputs: the builders return skeleton, atlas, particle and image data, Files writes
// them to a temporary directory and makes that the asset root, and fxFrame loads them into a
// scene. After a warm-up, only the steps in the benchmark loop are timed. Both variants keep the
// skeletons running, so the difference between their results is the cost of the live particles.
constexpr int kSkeletons = 20, kBones = 30, kSlots = 40, kEmitters = 10, kParticles = 300;

// A bone tree of kBones (each hangs off bone i / 2), a slot per bone and then some, and one
// looping animation that turns every bone on a bezier curve and moves and tints a few.
std::string skeletonJson() {
    std::string j = "{\"bones\":[{\"name\":\"b0\"}";
    // Each parent comes before its children in the list. Halving the index gives a branching tree:
    // b29 hangs on b14, then b7, b3, b1 and b0.
    for (int i = 1; i < kBones; ++i)
        j += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i / 2) +
             "\",\"x\":20,\"rotation\":" + std::to_string(i * 7) + ",\"length\":20}";
    j += "],\"slots\":[";
    // There are more slots than bones, so the index wraps: s30 to s39 sit on b0 to b9 as second
    // slots.
    for (int s = 0; s < kSlots; ++s)
        j += std::string(s ? "," : "") + "{\"name\":\"s" + std::to_string(s) + "\",\"bone\":\"b" +
             std::to_string(s % kBones) + "\",\"attachment\":\"r\"}";
    j += "],\"skins\":[{\"name\":\"default\",\"attachments\":{";
    for (int s = 0; s < kSlots; ++s)
        j +=
            std::string(s ? "," : "") + "\"s" + std::to_string(s) + "\":{\"r\":{\"width\":16,\"height\":16}}";
    j += "}}],\"animations\":{\"idle\":{\"bones\":{";
    // The rotation keys mix a curve given as an array, one given as separate numbers, and one
    // without a curve. The last angle equals the first, so the loop has no jump.
    for (int i = 0; i < kBones; ++i) {
        j += std::string(i ? "," : "") + "\"b" + std::to_string(i) + "\":{\"rotate\":[" +
             "{\"time\":0,\"angle\":0,\"curve\":[0.25,0,0.75,1]},{\"time\":0.5,\"angle\":20,\"curve\":0.3,"
             "\"c3\":0.7}," +
             "{\"time\":1.1,\"angle\":-15},{\"time\":1.6,\"angle\":0}]";
        // Applies to b0, b3 and so on up to b27, ten bones in all.
        if (i % 3 == 0)
            j +=
                ",\"translate\":[{\"time\":0,\"x\":0,\"y\":0},{\"time\":0.8,\"x\":5,\"y\":3},{\"time\":1.6}]";
        j += "}";
    }
    j += "},\"slots\":{";
    // Tints every fourth slot, ten in all. The comma test works because the first index is 0.
    for (int s = 0; s < kSlots; s += 4)
        j += std::string(s ? "," : "") + "\"s" + std::to_string(s) +
             "\":{\"color\":[{\"time\":0,\"color\":\"ffffffff\"},{\"time\":0.8,\"color\":\"ff8080c0\"},"
             "{\"time\":1.6,\"color\":\"ffffffff\"}]}";
    j += "}}}}";
    return j;
}

// The region name r must match the attachment name in the skeleton, and the page name the PNG that
// Files writes.
const char* kAtlas =
    "bench.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "r\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n";

std::string plist() {
    // A particle lives 1.5 s give or take 0.2, so at most 1.7 s. The waits in fxFrame rely on
    // this; a longer life here needs longer waits there.
    return "<plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><integer>" +
           std::to_string(kParticles) +
           "</integer>"
           "<key>particleLifespan</key><real>1.5</real><key>particleLifespanVariance</key><real>0.2</real>"
           "<key>duration</key><real>-1</real><key>emitterType</key><integer>0</integer>"
           "<key>angle</key><real>90</real><key>angleVariance</key><real>40</real>"
           "<key>speed</key><real>150</real><key>speedVariance</key><real>30</real>"
           "<key>gravityy</key><real>-200</real><key>radialAcceleration</key><real>10</real>"
           "<key>tangentialAcceleration</key><real>5</real><key>startParticleSize</key><real>20</real>"
           "<key>finishParticleSize</key><real>5</real><key>rotationEnd</key><real>360</real>"
           "<key>finishColorAlpha</key><real>0</real></dict></plist>";
}

// The atlas page: a white 64 x 64 PNG made with zlib alone.
std::string pagePng() {
    std::string raw;
    // PNG wants a filter byte before each row; 0 means unfiltered. A row is therefore 257 bytes:
    // the filter byte and 64 pixels of four bytes.
    for (int y = 0; y < 64; ++y) raw += '\0' + std::string(64 * 4, '\xff');
    uLongf zlen = compressBound(uLong(raw.size()));
    std::string z(zlen, '\0');
    // zlen goes in as the room available and comes back as the size used, hence the resize after
    // it.
    compress(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    z.resize(zlen);
    std::string out = "\x89PNG\r\n\x1a\n";
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The length counts the data alone, while the checksum covers the type and the data.
    auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        out += be32(uint32_t(data.size())) + body +
               be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    // Eight bits per channel and colour type 6, which is RGBA. The explicit length 5 is needed
    // because the text holds zero bytes and would otherwise end at the first.
    chunk("IHDR", be32(64) + be32(64) + std::string("\x08\x06\x00\x00\x00", 5));
    chunk("IDAT", z);
    chunk("IEND", "");
    return out;
}

// Owns the temporary directory for as long as it lives. The process id in the name keeps
// benchmarks running side by side apart.
struct Files {
    std::filesystem::path dir;
    Files() {
        dir = std::filesystem::temp_directory_path() / ("fx_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Each stream is a temporary that is flushed and closed at the end of its statement, so
        // the files are complete before anything loads them.
        std::ofstream(dir / "bench.json") << skeletonJson();
        std::ofstream(dir / "bench.atlas") << kAtlas;
        std::ofstream(dir / "bench.plist") << plist();
        std::ofstream(dir / "bench.png", std::ios::binary) << pagePng();
        eng::Assets::setRoot(dir.string());
    }
    ~Files() {
        // With an error code the removal does not throw for a file system error, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void fxFrame(benchmark::State& state, bool emittersBusy) {
    // Declared first so that it is destroyed last, after the scene and the driver that use its
    // files.
    Files files;
    eng::HeadlessDriver drv;
    eng::Director& d = eng::Director::get();
    d.setRenderer(nullptr);  // stepping only
    // Every call starts from the same random state, so repetitions see the same particles.
    eng::Random::shared().seed(1);
    eng::Ref<eng::Scene> scene = eng::Scene::create("FxBench");
    for (int i = 0; i < kSkeletons; ++i) {
        auto s = eng::SkeletonNode::create("bench.json", "bench.atlas");
        if (!s->isLoaded()) state.SkipWithError("skeleton did not load");
        s->setAnimation(0, "idle", true);
        // Speeds run from 0.90 to 1.09, so the skeletons don't all pass their keys on the same
        // frame.
        s->setTimeScale(0.9f + 0.01f * float(i));  // out of step with each other
        s->setPosition(float(30 * i), 300.f);
        scene->addChild(s);
    }
    std::vector<eng::ParticleSystem*> emitters;
    for (int i = 0; i < kEmitters; ++i) {
        auto ps = eng::ParticleSystem::create("bench.plist");
        ps->setPosition(float(70 * i), 500.f);
        scene->addChild(ps);
        emitters.push_back(ps.get());
    }
    d.runWithScene(scene);
    // Longer than the longest particle life, so by then old particles die as new ones are born.
    drv.seconds(3.0);  // emitters reach their steady count
    size_t live = 0;
    for (auto* e : emitters) {
        if (!emittersBusy) e->stop();
        live += e->particleCount();
    }
    // Two seconds outlast the 1.7 s of the youngest particle, so the timed loop starts with none
    // left.
    if (!emittersBusy) drv.seconds(2.0);  // the stopped ones empty and leave the frame loop
    for (auto _ : state) d.step(eng::HeadlessDriver::kFrame);
    size_t after = 0;
    // Counted again after the timing, so the report shows whether the emitters were still full, or
    // empty, during the measured steps.
    for (auto* e : emitters) after += e->particleCount();
    state.counters["particles"] = double(after);
    state.counters["warm_particles"] = double(live);
}

void BM_FxFrame_SkeletonsAndBusyEmitters(benchmark::State& s) { fxFrame(s, true); }
void BM_FxFrame_SkeletonsAndIdleEmitters(benchmark::State& s) { fxFrame(s, false); }

}  // namespace

// Nine repetitions, of which only the summary figures such as mean and median are printed.
BENCHMARK(BM_FxFrame_SkeletonsAndBusyEmitters)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FxFrame_SkeletonsAndIdleEmitters)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
