// Creates the JVM once for the whole process (a process can host only one), loads the game
// library through System.load like an Android host, then runs the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bridge/host_call.h"
#include "jvm_support.h"

namespace jvmtest {
namespace {

// Sets up the process-wide JVM and offers the helpers through which the tests read and steer the
// Java side. main chooses a class folder from the variant, creates the JVM, loads the game library
// through a Java class and then runs the tests. The three globals are filled in before the first
// test and shared by the helpers. The JNI environment belongs to the main thread, so the helpers
// that use it must be called from there.
JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;
Variant gVariant = Variant::Full;

// The exception is printed before it is cleared, because clearing discards it. It has to be
// cleared since most JNI calls are not allowed while one is pending. The failure is non-fatal, so
// callers carry on and must cope with a null result.
void failOnException(const char* what) {
    if (gEnv->ExceptionCheck()) {
        gEnv->ExceptionDescribe();
        gEnv->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << what;
    }
}

// Returns a local reference that the caller deletes, or null once the failure has been reported.
jclass findClass(const char* name) {
    jclass c = gEnv->FindClass(name);
    failOnException(name);
    return c;
}

}  // namespace

JavaVM* vm() { return gVm; }
JNIEnv* env() { return gEnv; }
Variant variant() { return gVariant; }
bool exceptionPending() { return gEnv->ExceptionCheck(); }

std::vector<std::string> drainHostLog() {
    std::vector<std::string> out;
    jclass c = findClass("florimbo/test/HostLog");
    if (!c) return out;
    jmethodID m = gEnv->GetStaticMethodID(c, "drain", "()Ljava/lang/String;");
    auto s = static_cast<jstring>(gEnv->CallStaticObjectMethod(c, m));
    failOnException("HostLog.drain");
    if (s) {
        // The UTF-16 units are copied and converted by the bridge because JNI's own UTF functions
        // give modified UTF-8, which encodes NUL and characters beyond the BMP differently.
        std::u16string units(static_cast<size_t>(gEnv->GetStringLength(s)), u'\0');
        gEnv->GetStringRegion(s, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
        const std::string all = bridge::utf16ToUtf8(units);
        size_t start = 0;
        // An empty log gives an empty list, not one empty entry. A text such as "a\nb" gives "a"
        // and "b", and a trailing newline would add an empty last entry.
        while (!all.empty() && start <= all.size()) {
            const size_t nl = all.find('\n', start);
            out.push_back(all.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        gEnv->DeleteLocalRef(s);
    }
    // The main thread does not return to Java between tests, so local references would pile up
    // unless deleted here.
    gEnv->DeleteLocalRef(c);
    return out;
}

static void setStaticObject(const char* className, const char* field, jobject value) {
    jclass c = findClass(className);
    if (!c) return;
    jfieldID f = gEnv->GetStaticFieldID(c, field, "Ljava/lang/String;");
    failOnException(field);
    if (f) gEnv->SetStaticObjectField(c, f, value);
    gEnv->DeleteLocalRef(c);
}

// NewStringUTF reads modified UTF-8, so text with characters beyond the BMP goes through
// setStaticUtf16.
void setStaticString(const char* className, const char* field, const char* utf8OrNull) {
    jstring s = utf8OrNull ? gEnv->NewStringUTF(utf8OrNull) : nullptr;
    setStaticObject(className, field, s);
    if (s) gEnv->DeleteLocalRef(s);
}

void setStaticUtf16(const char* className, const char* field, const std::u16string& value) {
    jstring s =
        gEnv->NewString(reinterpret_cast<const jchar*>(value.data()), static_cast<jsize>(value.size()));
    setStaticObject(className, field, s);
    gEnv->DeleteLocalRef(s);
}

void fireRewardCallbacks(int loaded, int failed, int earned) {
    jclass c = findClass("com/sdk/kestro/KestroRewardedAdmob");
    if (!c) return;
    jmethodID m = gEnv->GetStaticMethodID(c, "fireFromThread", "(III)V");
    gEnv->CallStaticVoidMethod(c, m, loaded, failed, earned);
    failOnException("KestroRewardedAdmob.fireFromThread");
    gEnv->DeleteLocalRef(c);
}

}  // namespace jvmtest

// Returns 2 for an unknown variant, 1 when the JVM or the library cannot be set up, and otherwise
// the result of the test run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string variantName = "full";
    for (int i = 1; i < argc; ++i) {
        // 10 is the length of the prefix. If the option is repeated, the last one counts.
        if (std::strncmp(argv[i], "--variant=", 10) == 0) variantName = argv[i] + 10;
    }
    if (variantName == "no_class")
        jvmtest::gVariant = jvmtest::Variant::NoClass;
    else if (variantName == "lacking_methods")
        jvmtest::gVariant = jvmtest::Variant::LackingMethods;
    else if (variantName != "full") {
        std::fprintf(stderr, "unknown --variant=%s\n", variantName.c_str());
        return 2;
    }

    // The variant name is also the name of the class folder. The options keep a pointer into this
    // string, so it must stay unchanged until the JVM exists.
    std::string classPath = "-Djava.class.path=" FLORIMBO_JNI_CLASSES "/" + variantName;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        // Fewer signal handlers: we need none of the JVM's console and shutdown hooks.
        {const_cast<char*>("-Xrs"), nullptr},
        // Makes the JVM report JNI misuse (calls with an exception pending, bad references).
        {const_cast<char*>("-Xcheck:jni"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // An option the JVM does not know makes its creation fail instead of being skipped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    void* envOut = nullptr;
    if (JNI_CreateJavaVM(&jvmtest::gVm, &envOut, &args) != JNI_OK) {
        std::fprintf(stderr, "cannot create the JVM\n");
        return 1;
    }
    jvmtest::gEnv = static_cast<JNIEnv*>(envOut);

    // Loading the library the way a host does must run its JNI_OnLoad and bind the callbacks.
    bridge::setJavaVM(nullptr);
    // The bridge's JVM pointer was just reset, so finding it set later shows that loading the
    // library did it.
    jclass loader = jvmtest::gEnv->FindClass("florimbo/test/NativeLoader");
    jmethodID load =
        loader ? jvmtest::gEnv->GetStaticMethodID(loader, "load", "(Ljava/lang/String;)V") : nullptr;
    jstring path = jvmtest::gEnv->NewStringUTF(FLORIMBO_LIBRARY_PATH);
    if (load) jvmtest::gEnv->CallStaticVoidMethod(loader, load, path);
    if (!load || jvmtest::gEnv->ExceptionCheck()) {
        jvmtest::gEnv->ExceptionDescribe();
        std::fprintf(stderr, "cannot load %s into the JVM\n", FLORIMBO_LIBRARY_PATH);
        return 1;
    }
    jvmtest::gEnv->DeleteLocalRef(path);
    jvmtest::gEnv->DeleteLocalRef(loader);

    const int rc = RUN_ALL_TESTS();
    // The result is kept first, because the JVM may go only after the last test has used it.
    jvmtest::gVm->DestroyJavaVM();
    return rc;
}
