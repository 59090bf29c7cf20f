/*
 * Copies outside text byte by byte as pieces of one, two or four characters, and stops at the
 * first piece that would pass the limit.
 */
#include "message_text.h"

#include <cstdio>

namespace app {

std::string messageText(std::string_view text, size_t maxChars) {
    std::string out;
    for (const char ch : text) {
        // Unsigned, so byte 0xe9 prints as \xe9; a negative char would widen to ffffffe9.
        const auto c = static_cast<unsigned char>(ch);
        std::string piece;
        if (c == '\\') {
            piece = "\\\\";
        } else if (c == '\n') {
            piece = "\\n";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            piece = buf;
        } else {
            piece.assign(1, ch);
        }
        // An escape is never split: the cut falls before it.
        if (out.size() + piece.size() > maxChars) return out + "...";
        out += piece;
    }
    return out;
}

}  // namespace app
