// The font registry.
#include "engine/scene/FontRegistry.h"

#include "engine/base/FileUtils.h"

#include <sys/stat.h>

namespace eng {
namespace {

// Resolves a font name in order: the registered mapping, then an asset with a font file extension,
// then the default. The default is the path that was set or, failing that, the first system
// candidate found on disk. A registered or set path is returned as stored, without a check that
// the file exists. Mappings and default live in one shared instance, so clear() affects every user
// of it.
bool isFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The strict size test refuses a bare ".ttf" and keeps the subtraction from wrapping on short
// names. Case matters, so "a.Ttf" does not match.
bool hasFontExtension(const std::string& name) {
    auto endsWith = [&name](const char* ext) {
        std::string e(ext);
        return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    return endsWith(".ttf") || endsWith(".otf") || endsWith(".TTF") || endsWith(".OTF");
}

}  // namespace

FontRegistry& FontRegistry::getInstance() {
    static FontRegistry registry;
    return registry;
}

void FontRegistry::registerFont(const std::string& name, const std::string& path) {
    fonts_[name] = path;
}

void FontRegistry::unregisterFont(const std::string& name) { fonts_.erase(name); }

bool FontRegistry::isRegistered(const std::string& name) const { return fonts_.count(name) != 0; }

std::string FontRegistry::pathFor(const std::string& name) const {
    auto it = fonts_.find(name);
    if (it != fonts_.end()) return it->second;
    // Only names that look like font files are tried as assets, so a plain family name never
    // produces a "refused asset name" line.
    if (hasFontExtension(name) && FileUtils::getInstance().exists(name)) {
        return FileUtils::getInstance().fullPath(name);
    }
    return getDefaultFont();
}

std::string FontRegistry::getDefaultFont() const {
    if (!defaultFont_.empty()) return defaultFont_;
    // The result is not stored, so the disk is probed again on every call until a default is set.
    return firstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
                          "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"});
}

void FontRegistry::clear() {
    fonts_.clear();
    defaultFont_.clear();
}

std::string FontRegistry::firstExisting(std::initializer_list<const char*> candidates) {
    for (const char* path : candidates) {
        if (isFile(path)) return path;
    }
    return "";
}

}  // namespace eng
