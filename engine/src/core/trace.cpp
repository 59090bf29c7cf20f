// Trace lines: {"t":<virtual time>,"ev":...,<fields>}, written to a file when one is open and
// always kept in memory for tests.
#include "eng/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "eng/director.h"

namespace eng {

// Returns the text with its quotes. Bytes from 0x80 up pass unchanged, so UTF-8 stays as it is.
std::string jsonString(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char ch : s) {
        // As a signed char, a UTF-8 byte would be negative and fall into the control-character
        // branch below.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

// Gives the shortest text that reads back as the same double. JSON has no infinity or NaN, hence
// null, and negative zero is written as plain 0.
std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    if (v == 0.0) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

struct Trace::Impl {
    std::FILE* file = nullptr;
    std::vector<std::string> lines;
};

Trace& Trace::get() {
    static Trace t;
    return t;
}

// One static Impl serves the process, built on first use; the const methods reach it by casting
// const away.
Trace::Impl* Trace::impl() {
    static Impl i;
    return &i;
}

// An earlier file is closed first. If opening fails, the pointer stays null and lines are still
// kept in memory.
bool Trace::open(const std::string& path) {
    close();
    impl()->file = std::fopen(path.c_str(), "w");
    return impl()->file != nullptr;
}

void Trace::close() {
    if (impl()->file) std::fclose(impl()->file);
    impl()->file = nullptr;
}

// Tells only whether a file is open; emit records lines either way.
bool Trace::enabled() const { return const_cast<Trace*>(this)->impl()->file != nullptr; }

void Trace::emit(std::string_view ev, std::vector<TraceField> fields) {
    // Microseconds are plenty and keep sums of 1/60 readable.
    const double t = std::round(Director::get().getTime() * 1e6) / 1e6;
    std::string line = "{\"t\":" + jsonNumber(t) + ",\"ev\":" + jsonString(ev);
    for (const TraceField& f : fields) {
        line += ',';
        line += jsonString(f.key);
        line += ':';
        // The value goes in unescaped, so a field must already hold valid JSON, such as the result
        // of jsonString or jsonNumber. Only the key is escaped here.
        line += f.json.empty() ? "null" : f.json;
    }
    line += '}';
    Impl* i = impl();
    if (i->file) {
        std::fputs(line.c_str(), i->file);
        std::fputc('\n', i->file);
        // Flushing after each line keeps the lines so far in the file if the process dies.
        std::fflush(i->file);
    }
    // Keep memory bounded in long runs: tests only look at recent lines.
    if (i->lines.size() >= 500000) i->lines.erase(i->lines.begin(), i->lines.begin() + 250000);
    // Right after a trim this leaves 250001 lines, and indices into the earlier list no longer
    // match.
    i->lines.push_back(std::move(line));
}

const std::vector<std::string>& Trace::lines() const { return const_cast<Trace*>(this)->impl()->lines; }

void Trace::clear() { impl()->lines.clear(); }

}  // namespace eng
