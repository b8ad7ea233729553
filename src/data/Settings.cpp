// The options file: JSON with a format version, read once, written whole on every change.
#include "data/Settings.h"

#include "engine/base/KeepAside.h"
#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Moves a damaged file out of the way under a name nobody uses yet; nothing is deleted.
void keepAside(const std::string& path) {
    std::string aside;
    std::string error;
    if (!eng::keepAside(path, {}, aside, error)) {
        eng::log("settings: cannot keep '%s' aside: %s", path.c_str(), error.c_str());
        return;
    }
    eng::log("settings: '%s' is damaged; kept as '%s', defaults used", path.c_str(), aside.c_str());
}

// Why a file is there but cannot be read whole, or "" with `text` holding it. ENOENT (no file
// yet) leaves `missing` set. Never blocks: only a plain file is opened.
std::string readWhole(const std::string& path, std::string& text, bool& missing) {
    missing = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        missing = errno == ENOENT;
        return std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) return "not a plain file";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            std::string why = std::strerror(errno);
            ::close(fd);
            return why;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return "";
}

bool isSpeed(int speed) {
    const std::vector<int>& all = Settings::speeds();
    return std::find(all.begin(), all.end(), speed) != all.end();
}

// Mends values that come from code. A volume moves to the nearest bound, so 130 becomes 100,
// whereas a speed outside the list becomes the default. Values from the file go through take()
// instead, where a volume of 130 is rejected.
Settings::Values clamped(Settings::Values v) {
    v.musicVolume = std::clamp(v.musicVolume, 0, 100);
    v.effectsVolume = std::clamp(v.effectsVolume, 0, 100);
    if (!isSpeed(v.defaultSpeed)) v.defaultSpeed = Settings::Values().defaultSpeed;
    return v;
}

// One option from the file: its value when it has the right type and range, else the default
// (noted in `rejected`).
template <typename T, typename Valid>
void take(const nlohmann::json& doc, const char* key, T& out, Valid valid,
          std::vector<std::string>& rejected) {
    auto it = doc.find(key);
    // A missing option keeps its default and is not noted as rejected, so a file without it loads
    // quietly.
    if (it == doc.end()) return;
    // The type must match exactly: 80.0 is a float in JSON and is refused for a volume, as is the
    // text "80".
    bool typeOk = std::is_same<T, bool>::value ? it->is_boolean() : it->is_number_integer();
    if (typeOk) {
        // Integers beyond 32 bits would wrap in the conversion; refuse them first.
        if (!std::is_same<T, bool>::value) {
            long long wide = it->template get<long long>();
            if (wide < -2147483648LL || wide > 2147483647LL) typeOk = false;
        }
    }
    if (typeOk) {
        T value = it->template get<T>();
        if (valid(value)) {
            // Written only after every check, so a rejected option keeps the default that open()
            // put there.
            out = value;
            return;
        }
    }
    rejected.emplace_back(key);
}

}  // namespace

// Decides in set() whether anything changed. An option missing from this comparison could be
// changed without being saved or announced.
bool Settings::Values::operator==(const Values& o) const {
    return musicVolume == o.musicVolume && effectsVolume == o.effectsVolume &&
           aimGuide == o.aimGuide && defaultSpeed == o.defaultSpeed &&
           colourBlind == o.colourBlind && reducedMotion == o.reducedMotion;
}

// The one list of allowed speeds: the file check, the clamping and nextSpeed all use it, and its
// order is the order of the cycle.
const std::vector<int>& Settings::speeds() {
    static const std::vector<int> all = {1, 2, 4};
    return all;
}

int Settings::nextSpeed(int speed) {
    const std::vector<int>& all = speeds();
    auto at = std::find(all.begin(), all.end(), speed);
    // The first test keeps the increment away from the end of the list. So 1 gives 2, 2 gives 4, 4
    // starts again at 1, and an unlisted speed such as 3 also gives 1.
    if (at == all.end() || ++at == all.end()) return all.front();
    return *at;
}

void Settings::openInMemory() {
    path_.clear();
    values_ = Values();
    writable_ = true;
    warnedWrite_ = false;
}

