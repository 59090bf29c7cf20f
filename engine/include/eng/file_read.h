// Opening and reading the files the game reads (assets, fonts, the save file) so that whatever
// sits at the path can neither hang nor fool the reader: the open never blocks (a FIFO or a
// device opens at once and is refused), and only a regular file is ever read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace eng {

enum class FileStatus {
    Ok,
    Missing,     // nothing at the path (or a folder on the way is missing)
    NotRegular,  // a folder, FIFO, socket or device is at the path
    TooLarge,    // more than the caller's limit
    Failed,      // the open or a read failed (error says why): may well pass on a later try
};

// Why a file could not be used, for log lines ("no such file", "not a regular file", ...).
std::string describe(FileStatus status, int error);

struct OpenedFile {
    int fd = -1;  // the caller closes it; -1 unless status is Ok
    FileStatus status = FileStatus::Failed;
    int error = 0;  // errno when status is Failed
};

// Opens path read-only, close-on-exec, without blocking; the descriptor is in blocking mode again
// when returned, and is known to be a regular file.
OpenedFile openRegularFile(const std::string& path);

struct FileBytes {
    FileStatus status = FileStatus::Failed;
    int error = 0;
    std::vector<unsigned char> bytes;  // the whole file when status is Ok
};

// The whole file, when it is a regular file of at most maxBytes.
FileBytes readRegularFile(const std::string& path, size_t maxBytes);

// Test seam for faults that are hard to cause for real (EMFILE, EIO, EACCES as root): called
// before each open and each read of readRegularFile/openRegularFile; a non-zero return fails
// that call with the returned errno. Null (the default) injects nothing.
enum class FileCall { Open, Read };
using FileFaultHook = int (*)(FileCall call, const char* path);
void setFileFaultHook(FileFaultHook hook);

}  // namespace eng
