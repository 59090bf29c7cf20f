#include "frame_gate.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "eng/log.h"

namespace app {

bool FrameGate::wait(long long frame, const std::function<bool()>& pump,
                     const std::function<long long()>& inputs) {
    while (granted_ <= frame) {
        if (!pump()) return false;
        const long long n = inputs();
        if (frame != reportedFrame_ || n != reportedInputs_) {
            reportedFrame_ = frame;
            reportedInputs_ = n;
            char buf[64];
            const int len = std::snprintf(buf, sizeof buf, "frame %lld input %lld\n", frame, n);
            // A driver that has gone shows as the end of its file on the next read.
            [[maybe_unused]] const ssize_t w = ::write(out_, buf, size_t(len));
        }
        if (!read(2)) return false;
    }
    return true;
}

bool FrameGate::read(int timeoutMs) {
    pollfd p{in_, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0) return errno == EINTR;
    if (r == 0) return true;
    char buf[512];
    const ssize_t got = ::read(in_, buf, sizeof buf);
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    if (got == 0) return false;
    pending_.append(buf, size_t(got));
    for (size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
        line(pending_.substr(0, nl));
        pending_.erase(0, nl + 1);
    }
    // A driver writes short lines; one that never ends is not ours.
    if (pending_.size() > 256) {
        eng::log(eng::LogPriority::Warn, "florimbo", "frame gate: an overlong line from the driver ignored");
        pending_.clear();
    }
    return true;
}

void FrameGate::line(const std::string& text) {
    long long n = 0;
    char tail = 0;
    // "run N", nothing after it; frames already granted stay granted.
    if (std::sscanf(text.c_str(), "run %lld %c", &n, &tail) == 1 && n >= 0) {
        if (n > granted_) granted_ = n;
        return;
    }
    eng::logf(eng::LogPriority::Warn, "florimbo", "frame gate: '%s' is not 'run FRAMES'; ignored",
              text.c_str());
}

}  // namespace app
