// The JNI implementation of the Java bridge.
#include "engine/bridge/JavaBridgeJni.h"

#include "engine/base/Log.h"

#include <map>
#include <tuple>
#include <utility>

namespace eng {

#ifdef ENGINE_HAS_JNI

namespace {

// What a signature the bridge can carry looks like: "(" then only "I", then ")I" or ")V".
struct Signature {
    bool valid = false;
    // Number of "I" characters between the parentheses.
    size_t intArgs = 0;
    bool returnsInt = false;
};

// Returns valid = false at the first mismatch. For "(II)V" the size is 5 and ")" is at 3, so 3 + 2
// matches the size, intArgs is 2 and returnsInt is false.
Signature parseSignature(const std::string& signature) {
    Signature parsed;
    // The shortest form accepted is "()V", three characters.
    if (signature.size() < 3 || signature[0] != '(') return parsed;
    size_t close = signature.find(')');
    // Exactly one character must follow ")", which also makes the read of close + 1 below valid.
    if (close == std::string::npos || close + 2 != signature.size()) return parsed;
    for (size_t i = 1; i < close; ++i) {
        if (signature[i] != 'I') return parsed;
    }
    char result = signature[close + 1];
    if (result != 'I' && result != 'V') return parsed;
    parsed.valid = true;
    parsed.intArgs = close - 1;
    parsed.returnsInt = result == 'I';
    return parsed;
}

// A thread the bridge attached is detached when it ends: the JVM would otherwise keep a thread
// record for it for good.
struct AttachedThread {
    // Stays null on threads the JVM already knew, so the destructor does not detach a thread that
    // something else attached.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread attachedThread;

}  // namespace

struct JavaBridgeJni::Impl {
    JavaVM* vm = nullptr;
    std::map<std::string, jclass> classes;  // global references
    // Method IDs are not references and need no release, but they hold only while their class
    // stays loaded; the global reference in classes ensures that.
    std::map<std::tuple<std::string, std::string, std::string>, jmethodID> methods;

    // Asks the JVM for this thread's environment and attaches the thread only when it is reported
    // as detached. An environment belongs to one thread, so it is fetched per call rather than
    // stored.
    JNIEnv* currentEnv() {
        JNIEnv* env = nullptr;
        jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
        if (rc == JNI_EDETACHED) {
#ifdef __ANDROID__
            // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**, hence the
            // two forms.
            rc = vm->AttachCurrentThread(&env, nullptr);
#else
            rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
            if (rc == JNI_OK) attachedThread.vm = vm;
        }
        // Covers both a failed attach and any other GetEnv error, such as an unsupported JNI
        // version.
        if (rc != JNI_OK || !env) {
            log("bridge: this thread has no JNI environment (error %d)", static_cast<int>(rc));
            return nullptr;
        }
        return env;
    }

    // A pending exception makes every later JNI call undefined, so none is ever left behind.
    static bool clearException(JNIEnv* env, bool describe) {
        if (!env->ExceptionCheck()) return false;
        // Describing must come before clearing, while there is still an exception to print.
        if (describe) env->ExceptionDescribe();
        env->ExceptionClear();
        return true;
    }

    // Only successes are cached, so a missing class is searched for again on the next call.
    jclass findClass(JNIEnv* env, const std::string& classPath) {
        auto it = classes.find(classPath);
        if (it != classes.end()) return it->second;
        jclass local = env->FindClass(classPath.c_str());
        if (!local) {
            // FindClass leaves an exception pending on failure. It is cleared without a trace
            // because "not found" is an ordinary answer here.
            clearException(env, false);
            return nullptr;
        }
        // A local reference ends with its native frame; the cache needs one that outlives it.
        auto global = static_cast<jclass>(env->NewGlobalRef(local));
        // Native frames that never return to Java (the render loop) would fill the local table.
        env->DeleteLocalRef(local);
        if (!global) {
            clearException(env, false);
            return nullptr;
        }
        classes.emplace(classPath, global);
        return global;
    }

    jmethodID findMethod(JNIEnv* env, jclass cls, const std::string& classPath,
                         const std::string& name, const std::string& signature) {
        // The class path is in the key because two classes may share a method name and signature.
        auto key = std::make_tuple(classPath, name, signature);
        auto it = methods.find(key);
        if (it != methods.end()) return it->second;
        jmethodID method = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
        if (!method) {
            clearException(env, false);
            return nullptr;
        }
        methods.emplace(std::move(key), method);
        return method;
    }

