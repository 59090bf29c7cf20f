/*
 * Each host call is written to the trace first and then routed: to JNI while a JavaVM is set, else
 * to the fallback backend, else it is answered with an empty reply whose reached flag is false.
 * Two process-wide pointers hold that choice and are read afresh for each call, so a switch takes
 * effect with the next one. The remaining functions serve the backends: one classifies a method's
 * return type from its signature, and two convert text between UTF-8 and UTF-16.
 */
#include "bridge/host_call.h"

#include <atomic>
#include <vector>

#include "eng/trace.h"

namespace bridge {
namespace {

// Atomic because a call may read these on a different thread from the one that sets them; plain
// pointers would be a data race.
std::atomic<JavaVM*> gJavaVM{nullptr};
std::atomic<HostBackend*> gFallback{nullptr};

// Builds a JSON array in argument order: 7 and "a" become [7,"a"], and no arguments become [].
std::string argsJson(std::span<const HostArg> args) {
    std::string out = "[";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ',';
        if (const auto* n = std::get_if<int32_t>(&args[i]))
            out += std::to_string(*n);  // exact for every int32, unlike a double round-trip
        else
            out += eng::jsonString(std::get<std::string>(args[i]));
    }
    out += ']';
    return out;
}

void traceCall(const HostCall& c) {
    eng::Trace::get().emit("host", {{"class", eng::jsonString(c.className)},
                                    {"method", eng::jsonString(c.method)},
                                    {"sig", eng::jsonString(c.signature)},
                                    {"args", argsJson(c.args)}});
}

}  // namespace

// Only the text after the last ')' counts, so "(I)V" is Void whatever its parameters, while "()I"
// or a signature without ')' is Unsupported.
HostReturn returnKindOf(std::string_view signature) {
    const auto close = signature.rfind(')');
    if (close == std::string_view::npos) return HostReturn::Unsupported;
    const auto ret = signature.substr(close + 1);
    if (ret == "V") return HostReturn::Void;
    if (ret == "Ljava/lang/String;") return HostReturn::String;
    return HostReturn::Unsupported;
}

// Tracing comes before routing, so a call that reaches no backend is still recorded. A JavaVM wins
// even when a fallback is installed.
HostReply hostCall(const HostCall& c) {
    traceCall(c);
    if (JavaVM* vm = gJavaVM.load()) return callThroughJni(vm, c);
    if (HostBackend* b = gFallback.load()) return b->call(c);
    return {};
}

// The span points into the caller's temporary argument list, which lives only until the call
// expression ends; a backend must copy what it wants to keep.
HostReply hostCall(std::string_view className, std::string_view method, std::string_view signature,
                   std::initializer_list<HostArg> args) {
    return hostCall(
        HostCall{className, method, signature, std::span<const HostArg>(args.begin(), args.size())});
}

void setJavaVM(JavaVM* vm) { gJavaVM.store(vm); }
JavaVM* javaVM() { return gJavaVM.load(); }
void setFallbackBackend(HostBackend* backend) { gFallback.store(backend); }
HostBackend* fallbackBackend() { return gFallback.load(); }

std::u16string utf8ToUtf16(std::string_view s) {
    constexpr char16_t kReplacement = 0xFFFD;
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
            min = 0x10000;
        }
        // Counts the bytes used so far, lead byte included. A byte that cannot start a sequence
        // leaves len at 0 and got at 1, so the loop still moves on.
        int got = 1;
        if (len) {
            while (got < len && i + got < s.size() &&
                   (static_cast<unsigned char>(s[i + got]) & 0xC0) == 0x80) {
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + got]) & 0x3F);
                ++got;
            }
        }
        // Overlong forms, surrogates and values past U+10FFFF are rejected like truncated ones.
        if (!len || got < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // One U+FFFD replaces the whole bad run. Only the bytes used are skipped, so the byte
            // that broke the sequence is decoded afresh: C3 41 gives U+FFFD and then "A".
            out.push_back(kReplacement);
            i += got;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper ten bits, 0x3D, give D83D and its lower ten,
            // 0x200, give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment below
            // consumes the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace bridge
