/*
 * Runs a probe in a forked child and carries its answer back over a pipe, as a count followed by
 * that many ints. Beside it, a hash table in shared anonymous memory stays common to parent and
 * children across forks, so keys marked and probes counted in a child are still there when the
 * parent goes on. The table has no locks: inCopy blocks until its child is done, so a chain of
 * nested copies has one member working at a time.
 */
#include "lookahead.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace playgen {

namespace {

bool writeAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool readAll(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        // A read of 0 means the writing end closed early, as when the child ended without an
        // answer.
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

}  // namespace

std::optional<std::vector<int>> inCopy(const std::function<std::optional<std::vector<int>>()>& probe) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("playthrough_gen: pipe");
        return std::nullopt;
    }
    // What is buffered belongs to this process; the copy must not write it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("playthrough_gen: fork");
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const std::optional<std::vector<int>> answer = probe();
        bool ok = true;
        if (answer) {
            const int n = int(answer->size());
            ok = writeAll(fds[1], &n, sizeof n) &&
                 writeAll(fds[1], answer->data(), answer->size() * sizeof(int));
        }
        // No destructors, no exit handlers: they belong to the original.
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    std::optional<std::vector<int>> out;
    int n = 0;
    // No answer leaves the pipe empty, so this read fails and nullopt is returned; an empty answer
    // arrives as n = 0 and comes back as an empty vector. The range check comes before n sizes the
    // allocation.
    if (readAll(fds[0], &n, sizeof n) && n >= 0 && n < (1 << 20)) {
        std::vector<int> v(static_cast<size_t>(n));
        if (readAll(fds[0], v.data(), v.size() * sizeof(int))) out = std::move(v);
    }
    ::close(fds[0]);
    int status = 0;
    // Reaps the child, so that long searches pile up no zombies; the exit status is not used.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

SharedSeen::SharedSeen(int log2Slots) {
    const size_t slots = size_t(1) << log2Slots;
    bytes_ = slots * sizeof(uint64_t);
    void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::perror("playthrough_gen: mmap");
        bytes_ = 0;
        return;
    }
    slots_ = static_cast<uint64_t*>(p);
    mask_ = slots - 1;
}

SharedSeen::~SharedSeen() {
    if (slots_ != nullptr) ::munmap(slots_, bytes_);
}

bool SharedSeen::insert(uint64_t key) {
    if (slots_ == nullptr) return true;
    key = key * 0x9E3779B97F4A7C15ull | 1;  // never 0, spread over the slots
    // Linear probing that wraps at the end and steps over slot 0, the counter: with 65536 slots, a
    // key starting at 65535 goes on to 1.
    for (size_t i = (key >> 20) & mask_, tries = 0; tries <= mask_; i = (i + 1) & mask_, ++tries) {
        if (i == 0) continue;
        if (slots_[i] == key) return false;
        if (slots_[i] == 0) {
            slots_[i] = key;
            return true;
        }
    }
    return false;
}

void SharedSeen::clear() {
    // This zeroes slot 0 too, so the probe count restarts along with the keys.
    if (slots_ != nullptr) std::memset(slots_, 0, bytes_);
}

long SharedSeen::countProbe() { return slots_ != nullptr ? long(++slots_[0]) : 0; }

}  // namespace playgen
