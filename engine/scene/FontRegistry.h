// Font names to font files, with a fallback for names nobody registered.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

namespace eng {

/// Text labels ask for fonts by name ("Marker Felt"); the platform says which file each name is.
/// A name that was never registered is looked up as an asset font file ("fonts/x.ttf"), then
/// falls back to the default font. Main thread only.
class FontRegistry {
public:
    /// One per process: the platform maps its names once, and every label asks by name.
    static FontRegistry& getInstance();

    /// Maps `name` to a font file path (replacing an earlier mapping).
    void registerFont(const std::string& name, const std::string& path);
    void unregisterFont(const std::string& name);
    /// The file for `name`: the registered one, else an asset of that name ending in ".ttf" or
    /// ".otf", else the default font. "" when there is none.
    std::string pathFor(const std::string& name) const;
    bool isRegistered(const std::string& name) const;

    /// The fallback file. Until set, the first of the system's usual sans-serif fonts that exists.
    void setDefaultFont(const std::string& path) { defaultFont_ = path; }
    std::string getDefaultFont() const;

    /// Forgets every mapping and the chosen default (tests).
    void clear();

    /// The first path of `candidates` that names a readable file, or "".
    static std::string firstExisting(std::initializer_list<const char*> candidates);

private:
    std::map<std::string, std::string> fonts_;
    std::string defaultFont_;
};

}  // namespace eng