    // The class and the method, or nulls when either is missing.
    std::pair<jclass, jmethodID> lookup(JNIEnv* env, const std::string& classPath,
                                        const std::string& name, const std::string& signature) {
        // Runs before any lookup, since FindClass must not be called with an exception pending.
        // This one came from elsewhere, so it is described before it is lost.
        if (clearException(env, true)) log("bridge: cleared an exception left pending by others");
        jclass cls = findClass(env, classPath);
        if (!cls) return {nullptr, nullptr};
        // The class can be set while the method is null, so callers test the method.
        return {cls, findMethod(env, cls, classPath, name, signature)};
    }
};

JavaBridgeJni::JavaBridgeJni(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

JavaBridgeJni::~JavaBridgeJni() {
    // GetEnv only queries and does not attach, so destruction never adds a thread to the JVM.
    JNIEnv* env = nullptr;
    // Only a thread the JVM already knows may drop the references; others leave them to the JVM.
    if (impl_->vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return;
    for (auto& entry : impl_->classes) env->DeleteGlobalRef(entry.second);
}

bool JavaBridgeJni::isAvailable() { return true; }

std::unique_ptr<JavaBridgeJni> JavaBridgeJni::create(JavaVM* vm) {
    if (!vm) {
        log("bridge: no JVM to call into");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Must be set before the bridge is built: its methods and destructor use vm without a null
    // check.
    impl->vm = vm;
    return std::unique_ptr<JavaBridgeJni>(new JavaBridgeJni(std::move(impl)));
}

bool JavaBridgeJni::hasStaticMethod(const std::string& classPath, const std::string& name,
                                    const std::string& signature) {
    JNIEnv* env = impl_->currentEnv();
    // A successful lookup fills both caches, so a call that follows finds its class and method
    // there.
    return env && impl_->lookup(env, classPath, name, signature).second != nullptr;
}

int JavaBridgeJni::callStaticMethod(const std::string& classPath, const std::string& name,
                                    const std::string& signature, const std::vector<int>& args,
                                    bool* found) {
    // Set first so that each early return below reports "not found", including a refused signature
    // or a thread without an environment.
    if (found) *found = false;
    Signature parsed = parseSignature(signature);
    // For example, "(II)V" with one argument is refused before the JVM is touched.
    if (!parsed.valid || parsed.intArgs != args.size()) {
        // JNI reads as many arguments as the signature names: a mismatch would read garbage.
        log("bridge: cannot call %s.%s%s with %zu int argument(s)", classPath.c_str(), name.c_str(),
            signature.c_str(), args.size());
        return 0;
    }
    JNIEnv* env = impl_->currentEnv();
    if (!env) return 0;
    auto [cls, method] = impl_->lookup(env, classPath, name, signature);
    if (!method) return 0;
    // Set before the call: a method that throws still counts as found, with result 0.
    if (found) *found = true;

    // The A variants of the call take an array of jvalue unions, which suits an argument count
    // known only at run time.
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) values[i].i = static_cast<jint>(args[i]);
    int result = 0;
    if (parsed.returnsInt) {
        result = env->CallStaticIntMethodA(cls, method, values.data());
    } else {
        env->CallStaticVoidMethodA(cls, method, values.data());
    }
    // Checked straight after the call, before other JNI use. After an exception the returned value
    // means nothing, so 0 replaces it.
    if (Impl::clearException(env, true)) {
        log("bridge: %s.%s threw an exception", classPath.c_str(), name.c_str());
        return 0;
    }
    return result;
}

#else  // no JNI

// An empty definition completes the type, which unique_ptr needs in order to destroy it.
struct JavaBridgeJni::Impl {};

JavaBridgeJni::JavaBridgeJni(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
JavaBridgeJni::~JavaBridgeJni() = default;

bool JavaBridgeJni::isAvailable() { return false; }

std::unique_ptr<JavaBridgeJni> JavaBridgeJni::create(JavaVM*) {
    log("bridge: built without JNI, no JVM can be reached");
    return nullptr;
}

bool JavaBridgeJni::hasStaticMethod(const std::string&, const std::string&, const std::string&) {
    return false;
}

int JavaBridgeJni::callStaticMethod(const std::string&, const std::string&, const std::string&,
                                    const std::vector<int>&, bool* found) {
    // Reports the same "not found" and 0 as a failed lookup, so callers need no separate case for
    // builds without JNI.
    if (found) *found = false;
    return 0;
}

#endif

}  // namespace eng
