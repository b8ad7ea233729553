// Particle bursts.
#include "engine/scene/ParticleBurst.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace eng {

namespace {

// Turns the text of a property list into emitter settings and plays them with a fixed pool of
// child sprites. init() reads the file, checks that the picture loads and sizes the pool;
// onEnter() seeds the random engine and starts the updates. From then on update() counts up a
// fractional debt of particles, has emit() fill dead slots with them, and moves, scales and fades
// the live ones. Once emission is over and the pool is dead, update() unschedules itself and takes
// the node out of its parent.
constexpr float PI = 3.14159265358979f;
// A frame longer than this (a stall) is not spread into a flood of particles.
constexpr float MAX_STEP = 0.1f;

// The flat dictionary of a property list: key -> the text of its value element.
std::map<std::string, std::string> readDictionary(const std::string& text) {
    // Works by plain text search, one key and the element after it per round. Text that breaks off
    // halfway ends the loop and keeps the pairs read so far; a repeated key takes its last value.
    std::map<std::string, std::string> values;
    size_t at = text.find("<dict>");
    while (at != std::string::npos) {
        size_t key = text.find("<key>", at);
        if (key == std::string::npos) break;
        size_t keyEnd = text.find("</key>", key);
        if (keyEnd == std::string::npos) break;
        std::string name = text.substr(key + 5, keyEnd - key - 5);
        size_t open = text.find('<', keyEnd + 6);
        if (open == std::string::npos) break;
        size_t close = text.find('>', open);
        if (close == std::string::npos) break;
        std::string tag = text.substr(open + 1, close - open - 1);
        at = close + 1;
        if (tag == "true/" || tag == "false/") {
            values[name] = tag == "true/" ? "1" : "0";
            continue;
        }
        // An element of another kind is not stored. `at` already stands just past its opening tag,
        // so the search goes on inside it and keys nested there land in the same flat map.
        if (tag != "real" && tag != "integer" && tag != "string") continue;
        size_t valueEnd = text.find("</" + tag + ">", close);
        if (valueEnd == std::string::npos) break;
        values[name] = text.substr(close + 1, valueEnd - close - 1);
        at = valueEnd;
    }
    return values;
}

// strtof stops at the first character that cannot belong to a number, so "12px" gives 12. Text
// that does not start with a number, and inf or nan, give the fallback.
float number(const std::map<std::string, std::string>& values, const char* key, float fallback) {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    char* end = nullptr;
    float value = std::strtof(it->second.c_str(), &end);
    if (end == it->second.c_str() || !std::isfinite(value)) return fallback;
    return value;
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

}  // namespace

bool ParticleBurst::parseSettings(const std::string& text, Settings& out) {
    std::map<std::string, std::string> v = readDictionary(text);
    // Filled apart from `out`, which a rejected file leaves untouched.
    Settings s;
    s.duration = number(v, "duration", s.duration);
    float count = number(v, "maxParticles", 0);
    s.lifespan = number(v, "particleLifespan", 0);
    // A missing key reads as 0 and fails here. A lifespan above 0 is also what lets update()
    // divide by it.
    if (!(count >= 1) || !(s.lifespan > 0)) return false;
    // Caps the sprites one burst may hold, whatever the file says.
    s.maxParticles = static_cast<int>(std::min(count, 500.0f));
    s.lifespanVariance = number(v, "particleLifespanVariance", 0);
    s.angle = number(v, "angle", s.angle);
    s.angleVariance = number(v, "angleVariance", s.angleVariance);
    s.speed = number(v, "speed", s.speed);
    s.speedVariance = number(v, "speedVariance", 0);
    s.gravityX = number(v, "gravityx", 0);
    s.gravityY = number(v, "gravityy", 0);
    s.sourceVarianceX = number(v, "sourcePositionVariancex", 0);
    s.sourceVarianceY = number(v, "sourcePositionVariancey", 0);
    s.startSize = number(v, "startParticleSize", s.startSize);
    s.startSizeVariance = number(v, "startParticleSizeVariance", 0);
    s.finishSize = number(v, "finishParticleSize", s.finishSize);
    s.rotationStart = number(v, "rotationStart", 0);
    s.rotationEnd = number(v, "rotationEnd", 0);
    s.rotationEndVariance = number(v, "rotationEndVariance", 0);
    static const char* channels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        std::string c = channels[i];
        s.startColor[i] = clamp01(number(v, ("startColor" + c).c_str(), s.startColor[i]));
        s.startColorVariance[i] = number(v, ("startColorVariance" + c).c_str(), 0);
        s.finishColor[i] = clamp01(number(v, ("finishColor" + c).c_str(), s.finishColor[i]));
    }
    auto texture = v.find("textureFileName");
    if (texture != v.end()) s.textureFileName = texture->second;
    out = s;
    return true;
}

