/*
 * Shrinks an 8-bit RGBA image by averaging, for each output pixel, the source area it covers.
 * Coverage is worked out once per axis as a list of weights, and the two lists are multiplied
 * while the source rows are summed. The sums are kept in linear light with color multiplied by
 * alpha, then divided back and converted to sRGB bytes. Two lookup tables, built on first use and
 * shared by later calls, do the conversions.
 */
#include "render/area_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace eng {

namespace {

// The source pixels one output pixel covers along one axis, with the part of each it covers.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Going from 5 pixels to 2, each output covers 2.5: the first gets pixels 0 to 2 with weights 1,
// 1, 0.5 and the second pixels 2 to 4 with 0.5, 1, 1.
std::vector<Taps> tapsFor(int in, int out) {
    std::vector<Taps> taps(static_cast<size_t>(out));
    const double step = double(in) / double(out);
    for (int i = 0; i < out; ++i) {
        // The last span ends exactly at the input size, so rounding cannot cut off part of the
        // edge.
        const double a = double(i) * step, b = i + 1 == out ? double(in) : double(i + 1) * step;
        const int j0 = int(std::floor(a)), j1 = std::min(in, int(std::ceil(b)));
        Taps& t = taps[size_t(i)];
        t.first = j0;
        for (int j = j0; j < j1; ++j) {
            const double w = std::min(b, double(j + 1)) - std::max(a, double(j));
            t.weights.push_back(float(std::max(0.0, w)));
        }
    }
    return taps;
}

double srgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double linearToSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

const std::array<float, 256>& linearOfByte() {
    static const std::array<float, 256> lut = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[size_t(i)] = float(srgbToLinear(i / 255.0));
        return t;
    }();
    return lut;
}

// Fine enough that every byte value comes back from its own linear value.
constexpr int kSrgbSteps = 1 << 16;

const std::vector<uint8_t>& byteOfLinear() {
    static const std::vector<uint8_t> lut = [] {
        // One entry more than the steps, so that a linear value of exactly 1 has an index.
        std::vector<uint8_t> t(size_t(kSrgbSteps) + 1);
        for (int i = 0; i <= kSrgbSteps; ++i)
            t[size_t(i)] =
                uint8_t(std::lround(std::clamp(linearToSrgb(double(i) / kSrgbSteps), 0.0, 1.0) * 255.0));
        return t;
    }();
    return lut;
}

}  // namespace

// Rounds up, so a side of 5 halved gives 3 and a positive side never becomes 0.
int reducedSide(int side, int divisor) {
    if (divisor < 1) divisor = 1;
    return side <= 0 ? 0 : (side + divisor - 1) / divisor;
}

// Returns an empty vector for null or empty input and for any enlargement.
std::vector<uint8_t> areaReduce(const uint8_t* rgba, int w, int h, int outW, int outH) {
    if (rgba == nullptr || w <= 0 || h <= 0 || outW <= 0 || outH <= 0 || outW > w || outH > h) return {};
    const std::vector<Taps> tx = tapsFor(w, outW), ty = tapsFor(h, outH);
    const std::array<float, 256>& lin = linearOfByte();
    const std::vector<uint8_t>& srgb = byteOfLinear();
    // The total weight behind each output pixel, used to turn summed alpha into a mean.
    const float area = float(double(w) / outW * double(h) / outH);
    std::vector<uint8_t> out(size_t(outW) * size_t(outH) * 4u);
    // Premultiplied linear red, green, blue and alpha of one output row.
    std::vector<float> acc(size_t(outW) * 4u);
    for (int oy = 0; oy < outH; ++oy) {
        std::fill(acc.begin(), acc.end(), 0.f);
        const Taps& rows = ty[size_t(oy)];
        for (size_t r = 0; r < rows.weights.size(); ++r) {
            const float wy = rows.weights[r];
            const uint8_t* row = rgba + size_t(rows.first + int(r)) * size_t(w) * 4u;
            for (int ox = 0; ox < outW; ++ox) {
                const Taps& cols = tx[size_t(ox)];
                float sr = 0.f, sg = 0.f, sb = 0.f, sa = 0.f;
                for (size_t c = 0; c < cols.weights.size(); ++c) {
                    const uint8_t* p = row + size_t(cols.first + int(c)) * 4u;
                    // Fully transparent pixels add nothing, so their hidden color cannot bleed
                    // into edges.
                    if (p[3] == 0) continue;
                    const float a = float(p[3]) * (1.f / 255.f) * cols.weights[c];
                    sr += lin[p[0]] * a;
                    sg += lin[p[1]] * a;
                    sb += lin[p[2]] * a;
                    sa += a;
                }
                float* o = &acc[size_t(ox) * 4u];
                o[0] += sr * wy;
                o[1] += sg * wy;
                o[2] += sb * wy;
                o[3] += sa * wy;
            }
        }
        uint8_t* dst = out.data() + size_t(oy) * size_t(outW) * 4u;
        for (int ox = 0; ox < outW; ++ox) {
            const float* o = &acc[size_t(ox) * 4u];
            uint8_t* d = dst + size_t(ox) * 4u;
            // One opaque red pixel among three transparent ones in a 2 by 2 block gives 1 / 4,
            // stored as 64.
            const long alpha = std::lround(std::clamp(o[3] / area, 0.f, 1.f) * 255.f);
            if (alpha <= 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                // Divided by the summed alpha and not the area, which undoes the
                // premultiplication: the red above stays full red. The alpha test has already
                // ruled out a zero divisor.
                const float c = std::clamp(o[k] / o[3], 0.f, 1.f);
                d[k] = srgb[size_t(std::lround(c * float(kSrgbSteps)))];
            }
            d[3] = uint8_t(alpha);
        }
    }
    return out;
}

}  // namespace eng
