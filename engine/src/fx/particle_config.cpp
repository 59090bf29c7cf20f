/*
 * Turns an XML property list into a ParticleConfig in two stages. The first walks the key and
 * value pairs into a map of numbers and texts; the second reads known keys from the map, with a
 * default for a missing one and limits for some values. A wrong type is remembered while reading
 * goes on and is checked once at the end. An embedded image is then unpacked from base64 and
 * compression, and a failure there is only noted in the result.
 */
#include "fx/particle_config.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <string_view>

#include "fx/codec.h"

namespace eng::fx {

namespace {

// kind tells which of the two fields counts. Booleans are stored as the numbers 1 and 0.
struct Value {
    enum Kind { Number, Text } kind = Number;
    double number = 0.0;
    std::string text;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The whole text must be a number, so "12px" fails. from_chars takes no leading plus sign, hence
// the skip, and out == out turns NaN away. Infinity passes and is later cut to 1e9 by toFloat.
bool parseNumber(std::string_view s, double& out) {
    s = trim(s);
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out == out;
}

using Dict = std::map<std::string, Value, std::less<>>;

// Keeps references to the map and to the caller's message, so both must outlive it. After a
// failure, reads go on returning usable values, which lets the caller fill the whole config and
// ask ok() once.
class Reader {
public:
    Reader(const Dict& d, std::string& why) : d_(d), why_(why) {}
    bool ok() const { return ok_; }

    // A number written as a string element is accepted too: the text "12.5" reads as 12.5. The
    // fallback stands in only for a missing key; text that is no number is a failure.
    float num(std::string_view key, float fallback) {
        auto it = d_.find(key);
        if (it == d_.end()) return fallback;
        double v = 0.0;
        if (it->second.kind == Value::Number)
            v = it->second.number;
        else if (!parseNumber(it->second.text, v))
            return fail(key);
        return toFloat(v, fallback);
    }
    int integer(std::string_view key, int fallback, int lo, int hi) {
        // Clamping before the cast keeps it defined for huge values. The cast drops the fraction,
        // so 2.7 becomes 2. Going through float is exact for the ranges used here, as they stay
        // far below 2^24.
        const float f = num(key, float(fallback));
        return int(std::clamp(f, float(lo), float(hi)));
    }
    std::string text(std::string_view key) {
        auto it = d_.find(key);
        if (it == d_.end()) return {};
        if (it->second.kind != Value::Text) {
            fail(key);
            return {};
        }
        return it->second.text;
    }
    // Builds four keys from the prefix, such as "startColorRed", and each missing channel falls
    // back alone.
    Color4F color(const char* prefix, Color4F fallback) {
        const std::string p(prefix);
        return {num(p + "Red", fallback.r), num(p + "Green", fallback.g), num(p + "Blue", fallback.b),
                num(p + "Alpha", fallback.a)};
    }

private:
    float fail(std::string_view key) {
        // Only the first failure is reported; later ones would overwrite it.
        if (ok_) why_ = "value of \"" + std::string(key) + "\" has the wrong type";
        ok_ = false;
        return 0.f;
    }
    const Dict& d_;
    std::string& why_;
    bool ok_ = true;
};

// Keeps sizes, lives and radii in a sane range; negative spans mean nothing.
float nonNegative(float v) { return v < 0.f ? 0.f : v; }

}  // namespace

std::optional<ParticleConfig> parseParticleConfig(const uint8_t* data, size_t size, std::string& why) {
    pugi::xml_document doc;
    const pugi::xml_parse_result res = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
    if (!res) {
        why = std::string("not well-formed XML: ") + res.description();
        return std::nullopt;
    }
    pugi::xml_node plist = doc.child("plist");
    // A dictionary at the top level, without the plist element around it, is accepted too.
    pugi::xml_node dict = plist ? plist.child("dict") : doc.child("dict");
    if (!dict) {
        why = "no property-list dictionary";
        return std::nullopt;
    }
    Dict d;
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        // The value is whatever element follows the key. The default parse options leave comments
        // and blank text out of the tree, so these cannot come between the two.
        pugi::xml_node v = k.next_sibling();
        if (!v) break;
        const std::string_view tag = v.name();
        Value val;
        if (tag == "real" || tag == "integer") {
            if (!parseNumber(v.child_value(), val.number)) {
                why = "value of \"" + std::string(k.child_value()) + "\" is not a number";
                return std::nullopt;
            }
        } else if (tag == "true" || tag == "false") {
            val.number = tag == "true" ? 1.0 : 0.0;
        } else if (tag == "string") {
            val.kind = Value::Text;
            val.text = v.child_value();
        } else {
            // A key without a value ends up here as well: its next sibling is another key, which
            // the loop then visits in its own right.
            continue;  // dates, arrays and nested dictionaries mean nothing to an emitter
        }
        // When a key appears twice, the later value wins.
        d[k.child_value()] = std::move(val);
    }