ParticleBurst* ParticleBurst::create(const std::string& file, const std::string& texture) {
    return eng::createNode<ParticleBurst>(file, texture);
}

bool ParticleBurst::init(const std::string& file, const std::string& texture) {
    if (!Node::init()) return false;
    std::string text;
    if (!eng::FileUtils::getInstance().readText(file, text)) return false;
    if (!parseSettings(text, settings_)) {
        eng::log("particles: %s holds no emitter settings", file.c_str());
        return false;
    }
    textureName_ =
        texture.empty() ? eng::FileUtils::directoryOf(file) + settings_.textureFileName : texture;
    // Loaded up front so that a missing picture fails init() rather than each emit(), and to learn
    // the width. The probe itself is not added to the node.
    eng::Sprite* probe = eng::Sprite::create(textureName_);
    if (!probe) {
        eng::log("particles: %s has no picture %s", file.c_str(), textureName_.c_str());
        return false;
    }
    pictureWidth_ = std::max(1.0f, probe->getContentSize().width);
    // A smaller share keeps at least one particle, so a burst still shows where it was.
    if (particleShare() < 1.0f) {
        // With 40 particles a share of 0.25 leaves 10; with 3 it gives 0.75, cut to 0 and raised
        // to 1. The emission rate in update() comes from this count and falls with it.
        settings_.maxParticles = std::max(
            1, static_cast<int>(static_cast<float>(settings_.maxParticles) * particleShare()));
    }
    particles_.resize(static_cast<size_t>(settings_.maxParticles));
    return true;
}

float& ParticleBurst::particleShare() {
    static float share = 1.0f;
    return share;
}

void ParticleBurst::setParticleShare(float share) {
    particleShare() = share >= 1.0f ? 1.0f : share > 0.0f ? share : 0.0f;
}

void ParticleBurst::onEnter() {
    Node::onEnter();
    if (!seeded_) {
        // Each burst sparkles its own way by where it stands, yet the same from run to run.
        seeded_ = true;
        // Whole points count, so 10.2 and 10.9 seed alike. The step through int keeps negative
        // positions defined, which a direct cast from float to unsigned would not. Only the
        // position at the first entry matters; a later entry carries on the same sequence.
        auto x = static_cast<unsigned>(static_cast<int>(getPositionX()));
        auto y = static_cast<unsigned>(static_cast<int>(getPositionY()));
        random_.seed(20251u ^ (x * 73856093u) ^ (y * 19349663u));
    }
    scheduleUpdate();
}

float ParticleBurst::uniform() {
    return static_cast<float>(random_() - random_.min()) /
           (static_cast<float>(random_.max() - random_.min()) + 1.0f);
}

float ParticleBurst::symmetric() { return uniform() * 2.0f - 1.0f; }

int ParticleBurst::getParticleCount() const {
    return static_cast<int>(std::count_if(particles_.begin(), particles_.end(),
                                          [](const Particle& p) { return p.alive; }));
}

bool ParticleBurst::isFinished() const {
    return settings_.duration >= 0 && elapsed_ >= settings_.duration && getParticleCount() == 0;
}

