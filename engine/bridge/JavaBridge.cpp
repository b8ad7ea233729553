// The bridge seam and its registry implementation.
#include "engine/bridge/JavaBridge.h"

namespace eng {
namespace {
// Routes calls for static Java methods to one installed bridge, or to a registry of C++ functions
// when none is installed. The choice is made at each get(), so a later install() affects the next
// caller but not references already held.
JavaBridge*& installed() {
    static JavaBridge* bridge = nullptr;
    return bridge;
}
}  // namespace

JavaBridge& JavaBridge::get() {
    return installed() ? *installed() : JavaBridgeRegistry::getInstance();
}

// Only the pointer is kept: install null or another bridge before destroying this one.
void JavaBridge::install(JavaBridge* bridge) { installed() = bridge; }

JavaBridgeRegistry& JavaBridgeRegistry::getInstance() {
    static JavaBridgeRegistry registry;
    return registry;
}

void JavaBridgeRegistry::registerMethod(const std::string& classPath, const std::string& name,
                                        const std::string& signature, Method method) {
    // The signature is part of the key, so "(I)V" and "(I)I" are separate entries. Registering the
    // same triple again replaces the earlier function.
    methods_[{classPath, name, signature}] = std::move(method);
}

bool JavaBridgeRegistry::hasStaticMethod(const std::string& classPath, const std::string& name,
                                         const std::string& signature) {
    return methods_.count({classPath, name, signature}) != 0;
}

int JavaBridgeRegistry::callStaticMethod(const std::string& classPath, const std::string& name,
                                         const std::string& signature, const std::vector<int>& args,
                                         bool* found) {
    auto it = methods_.find({classPath, name, signature});
    if (found) *found = it != methods_.end();
    if (it == methods_.end()) return 0;
    // Copy: a method may register or unregister others while it runs.
    Method method = it->second;
    return method(args);
}

}  // namespace eng
