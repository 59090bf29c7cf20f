// Shared by the particle and skeleton tests: a throw-away asset folder, captured log lines,
// a renderer that records what it is asked to draw, and tiny in-memory PNG and gzip makers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eng/assets.h"
#include "eng/log.h"
#include "eng/renderer.h"
#include "eng/texture.h"
#include "eng/trace.h"

namespace fxtest {

// Gives effect tests a private asset folder, a record of drawn quads and generators for the files
// they load. A test writes its images and property lists into the folder, loads them by name
// through the asset root, then inspects the quads, the captured log or the trace. Setup clears the
// shared caches and reports and teardown puts the log sink and asset root back, so one test's
// files and messages do not leak into the next. Derived fixtures that override these two steps
// must call the base versions.
class RecordingRenderer : public eng::Renderer {
public:
    // The vertices are copied, so they outlive the draw call; the texture is only pointed to and
    // must be kept alive by the test.
    struct Quad {
        const eng::Texture* tex;
        eng::Vertex v[4];
        // The mean of the four corners, which holds for rotated quads and for any vertex order.
        eng::Vec2 centre() const {
            return {(v[0].pos.x + v[1].pos.x + v[2].pos.x + v[3].pos.x) / 4.f,
                    (v[0].pos.y + v[1].pos.y + v[2].pos.y + v[3].pos.y) / 4.f};
        }
    };
    std::vector<Quad> quads;
    void drawQuad(const eng::Texture* tex, const eng::Vertex v[4]) override {
        Quad q{tex, {v[0], v[1], v[2], v[3]}};
        quads.push_back(q);
    }
    void drawTriangles(const eng::Texture*, const eng::Vertex*, int, const int*, int) override {}
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
    void fillScreen(eng::Color4B) override {}
};

class FxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep runs in parallel from sharing a folder. A leftover
        // folder of the same name is emptied below.
        dir_ = std::filesystem::temp_directory_path() /
               ("fx_test_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        eng::Assets::setRoot(dir_.string());
        // Asset errors are reported once per name, so a name that already failed in an earlier
        // test would otherwise leave no trace here.
        eng::Assets::forgetReported();
        eng::TextureCache::get().clear();
        eng::Trace::get().clear();
        eng::setLogSink([this](eng::LogPriority, std::string_view tag, std::string_view msg) {
            logs_.push_back(std::string(tag) + ": " + std::string(msg));
        });
    }
    void TearDown() override {
        // The sink captured this fixture, so it is removed before logs_ goes away.
        eng::setLogSink(nullptr);
        eng::TextureCache::get().clear();
        eng::Assets::setRoot(FLORIMBO_ASSET_DIR);
        // With an error code the removal does not throw, so a failed cleanup cannot fail the test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // Unlike write, this creates no parent folders, so a subfolder in the name must already exist.
    void writeBytes(const std::string& name, const std::vector<uint8_t>& b) {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    bool logged(const std::string& part) const {
        for (const auto& l : logs_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // The quotes around the name prevent partial matches: "a.png" is not found in a line about
    // "ba.png". Both parts must occur in the same line.
    bool assetErrorFor(const std::string& file) const {
        for (const auto& l : eng::Trace::get().lines())
            if (l.find("asset-error") != std::string::npos && l.find("\"" + file + "\"") != std::string::npos)
                return true;
        return false;
    }
    std::filesystem::path dir_;
    std::vector<std::string> logs_;
};

// A w x h PNG of one colour, written with zlib alone.
inline std::vector<uint8_t> tinyPng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        // Every PNG row starts with a filter byte, where 0 means the pixels are stored as they
        // are. A 2 x 2 image thus has 2 * (1 + 2 * 4) = 18 raw bytes.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) raw.insert(raw.end(), {r, g, b, a});
    }
    // Starts as the worst-case size; compress then overwrites it with the real length, to which
    // the buffer is trimmed.
    uLongf zlen = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zlen);
    compress(z.data(), &zlen, raw.data(), uLong(raw.size()));
    z.resize(zlen);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto be32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        v.insert(v.end(), {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x)});
    };
    // The length counts the data alone, but the checksum covers the four type letters as well,
    // which is why they are joined in body first.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        be32(out, uint32_t(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
    };
    std::vector<uint8_t> ihdr;
    be32(ihdr, uint32_t(w));
    be32(ihdr, uint32_t(h));
    // Eight bits per channel and colour type 6, which is RGBA and matches the four bytes per pixel
    // above.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

inline std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& in) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The output is produced by a single deflate call, so the buffer must hold all of it from the
    // start. The bound depends on the stream's settings and is therefore asked for after the init.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Turns each three bytes into four characters of six bits and pads the rest with '='. One byte 'M'
// (0x4D) gives the indices 19 and 16, so "TQ=="; "Ma" gives "TWE=". Empty input gives an empty
// string.
inline std::string base64(const std::vector<uint8_t>& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
    }
    if (i + 1 == in.size()) {
        const uint32_t v = uint32_t(in[i]) << 16;
        out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
    }
    return out;
}

// A property list from key/value pairs; values that parse as numbers become <real>.
inline std::string plist(const std::vector<std::pair<std::string, std::string>>& kv) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : kv) {
        s += "  <key>" + k + "</key>";
        char* end = nullptr;
        std::strtod(v.c_str(), &end);
        // The whole text must parse: "-1" becomes a real, while "white.png" stops at its first
        // letter and stays a string. The empty check is needed because strtod leaves end on the
        // terminator there too. Keys and values are inserted unescaped, so they must not contain
        // XML markup characters.
        const bool number = !v.empty() && end && *end == '\0';
        s += number ? "<real>" + v + "</real>\n" : "<string>" + v + "</string>\n";
    }
    return s + "</dict>\n</plist>\n";
}

}  // namespace fxtest
