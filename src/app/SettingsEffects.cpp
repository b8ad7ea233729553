// The options' effects on the engine.
#include "app/SettingsEffects.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/director/Director.h"
#include "engine/scene/ParticleBurst.h"

void SettingsEffects::apply(const Settings::Values& values) {
    // The game's own sound switch still decides whether anything plays; these set how loud.
    if (eng::AudioPlayer* player = eng::Director::getInstance()->getAudioPlayer()) {
        player->setMusicVolume(static_cast<float>(values.musicVolume) / 100.0f);
        player->setEffectsVolume(static_cast<float>(values.effectsVolume) / 100.0f);
    }
    eng::ParticleBurst::setParticleShare(values.reducedMotion ? REDUCED_PARTICLES : 1.0f);
}

void SettingsEffects::follow(Settings& settings) {
    settings.addListener([](const Settings::Values& v) { apply(v); });
    apply(settings.get());
}