bool Settings::open(const std::string& path, bool mayWrite) {
    path_ = path;
    values_ = Values();
    writable_ = mayWrite;
    warnedWrite_ = false;
    std::string text;
    bool missing = false;
    std::string unreadable = readWhole(path, text, missing);
    if (missing) return true;  // no file yet: the defaults, nothing to write
    if (!unreadable.empty()) {
        // Counting it as "no file yet" would replace the player's options at the next change.
        writable_ = false;
        eng::log(
            "settings: cannot read '%s' (%s); it is left as it is and this run's options "
            "are the defaults, kept in memory",
            path.c_str(), unreadable.c_str());
        return true;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    bool damaged = doc.is_discarded() || !doc.is_object();
    if (!damaged) {
        auto version = doc.find("formatVersion");
        damaged = version == doc.end() || !version->is_number_integer() ||
                  version->get<long long>() < 1 || version->get<long long>() > FORMAT_VERSION;
    }
    if (damaged) {
        keepAside(path);
        return false;
    }
    std::vector<std::string> rejected;
    auto volume = [](int v) { return v >= 0 && v <= 100; };
    auto any = [](bool) { return true; };
    take(doc, "musicVolume", values_.musicVolume, volume, rejected);
    take(doc, "effectsVolume", values_.effectsVolume, volume, rejected);
    take(doc, "aimGuide", values_.aimGuide, any, rejected);
    take(doc, "defaultSpeed", values_.defaultSpeed, isSpeed, rejected);
    take(doc, "colourBlind", values_.colourBlind, any, rejected);
    take(doc, "reducedMotion", values_.reducedMotion, any, rejected);
    if (!rejected.empty()) {
        std::string names;
        for (const std::string& name : rejected) names += (names.empty() ? "" : ", ") + name;
        eng::log("settings: '%s': %s out of range; default used", path.c_str(), names.c_str());
    }
    // The player may have made the file read-only to keep these options: a change of this run
    // must not replace it (renaming over it would).
    if (writable_ && ::access(path.c_str(), W_OK) != 0) {
        writable_ = false;
        eng::log(
            "settings: '%s' is read-only; it is left as it is and changes to the options "
            "hold for this run only",
            path.c_str());
    }
    return true;
}

void Settings::set(const Values& values) {
    Values next = clamped(values);
    // Compared after clamping: with the volume at 100, asking for 120 changes nothing, so nothing
    // is written and no listener is called.
    if (next == values_) return;
    values_ = next;
    // Comes after the assignment because it saves from values_. Its result is not used: the change
    // holds for this run even when the disk refuses it.
    write();
    // A copy: a listener may add or remove listeners.
    std::vector<Entry> listeners = listeners_;
    // Passes values_ as it stands at each call, so if one listener calls set(), those after it get
    // the newer values. A listener removed during the loop is still called this time.
    for (const Entry& entry : listeners) entry.listener(values_);
}

bool Settings::write() {
    if (path_.empty() || !writable_) return true;
    nlohmann::json doc = {
        {"formatVersion", FORMAT_VERSION},        {"musicVolume", values_.musicVolume},
        {"effectsVolume", values_.effectsVolume}, {"aimGuide", values_.aimGuide},
        {"defaultSpeed", values_.defaultSpeed},   {"colourBlind", values_.colourBlind},
        {"reducedMotion", values_.reducedMotion}};
    std::string temp = path_ + ".new";
    std::string failure;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << doc.dump(2) << "\n";
        out.flush();
        if (!out) failure = "cannot write '" + temp + "'";
    }
    if (failure.empty() && std::rename(temp.c_str(), path_.c_str()) != 0) {
        failure = "cannot replace '" + path_ + "': " + std::strerror(errno);
    }
    if (failure.empty()) return true;
    std::remove(temp.c_str());
    // Tried again at each change (the disk may have room then), but said once.
    if (!warnedWrite_) {
        eng::log("settings: %s; changes to the options hold for this run only", failure.c_str());
        warnedWrite_ = true;
    }
    return false;
}

int Settings::addListener(Listener listener) {
    // Ids count up and are not handed out again after a removal, so an old id cannot remove
    // someone else's listener.
    int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void Settings::removeListener(int id) {
    // An unknown id matches no entry and leaves the list unchanged, so removing twice does no
    // harm.
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const Entry& e) { return e.id == id; }),
                     listeners_.end());
}
