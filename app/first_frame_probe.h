// With FLORIMBO_FIRST_FRAME_EXIT set in the environment, the program prints
// "first-frame <CLOCK_MONOTONIC nanoseconds>" on standard output once its first frame is done
// (stepped headless; drawn and presented in a window) and exits at once with code 0. The
// cold-start benchmark (bench/program_bench.cpp) times the real program with it.
#pragma once

namespace app {

bool firstFrameProbeArmed();
// Call at the end of every frame; does nothing unless the probe is armed.
void firstFrameDone();

}  // namespace app
