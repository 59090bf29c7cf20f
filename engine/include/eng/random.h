// The one shared random generator of the whole game.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    static Random& shared();
    void seed(uint64_t s);
    // Uniform integer in the closed range [lo, hi]; lo > hi swaps them.
    int intIn(int lo, int hi);
    // Uniform real in the half-open range [lo, hi), a double made of two 32-bit draws.
    double realIn(double lo, double hi);
    uint32_t next32();

private:
    std::mt19937 gen_{5489u};
};

}  // namespace eng
