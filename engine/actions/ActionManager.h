// Runs the actions of every node, pausable per node; owned by the director.
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();

    /// Starts `action` on `target` (the action is retained until it is done or removed).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    /// Steps every running action of every unpaused target by dt, in the order they were added;
    /// actions finished by the step are stopped and released.
    void update(float dt);

private:
    struct Entry {
        Action* action;
        Node* target;
        bool removed;
    };
    std::vector<Entry> entries_;
    std::unordered_set<const Node*> paused_;
    bool updating_ = false;
};

}  // namespace eng
