// The library's JNI face: the JVM's load hook and the natives of com.ravine.quobo.GameLib.
// (The SDK's two callbacks are exported by the game's platform bridge itself.)
#include "engine/base/Log.h"
#include "engine/bridge/JavaBridgeJni.h"

#include "GameHost.h"

#include <jni.h>
#ifdef __ANDROID__
#include <android/log.h>
#endif

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace {

JavaVM* loadedVm = nullptr;
std::unique_ptr<eng::JavaBridgeJni> bridge;

GameHost& host() {
    // Made on first use and never destroyed: the JVM may unload the library at exit, after
    // static destructors would already have run.
    static GameHost* theHost = new GameHost();
    return *theHost;
}

// A Java string as UTF-8 ("" for null).
std::string text(JNIEnv* env, jstring value) {
    if (!value) return {};
    const char* chars = env->GetStringUTFChars(value, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return {};
    }
    std::string copy(chars);
    env->ReleaseStringUTFChars(value, chars);
    return copy;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    loadedVm = vm;
#ifdef __ANDROID__
    // An application's stderr goes nowhere: the log goes to the system log instead.
    eng::setLogSink([](const std::string& line) {
        __android_log_write(ANDROID_LOG_INFO, "quobo", line.c_str());
    });
#endif
    bridge = eng::JavaBridgeJni::create(vm);
    // The game calls its SDK through the engine's bridge: from now on that is this JVM.
    if (bridge) eng::JavaBridge::install(bridge.get());
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    eng::JavaBridge::install(nullptr);
    bridge.reset();
    loadedVm = nullptr;
}

JNIEXPORT jboolean JNICALL Java_com_ravine_quobo_GameLib_start(JNIEnv* env, jclass, jint width,
                                                               jint height, jstring assetsDir,
                                                               jstring dataDir, jboolean headless) {
    if (!loadedVm) {
        eng::log("host: the library was not loaded by a JVM");
        return JNI_FALSE;
    }
    GameHost::Options options;
    options.width = width;
    options.height = height;
    options.assetsDir = text(env, assetsDir);
    options.dataDir = text(env, dataDir);
    if (headless == JNI_TRUE) {
        options.surface = GameHost::Surface::NONE;
    } else {
#ifdef __ANDROID__
        // The activity's GLSurfaceView holds the context and calls every frame on its thread.
        options.surface = GameHost::Surface::HOST_CONTEXT;
#else
        options.surface = GameHost::Surface::WINDOW;
#endif
    }
    return host().start(options) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_ravine_quobo_GameLib_frame(JNIEnv*, jclass) { host().frame(); }

JNIEXPORT void JNICALL Java_com_ravine_quobo_GameLib_touch(JNIEnv*, jclass, jint phase, jint id,
                                                           jfloat x, jfloat y) {
    host().touch(phase, id, x, y);
}

JNIEXPORT void JNICALL Java_com_ravine_quobo_GameLib_key(JNIEnv*, jclass, jint code) {
    host().key(code);
}

JNIEXPORT void JNICALL Java_com_ravine_quobo_GameLib_background(JNIEnv*, jclass) {
    host().background();
}

JNIEXPORT void JNICALL Java_com_ravine_quobo_GameLib_foreground(JNIEnv*, jclass) {
    host().foreground();
}

JNIEXPORT void JNICALL Java_com_ravine_quobo_GameLib_resize(JNIEnv*, jclass, jint width,
                                                            jint height) {
    host().resize(width, height);
}

JNIEXPORT void JNICALL Java_com_ravine_quobo_GameLib_surfaceLost(JNIEnv*, jclass) {
    host().surfaceLost();
}

JNIEXPORT void JNICALL Java_com_ravine_quobo_GameLib_takeOverGameThread(JNIEnv*, jclass) {
    host().takeOverThread();
}

// The host's audio thread, not the game's: this reaches nothing but the host's mixer.
JNIEXPORT jint JNICALL Java_com_ravine_quobo_GameLib_audio(JNIEnv* env, jclass, jshortArray pcm) {
    if (!pcm) return 0;
    const jsize frames = env->GetArrayLength(pcm) / 2;
    // Mixed here and copied in, so the array is never pinned while the mixer waits on its lock.
    constexpr jsize CHUNK = 1024;
    int16_t chunk[CHUNK * 2];
    jsize written = 0;
    while (written < frames) {
        int got = host().audio(chunk, std::min(CHUNK, frames - written));
        if (got <= 0) break;
        env->SetShortArrayRegion(pcm, written * 2, got * 2, chunk);
        written += got;
    }
    return written;
}

JNIEXPORT jstring JNICALL Java_com_ravine_quobo_GameLib_snapshot(JNIEnv* env, jclass) {
    // "" when the game is not running or the call came off its thread; a state is never empty.
    std::string state = host().snapshot();
    return state.empty() ? nullptr : env->NewStringUTF(state.c_str());
}

JNIEXPORT void JNICALL Java_com_ravine_quobo_GameLib_stop(JNIEnv*, jclass) { host().stop(); }

}  // extern "C"
