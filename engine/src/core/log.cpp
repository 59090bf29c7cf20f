// Log lines go to a test sink when one is set, else to standard error as "D/tag: message".
#include "eng/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace eng {

namespace {

// Built on first use, so logging also works from static initialisers that run before this file's
// own. An empty function means standard error.
LogSink& sink() {
    static LogSink s;
    return s;
}

char letter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose:
            return 'V';
        case LogPriority::Debug:
            return 'D';
        case LogPriority::Info:
            return 'I';
        case LogPriority::Warn:
            return 'W';
        case LogPriority::Error:
            return 'E';
    }
    // Reached only by a value outside the enumerators, which is then logged as debug.
    return 'D';
}

}  // namespace

void log(LogPriority p, std::string_view tag, std::string_view message) {
    if (sink()) {
        sink()(p, tag, message);
        return;
    }
    std::string line;
    line.reserve(tag.size() + message.size() + 4);
    line += letter(p);
    line += '/';
    line += tag;
    line += ": ";
    line += message;
    line += '\n';
    // The length is passed explicitly, so a message with embedded zero bytes is written whole.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void logf(LogPriority p, const char* tag, const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    // The first vsnprintf uses up ap, so a second pass over the arguments needs its own copy,
    // ended on every path.
    va_copy(copy, ap);
    const int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(copy);
        log(p, tag ? tag : "", fmt ? fmt : "");
        return;
    }
    // n leaves out the terminator: 511 characters fit in the 512-byte buffer, while 512 need the
    // heap string.
    if (size_t(n) < sizeof small) {
        va_end(copy);
        log(p, tag ? tag : "", std::string_view(small, size_t(n)));
        return;
    }
    std::string big(size_t(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, copy);
    va_end(copy);
    // Drops the extra byte that vsnprintf needed for its terminator.
    big.resize(size_t(n));
    log(p, tag ? tag : "", big);
}

// Passing an empty function goes back to standard error.
void setLogSink(LogSink s) { sink() = std::move(s); }

}  // namespace eng
