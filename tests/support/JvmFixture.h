// The one embedded JVM of a test process, with the test SDK classes on its class path.
#pragma once

#include "engine/bridge/JavaBridgeJni.h"

#include <gtest/gtest.h>

#include <string>

#if defined(ENGINE_HAS_JNI) && defined(QUOBO_TEST_LIBJVM) && defined(QUOBO_TEST_JAVA_CLASSES)
#define QUOBO_TEST_HAS_JVM 1
#include <jni.h>

#include <dlfcn.h>
#endif

namespace testing_support {

constexpr const char* TEST_SDK_CLASS = "com/ravine/quobo/sdk/SdkManager";

#ifdef QUOBO_TEST_HAS_JVM

/// The process's JVM, started on first use (a process can hold only one, and it is never
/// destroyed). Null, with `why` saying so, when it cannot be started.
inline JavaVM* testJvm(std::string* why) {
    static std::string failure;
    static JavaVM* vm = []() -> JavaVM* {
        // Loaded at run time so that only the tests that need a JVM pay for one.
        void* library = dlopen(QUOBO_TEST_LIBJVM, RTLD_NOW | RTLD_GLOBAL);
        if (!library) {
            failure = std::string("cannot load the JVM library: ") + dlerror();
            return nullptr;
        }
        using CreateVm = jint (*)(JavaVM**, void**, void*);
        auto create = reinterpret_cast<CreateVm>(dlsym(library, "JNI_CreateJavaVM"));
        if (!create) {
            failure = "the JVM library has no JNI_CreateJavaVM";
            return nullptr;
        }
        std::string classPath = std::string("-Djava.class.path=") + QUOBO_TEST_JAVA_CLASSES;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},  // leave the process's signals to the tests
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("-Xmx64m"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = sizeof options / sizeof options[0];
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        jint rc = create(&created, reinterpret_cast<void**>(&env), &args);
        if (rc != JNI_OK) {
            failure = "JNI_CreateJavaVM failed with " + std::to_string(rc);
            return nullptr;
        }
        return created;
    }();
    if (!vm && why) *why = failure;
    return vm;
}

/// The JNIEnv of the calling thread (the test thread created the JVM, so it is attached).
inline JNIEnv* testEnv(JavaVM* vm) {
    JNIEnv* env = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

/// The test SDK's record of calls ("name(arg);..."), read straight from its static field.
inline std::string sdkCalls(JNIEnv* env) {
    jclass cls = env->FindClass(TEST_SDK_CLASS);
    if (!cls) return "<no class>";
    jfieldID field = env->GetStaticFieldID(cls, "calls", "Ljava/lang/String;");
    auto text = static_cast<jstring>(env->GetStaticObjectField(cls, field));
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string calls = chars ? chars : "";
    env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(cls);
    return calls;
}

/// Sets a static int or boolean field of the test SDK.
inline void setSdkInt(JNIEnv* env, const char* name, int value) {
    jclass cls = env->FindClass(TEST_SDK_CLASS);
    env->SetStaticIntField(cls, env->GetStaticFieldID(cls, name, "I"), value);
    env->DeleteLocalRef(cls);
}

inline void setSdkBool(JNIEnv* env, const char* name, bool value) {
    jclass cls = env->FindClass(TEST_SDK_CLASS);
    env->SetStaticBooleanField(cls, env->GetStaticFieldID(cls, name, "Z"),
                               value ? JNI_TRUE : JNI_FALSE);
    env->DeleteLocalRef(cls);
}

/// Puts the test SDK back to its first state.
inline void resetSdk(JNIEnv* env) {
    jclass cls = env->FindClass(TEST_SDK_CLASS);
    env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "reset", "()V"));
    env->DeleteLocalRef(cls);
}

/// Every JVM test: skipped, saying why, when no JVM can be started.
class JvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        vm = testJvm(&why);
        if (!vm) GTEST_SKIP() << "no JVM for this test: " << why;
        env = testEnv(vm);
        resetSdk(env);
    }

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
};

#endif

/// Why the JVM tests of a build without a JDK are skipped.
constexpr const char* NO_JDK_MESSAGE =
    "built without a JDK (install openjdk-17-jdk-headless and configure again): the JNI bridge "
    "is not tested";

}  // namespace testing_support