    Reader r(d, why);
    ParticleConfig c;
    c.maxParticles = r.integer("maxParticles", 0, 0, kMaxParticles);
    c.life = nonNegative(r.num("particleLifespan", 0.f));
    c.lifeVar = nonNegative(r.num("particleLifespanVariance", 0.f));
    c.duration = r.num("duration", -1.f);
    // Any negative duration means endless, and is stored as the one value -1.
    if (c.duration < 0.f) c.duration = -1.f;
    c.emitterType = r.integer("emitterType", 0, 0, 1);
    c.angle = r.num("angle", 0.f);
    c.angleVar = r.num("angleVariance", 0.f);
    c.speed = r.num("speed", 0.f);
    c.speedVar = r.num("speedVariance", 0.f);
    c.gravity = Vec2(r.num("gravityx", 0.f), r.num("gravityy", 0.f));
    c.radialAccel = r.num("radialAcceleration", 0.f);
    c.radialAccelVar = r.num("radialAccelVariance", 0.f);
    c.tangentialAccel = r.num("tangentialAcceleration", 0.f);
    c.tangentialAccelVar = r.num("tangentialAccelVariance", 0.f);
    c.posVar = Vec2(r.num("sourcePositionVariancex", 0.f), r.num("sourcePositionVariancey", 0.f));
    c.startSize = nonNegative(r.num("startParticleSize", 0.f));
    c.startSizeVar = r.num("startParticleSizeVariance", 0.f);
    // Not passed through nonNegative, since -1 has a meaning here: the particle keeps its start
    // size. Other negative values are raised to zero at emission.
    c.endSize = r.num("finishParticleSize", -1.f);
    c.endSizeVar = r.num("finishParticleSizeVariance", 0.f);
    c.startSpin = r.num("rotationStart", 0.f);
    c.startSpinVar = r.num("rotationStartVariance", 0.f);
    c.endSpin = r.num("rotationEnd", 0.f);
    c.endSpinVar = r.num("rotationEndVariance", 0.f);
    c.startColor = r.color("startColor", Color4F{1, 1, 1, 1});
    c.startColorVar = r.color("startColorVariance", Color4F{0, 0, 0, 0});
    c.endColor = r.color("finishColor", Color4F{1, 1, 1, 0});
    c.endColorVar = r.color("finishColorVariance", Color4F{0, 0, 0, 0});
    c.maxRadius = r.num("maxRadius", 0.f);
    c.maxRadiusVar = r.num("maxRadiusVariance", 0.f);
    c.minRadius = r.num("minRadius", 0.f);
    c.minRadiusVar = r.num("minRadiusVariance", 0.f);
    c.rotatePerSecond = r.num("rotatePerSecond", 0.f);
    c.rotatePerSecondVar = r.num("rotatePerSecondVariance", 0.f);
    c.blendSrc = r.integer("blendFuncSource", 1, 0, 0xffff);
    c.blendDst = r.integer("blendFuncDestination", 0x303, 0, 0xffff);
    c.textureFileName = r.text("textureFileName");
    const std::string embedded = r.text("textureImageData");
    // This check must follow the last read from r and come before the config is handed out, since
    // failed reads left zeros or empty text in it.
    if (!r.ok()) return std::nullopt;

    if (!trim(embedded).empty()) {
        auto packed = base64Decode(embedded);
        // A broken embedded image costs the emitter its picture, not its particles.
        if (!packed) {
            c.textureError = "textureImageData is not base64";
        } else if (auto png = inflateBytes(packed->data(), packed->size(), kMaxEmbeddedImageBytes)) {
            // These bytes are still an encoded image file; turning them into pixels is left to the
            // particle system, which can report a bad image itself.
            c.textureImage = std::move(*png);
        } else {
            c.textureError = "textureImageData is not gzip or zlib data (or is too large)";
        }
    }
    return c;
}

}  // namespace eng::fx
