// The shared generator. Ranges are mapped by hand (not with the standard distributions) so a
// seed gives the same numbers with every standard library.
#include "eng/random.h"

#include <cmath>
#include <utility>

namespace eng {

Random& Random::shared() {
    static Random r;
    return r;
}

void Random::seed(uint64_t s) {
    std::seed_seq seq{uint32_t(s & 0xffffffffu), uint32_t(s >> 32)};
    gen_.seed(seq);
}

uint32_t Random::next32() { return uint32_t(gen_()); }

int Random::intIn(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    const uint64_t range = uint64_t(int64_t(hi) - int64_t(lo)) + 1u;
    if (range > 0xffffffffull) return int(int64_t(lo) + int64_t(next32()));
    // Rejection keeps every value equally likely.
    const uint64_t limit = (0x100000000ull / range) * range;
    uint64_t x;
    do {
        x = next32();
    } while (x >= limit);
    return int(int64_t(lo) + int64_t(x % range));
}

double Random::realIn(double lo, double hi) {
    const double a = double(next32() >> 5);                         // 27 bits
    const double b = double(next32() >> 6);                         // 26 bits
    const double unit = (a * 67108864.0 + b) / 9007199254740992.0;  // [0, 1)
    if (!(lo < hi)) return lo;
    const double v = lo + unit * (hi - lo);
    return v < hi ? v : std::nextafter(hi, lo);
}

}  // namespace eng
