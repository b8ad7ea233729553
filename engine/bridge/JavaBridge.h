// "Call a static method by class path, name and signature": the seam to the platform's Java side.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace eng {

/// A static method found by class path ("com/example/Foo"), name and JNI signature ("(I)V").
/// Arguments and results are ints: everything the game passes across is an int.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;
    /// True when the method exists.
    virtual bool hasStaticMethod(const std::string& classPath, const std::string& name,
                                 const std::string& signature) = 0;
    /// Calls it; `found` is false (and the result 0) when it does not exist.
    virtual int callStaticMethod(const std::string& classPath, const std::string& name,
                                 const std::string& signature, const std::vector<int>& args,
                                 bool* found) = 0;

    /// The bridge in use (the registry unless the platform installed its own).
    static JavaBridge& get();
    /// Installs a bridge (not owned); null restores the registry.
    static void install(JavaBridge* bridge);
};

/// The desktop and test bridge: methods are C++ functions registered under their Java names.
class JavaBridgeRegistry : public JavaBridge {
public:
    using Method = std::function<int(const std::vector<int>& args)>;

    /// One per process: JavaBridge::get() falls back to it, so what is registered answers all.
    static JavaBridgeRegistry& getInstance();

    void registerMethod(const std::string& classPath, const std::string& name,
                        const std::string& signature, Method method);
    void unregisterAll() { methods_.clear(); }

    bool hasStaticMethod(const std::string& classPath, const std::string& name,
                         const std::string& signature) override;
    int callStaticMethod(const std::string& classPath, const std::string& name,
                         const std::string& signature, const std::vector<int>& args,
                         bool* found) override;

private:
    std::map<std::tuple<std::string, std::string, std::string>, Method> methods_;
};

}  // namespace eng
