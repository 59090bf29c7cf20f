// The runner's trace: JSON lines, one event each, stamped with the virtual time "t".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// A JSON value already rendered as text (use the helpers below).
struct TraceField {
    std::string key;
    std::string json;
};

std::string jsonString(std::string_view s);
std::string jsonNumber(double v);
inline std::string jsonBool(bool b) { return b ? "true" : "false"; }

class Trace {
public:
    static Trace& get();
    bool open(const std::string& path);  // false when the file cannot be written
    void close();
    bool enabled() const;
    // Writes {"t":<now>,"ev":"<ev>",<fields...>}. Also kept in memory for tests (recent()).
    void emit(std::string_view ev, std::vector<TraceField> fields = {});
    // In-memory copy of every emitted line since the last clear, for tests.
    const std::vector<std::string>& lines() const;
    void clear();

private:
    struct Impl;
    Impl* impl();
};

}  // namespace eng
