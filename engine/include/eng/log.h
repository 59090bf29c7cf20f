// Logging: priority, tag and message. The desktop writes "D/tag: message" to standard error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogPriority { Verbose, Debug, Info, Warn, Error };

void log(LogPriority p, std::string_view tag, std::string_view message);
void logf(LogPriority p, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Tests capture log lines; a null sink restores standard error.
using LogSink = std::function<void(LogPriority, std::string_view tag, std::string_view message)>;
void setLogSink(LogSink sink);

// Engine diagnostics (bad input clamped or ignored) use this tag.
inline constexpr const char* kEngineTag = "engine";

}  // namespace eng
