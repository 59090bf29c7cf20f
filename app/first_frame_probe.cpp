#include "first_frame_probe.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace app {

bool firstFrameProbeArmed() {
    static const bool armed = std::getenv("FLORIMBO_FIRST_FRAME_EXIT") != nullptr;
    return armed;
}

void firstFrameDone() {
    if (!firstFrameProbeArmed()) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first-frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    // Nothing after the first frame is being measured, teardown included.
    std::_Exit(0);
}

}  // namespace app
