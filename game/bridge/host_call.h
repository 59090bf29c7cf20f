// One narrow door to the host: every ad and activity call goes through hostCall(), which writes
// it to the trace and hands it to the JNI backend when the library runs inside a JVM, or to the
// desktop stand-in otherwise. Both sides speak the same Java class, method and signature names.
#pragma once

#include <jni.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace bridge {

// Java arguments we ever pass: int (I) and java.lang.String.
using HostArg = std::variant<int32_t, std::string>;

struct HostCall {
    std::string_view className;  // "com/sdk/kestro/KestroTellurix"
    std::string_view method;     // "isIconLoaded"
    std::string_view signature;  // "()Ljava/lang/String;"
    std::span<const HostArg> args;
};

// What came back. `reached` is false when the class or method could not be found (or the call
// threw); `text` holds the UTF-8 answer of a string-returning method, empty optional for null.
struct HostReply {
    bool reached = false;
    std::optional<std::string> text;
};

enum class HostReturn { Void, String, Unsupported };
// The return kind named by a JNI method signature: ")V", ")Ljava/lang/String;", else unsupported.
HostReturn returnKindOf(std::string_view signature);

class HostBackend {
public:
    virtual ~HostBackend() = default;
    virtual HostReply call(const HostCall& c) = 0;
};

// Traces the call, then dispatches: the JNI backend when a JavaVM is known, else the installed
// fallback backend (the desktop stand-in), else nothing is reached.
HostReply hostCall(const HostCall& c);
HostReply hostCall(std::string_view className, std::string_view method, std::string_view signature,
                   std::initializer_list<HostArg> args = {});

// The JavaVM the library is loaded into (set by JNI_OnLoad; tests and hosts may set it too).
// Null switches back to the fallback backend.
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

// The backend used when no JavaVM is known. Not owned; null removes it.
void setFallbackBackend(HostBackend* backend);
HostBackend* fallbackBackend();

// The JNI backend itself, for the host-call layer.
HostReply callThroughJni(JavaVM* vm, const HostCall& c);

// Text helpers shared by the backends: strict UTF-8 <-> UTF-16 (bad sequences become U+FFFD),
// so a malformed game string can never reach the JVM as invalid "modified UTF-8".
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);

}  // namespace bridge
