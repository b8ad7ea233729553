// The Java bridge on a real JVM: static methods looked up and called through JNI.
#pragma once

#include "engine/bridge/JavaBridge.h"

#include <memory>
#include <string>
#include <vector>

#ifdef ENGINE_HAS_JNI
#include <jni.h>
#else
// Built without a JDK there is no JVM to reach; the type keeps the interface the same.
struct JavaVM;
#endif

namespace eng {

/// Calls static Java methods on the JNIEnv of the calling thread (a thread the JVM does not know
/// yet is attached on first use). Signatures take int arguments only and return int ("I") or
/// nothing ("V"); anything else is refused with one log line. A missing class or method clears
/// the JVM's pending exception and reports "not found"; an exception thrown by the method itself
/// is logged, cleared, and the call yields 0. Classes are held by global references and methods
/// are cached after the first lookup, so repeated calls cost one JNI call each.
/// Main thread only (the caches are not locked).
class JavaBridgeJni : public JavaBridge {
public:
    /// A bridge on `vm` (not owned; it must outlive the bridge). Null, with one log line, when
    /// `vm` is null or the engine was built without JNI.
    static std::unique_ptr<JavaBridgeJni> create(JavaVM* vm);
    /// True when the engine was built with JNI.
    static bool isAvailable();

    ~JavaBridgeJni() override;
    JavaBridgeJni(const JavaBridgeJni&) = delete;
    JavaBridgeJni& operator=(const JavaBridgeJni&) = delete;

    bool hasStaticMethod(const std::string& classPath, const std::string& name,
                         const std::string& signature) override;
    int callStaticMethod(const std::string& classPath, const std::string& name,
                         const std::string& signature, const std::vector<int>& args,
                         bool* found) override;

private:
    struct Impl;
    explicit JavaBridgeJni(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
