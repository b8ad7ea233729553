// What a host's own cards (the desktop's stand-in for the platform SDK) take from the game: the
// class its methods are registered under, the game's veiled scene for a card and its sounds.
#pragma once

#include "engine/base/Types.h"

#include <string>

class GameContext;

namespace eng {
class Scene;
}

class HostCards {
public:
    /// The cards a host shows, named as the game's own panels are in the state dump.
    enum class Card { VIDEO, RANK, ABOUT, QUIT };

    /// The SDK class whose static methods the game calls.
    static const char* sdkClass();
    /// A scene for `card` over the running one: a still of it under `veil`, as the game's own
    /// dialogs look. Null when nothing runs.
    static eng::Scene* sceneOver(Card card, const eng::Color4B& veil);
    /// The SDK's answers, given as a platform's SDK gives them: through the game's two entry
    /// points, applied before the game's next frame.
    static void answerVideo(int id, int watched);
    static void answerExit();

    /// The sounds come from `game`, and follow its switches.
    explicit HostCards(GameContext& game) : game_(game) {}
    /// A button of a card pressed.
    void playButtonSound();
    /// A card opening.
    void playOpeningSound();
    /// The folder the game's progress is saved in, "" when it is kept in memory: a host keeps
    /// its own files of the same player there.
    std::string saveFolder() const;

private:
    GameContext& game_;
};
