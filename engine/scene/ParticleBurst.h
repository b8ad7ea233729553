// A burst of particles read from a particle file (sparks, confetti), gone once it has played.
#pragma once

#include "engine/scene/Node.h"

#include <random>
#include <string>
#include <vector>

namespace eng {

class Sprite;

/// A particle file is a property list holding one flat dictionary of emitter settings
/// (<key>name</key> followed by <real>, <integer> or <string>): "duration" (seconds of
/// emission, -1 for ever), "maxParticles", "particleLifespan" and "particleLifespanVariance"
/// (seconds), "angle" and "angleVariance" (degrees, 0 to the right, counter-clockwise),
/// "speed" and "speedVariance" (points per second), "gravityx", "gravityy",
/// "sourcePositionVariancex", "sourcePositionVariancey", "startParticleSize",
/// "startParticleSizeVariance", "finishParticleSize", "rotationStart", "rotationEnd" and
/// "rotationEndVariance", the colours "startColorRed" .. "startColorAlpha" and
/// "finishColorRed" .. "finishColorAlpha" (0..1) with "startColorVarianceRed" .. , and
/// "textureFileName". Particles are emitted at maxParticles / particleLifespan per second and
/// move in the burst's own space; once its emission has ended and the last particle has died
/// the burst removes itself from its parent. Its random draws are its own, so a burst never
/// changes the game's sequence of draws.
class ParticleBurst : public eng::Node {
public:
    struct Settings {
        float duration = 0.5f;
        int maxParticles = 40;
        float lifespan = 1.0f, lifespanVariance = 0.0f;
        float angle = 90.0f, angleVariance = 180.0f;
        float speed = 100.0f, speedVariance = 0.0f;
        float gravityX = 0.0f, gravityY = 0.0f;
        float sourceVarianceX = 0.0f, sourceVarianceY = 0.0f;
        float startSize = 16.0f, startSizeVariance = 0.0f, finishSize = 0.0f;
        float rotationStart = 0.0f, rotationEnd = 0.0f, rotationEndVariance = 0.0f;
        float startColor[4] = {1, 1, 1, 1};
        float startColorVariance[4] = {0, 0, 0, 0};
        float finishColor[4] = {1, 1, 1, 0};
        std::string textureFileName;
    };

    /// The burst of the particle file `file` drawn with the picture `texture` (asset names;
    /// an empty texture takes the file's "textureFileName"). Null (one log line) when the file
    /// is missing or holds no emitter settings, or the picture cannot be loaded. It starts
    /// emitting once it is part of the running scene.
    static ParticleBurst* create(const std::string& file, const std::string& texture);
    bool init(const std::string& file, const std::string& texture);
    using Node::init;

    /// Reads the settings of a particle file's text; false when it holds no dictionary with
    /// at least "maxParticles" and "particleLifespan" above 0.
    static bool parseSettings(const std::string& text, Settings& out);

    void update(float dt) override;
    void onEnter() override;

    /// The share of each file's "maxParticles" that bursts made from now on emit, 0..1 (1,
    /// the start, is all of them); at least one particle is always kept.
    static void setParticleShare(float share);
    static float getParticleShare() { return particleShare(); }

    /// Particles alive now.
    int getParticleCount() const;
    /// True once the emission has ended and every particle has died.
    bool isFinished() const;
    const Settings& getSettings() const { return settings_; }

public:
    ParticleBurst() = default;

private:
    static float& particleShare();

    struct Particle {
        eng::Sprite* sprite = nullptr;  // child of the burst, reused when the particle dies
        bool alive = false;
        float age = 0, life = 1;
        eng::Vec2 position, velocity;
        float size0 = 0, size1 = 0;
        float rotation0 = 0, rotation1 = 0;
        float color0[4] = {1, 1, 1, 1};
    };

    void emit();
    float uniform();    // [0, 1)
    float symmetric();  // [-1, 1)

    Settings settings_;
    std::string textureName_;
    float pictureWidth_ = 1;
    std::vector<Particle> particles_;
    float elapsed_ = 0;
    float emitDebt_ = 0;
    std::minstd_rand random_{20251};
    bool seeded_ = false;
};

}  // namespace eng
