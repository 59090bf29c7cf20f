// Trying a move before making it: the running program is copied (fork), the copy plays the
// move on in its own memory and tells what came of it through a pipe, and this one stands where
// it was. So a writer learns what the game does from the game itself, with nothing of its rules.
// The copy must run no scene build (no image decoding threads) and write no files: it only
// steps frames and reads the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace playgen {

// Runs `probe` in a copy of this process; its answer, or nullopt when it answers nothing or the
// copy dies. A probe may look ahead again, in a copy of its copy.
std::optional<std::vector<int>> inCopy(const std::function<std::optional<std::vector<int>>()>& probe);

// Keys seen by this process and every copy of it, so a search tried in one copy is not tried
// again in another; also counts the probes so that a search can give up.
class SharedSeen {
public:
    explicit SharedSeen(int log2Slots = 16);
    ~SharedSeen();
    SharedSeen(const SharedSeen&) = delete;
    SharedSeen& operator=(const SharedSeen&) = delete;

    // False when `key` was seen before (or the table is full).
    bool insert(uint64_t key);
    void clear();
    // One more probe; answers how many so far.
    long countProbe();

private:
    uint64_t* slots_ = nullptr;  // slot 0 holds the probe count; 0 is an empty slot
    size_t mask_ = 0;
    size_t bytes_ = 0;
};

}  // namespace playgen