void ParticleBurst::emit() {
    auto slot = std::find_if(particles_.begin(), particles_.end(),
                             [](const Particle& p) { return !p.alive; });
    // With the pool full the particle is dropped, not postponed: update() has already taken it off
    // the debt.
    if (slot == particles_.end()) return;
    Particle& p = *slot;
    // A slot gets its sprite on first use and then only hides and shows it.
    if (!p.sprite) {
        p.sprite = eng::Sprite::create(textureName_);
        if (!p.sprite) return;
        addChild(p.sprite);
    }
    const Settings& s = settings_;
    p.alive = true;
    p.age = 0;
    // The floor matters when the variance exceeds the lifespan: 0.2 with a variance of 0.5 could
    // come out negative, and update() divides the age by this life.
    p.life = std::max(0.05f, s.lifespan + s.lifespanVariance * symmetric());
    p.position = eng::Vec2(s.sourceVarianceX * symmetric(), s.sourceVarianceY * symmetric());
    float angle = (s.angle + s.angleVariance * symmetric()) * PI / 180.0f;
    float speed = s.speed + s.speedVariance * symmetric();
    p.velocity = eng::Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
    p.size0 = std::max(0.0f, s.startSize + s.startSizeVariance * symmetric());
    p.size1 = std::max(0.0f, s.finishSize);
    p.rotation0 = s.rotationStart;
    p.rotation1 = s.rotationEnd + s.rotationEndVariance * symmetric();
    for (int i = 0; i < 4; ++i) {
        p.color0[i] = clamp01(s.startColor[i] + s.startColorVariance[i] * symmetric());
    }
    // Position, scale and colour are not set here, because update() emits before its particle
    // loop, which sets them in the same call.
    p.sprite->setVisible(true);
}

void ParticleBurst::update(float dt) {
    dt = std::min(std::max(dt, 0.0f), MAX_STEP);
    const Settings& s = settings_;
    // Read before the clock moves on, so the step that crosses the end of the duration still emits
    // in full.
    bool emitting = s.duration < 0 || elapsed_ < s.duration;
    elapsed_ += dt;
    if (emitting) {
        // With 40 particles and a lifespan of 1 s, a step of 1/60 s adds 0.67: the first update
        // emits nothing, the second reaches 1.33, emits one and carries 0.33 over.
        emitDebt_ += dt * static_cast<float>(s.maxParticles) / s.lifespan;
        while (emitDebt_ >= 1.0f) {
            emitDebt_ -= 1.0f;
            emit();
        }
    }

    for (Particle& p : particles_) {
        if (!p.alive) continue;
        p.age += dt;
        if (p.age >= p.life) {
            p.alive = false;
            p.sprite->setVisible(false);
            continue;
        }
        float t = p.age / p.life;
        p.velocity = p.velocity + eng::Vec2(s.gravityX, s.gravityY) * dt;
        p.position = p.position + p.velocity * dt;
        p.sprite->setPosition(p.position);
        // Sizes are widths in points: 16 with a picture 64 wide gives a scale of 0.25.
        p.sprite->setScale((p.size0 + (p.size1 - p.size0) * t) / pictureWidth_);
        p.sprite->setRotation(p.rotation0 + (p.rotation1 - p.rotation0) * t);
        // Both ends were clamped to 0..1 and t stays below 1 here, so the colour products fit a
        // byte.
        auto channel = [&](int i) { return p.color0[i] + (s.finishColor[i] - p.color0[i]) * t; };
        p.sprite->setColor(eng::Color3B(static_cast<uint8_t>(channel(0) * 255.0f),
                                        static_cast<uint8_t>(channel(1) * 255.0f),
                                        static_cast<uint8_t>(channel(2) * 255.0f)));
        p.sprite->setOpacity(static_cast<uint8_t>(clamp01(channel(3)) * 255.0f));
    }

    if (isFinished()) {
        // Done: the burst leaves its parent, kept alive until the frame's pool drains.
        unscheduleUpdate();
        // The extra reference has to come before the removal, since this method is still running
        // on the node.
        retain();
        autorelease();
        removeFromParent();
    }
}

}  // namespace eng
