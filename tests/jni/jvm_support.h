// The one JVM of the test process and small helpers to drive the Java stand-ins.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jvmtest {

enum class Variant { Full, NoClass, LackingMethods };

JavaVM* vm();
JNIEnv* env();  // of the main thread, which created the JVM
Variant variant();

// The calls the stand-ins recorded since the last drain, as "Class.method(args)".
std::vector<std::string> drainHostLog();
// Writes a static String field of a stand-in; null writes Java null.
void setStaticString(const char* className, const char* field, const char* utf8OrNull);
void setStaticUtf16(const char* className, const char* field, const std::u16string& value);
// Fires the reward callbacks from a new Java thread and waits for it.
void fireRewardCallbacks(int loaded, int failed, int earned);
bool exceptionPending();

}  // namespace jvmtest

// Skips a test that needs another classpath than the one this run was started with.
#define REQUIRE_VARIANT(v)                                                        \
    do {                                                                          \
        if (jvmtest::variant() != (v)) GTEST_SKIP() << "needs another classpath"; \
    } while (0)
