// The JNI backend of the host-call layer, and the library's JNI_OnLoad.
#include <jni.h>

#include <string>
#include <vector>

#include "bridge/host_call.h"

namespace bridge {
namespace {

// Gives a JNIEnv for this thread, attaching it for the duration of one call when the JVM does
// not know it yet (the SDK may call us from its own threads; the game thread is usually attached).
class EnvScope {
public:
    explicit EnvScope(JavaVM* vm) : vm_(vm) {
        void* env = nullptr;
        const jint r = vm_->GetEnv(&env, JNI_VERSION_1_6);
        if (r == JNI_OK) {
            env_ = static_cast<JNIEnv*>(env);
        } else if (r == JNI_EDETACHED) {
            JNIEnv* attachedEnv = nullptr;
            if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&attachedEnv), nullptr) == JNI_OK) {
                env_ = attachedEnv;
                attached_ = true;
            }
        }
    }
    ~EnvScope() {
        if (attached_) vm_->DetachCurrentThread();
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;
    JNIEnv* env() const { return env_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// A failed FindClass or GetStaticMethodID leaves NoClassDefFoundError / NoSuchMethodError
// pending; any further JNI call with it pending is undefined, so it is always dropped here.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

std::string toUtf8(JNIEnv* env, jstring s) {
    const jsize len = env->GetStringLength(s);
    std::u16string units(static_cast<size_t>(len), u'\0');
    if (len > 0) env->GetStringRegion(s, 0, len, reinterpret_cast<jchar*>(units.data()));
    return utf16ToUtf8(units);
}

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

}  // namespace

HostReply callThroughJni(JavaVM* vm, const HostCall& c) {
    const HostReturn kind = returnKindOf(c.signature);
    if (kind == HostReturn::Unsupported) return {};
    EnvScope scope(vm);
    JNIEnv* env = scope.env();
    if (!env) return {};
    clearException(env);  // never start a call on top of someone else's pending exception

    const std::string className(c.className);
    const std::string method(c.method);
    const std::string signature(c.signature);

    jclass cls = env->FindClass(className.c_str());
    const bool classFailed = clearException(env);  // evaluated first: a null result also throws
    if (!cls || classFailed) {
        if (cls) env->DeleteLocalRef(cls);
        return {};
    }
    jmethodID mid = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    const bool methodFailed = clearException(env);
    if (!mid || methodFailed) {
        env->DeleteLocalRef(cls);
        return {};
    }

    std::vector<jvalue> values(c.args.size());
    std::vector<jstring> strings;
    bool argsOk = true;
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (const auto* n = std::get_if<int32_t>(&c.args[i])) {
            values[i].i = static_cast<jint>(*n);
        } else {
            jstring s = newJavaString(env, std::get<std::string>(c.args[i]));
            const bool failed = clearException(env);
            if (!s || failed) {
                if (s) env->DeleteLocalRef(s);
                argsOk = false;
                break;
            }
            strings.push_back(s);
            values[i].l = s;
        }
    }

    HostReply reply;
    if (argsOk) {
        if (kind == HostReturn::Void) {
            env->CallStaticVoidMethodA(cls, mid, values.data());
            reply.reached = !clearException(env);
        } else {
            jobject result = env->CallStaticObjectMethodA(cls, mid, values.data());
            if (clearException(env)) {
                if (result) env->DeleteLocalRef(result);
            } else {
                reply.reached = true;
                if (result) {
                    reply.text = toUtf8(env, static_cast<jstring>(result));
                    env->DeleteLocalRef(result);
                }
            }
        }
    }
    for (jstring s : strings) env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
    return reply;
}

}  // namespace bridge

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    bridge::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
