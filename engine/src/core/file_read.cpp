/*
 * Opens and reads whole regular files, turning failures into a status plus an errno value.
 * readRegularFile goes through openRegularFile, which hands over an open descriptor only with
 * status Ok; whoever receives it must close it, as the reader does once its loop ends. Before each
 * open and read call a process-wide hook may supply an error number, which then takes the same
 * path as a real failure. A read ends with the collected contents or with no bytes.
 */
#include "eng/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace eng {

namespace {

std::atomic<FileFaultHook>& faultHook() {
    // Built on first use, so a hook can be set even while other static objects are still being
    // constructed.
    static std::atomic<FileFaultHook> hook{nullptr};
    return hook;
}

int injected(FileCall call, const std::string& path) {
    const FileFaultHook hook = faultHook().load(std::memory_order_relaxed);
    return hook ? hook(call, path.c_str()) : 0;
}

}  // namespace

void setFileFaultHook(FileFaultHook hook) { faultHook().store(hook); }

std::string describe(FileStatus status, int error) {
    switch (status) {
        case FileStatus::Ok:
            return "ok";
        case FileStatus::Missing:
            return "missing";
        case FileStatus::NotRegular:
            return "not a regular file";
        case FileStatus::TooLarge:
            return "too large";
        case FileStatus::Failed:
            break;
    }
    return std::strerror(error);
}

OpenedFile openRegularFile(const std::string& path) {
    OpenedFile out;
    int fd = -1;
    if (const int err = injected(FileCall::Open, path)) {
        errno = err;
    } else {
        // Non-blocking, so a FIFO without a writer (or a device) cannot stall the open.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    }
    if (fd < 0) {
        out.error = errno;
        out.status = out.error == ENOENT || out.error == ENOTDIR ? FileStatus::Missing : FileStatus::Failed;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.error = errno;
        ::close(fd);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        out.status = FileStatus::NotRegular;
        return out;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking mode returns once the file is known to be regular; the flag was needed only for the
    // open.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    out.fd = fd;
    out.status = FileStatus::Ok;
    return out;
}

FileBytes readRegularFile(const std::string& path, size_t maxBytes) {
    FileBytes out;
    const OpenedFile f = openRegularFile(path);
    out.status = f.status;
    out.error = f.error;
    if (f.status != FileStatus::Ok) return out;
    // Sized from the start: grown a read at a time, the bytes of a font or of the music, kept for
    // the whole run, took up to twice their size.
    struct stat st {};
    // Only a hint, capped at maxBytes so that a huge file cannot reserve more than the limit; the
    // loop below decides the real length.
    if (::fstat(f.fd, &st) == 0 && st.st_size > 0) out.bytes.reserve(std::min(size_t(st.st_size), maxBytes));
    unsigned char buf[65536];
    while (true) {
        ssize_t n;
        if (const int err = injected(FileCall::Read, path)) {
            errno = err;
            n = -1;
        } else {
            n = ::read(f.fd, buf, sizeof buf);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.status = FileStatus::Failed;
            out.error = errno;
            break;
        }
        if (n == 0) break;
        // Tested before the insert, so the buffer stays within the limit: with maxBytes 100, a
        // 100-byte file passes and a 101-byte file is TooLarge.
        if (out.bytes.size() + static_cast<size_t>(n) > maxBytes) {
            out.status = FileStatus::TooLarge;
            break;
        }
        out.bytes.insert(out.bytes.end(), buf, buf + n);
    }
    ::close(f.fd);
    if (out.status != FileStatus::Ok) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<unsigned char>().swap(out.bytes);
    } else if (out.bytes.capacity() > out.bytes.size()) {
        out.bytes.shrink_to_fit();  // it changed size while read
    }
    return out;
}

}  // namespace eng
