// Runs the actions of every node, pausable per node; owned by the director.
#pragma once

#include "engine/base/Ref.h"

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class Action;
class Node;

/// Targets are not retained: a node removes its actions in its clean-up and destructor. Every
/// call is safe from inside a running action (a callback may stop any action, its own included,
/// remove its node or start new actions); a removed action is stopped at once and released after
/// the current update.
class ActionManager {
public:
    ~ActionManager();

    /// Starts `action` on `target` (the action is retained until it is done or removed); it
    /// first steps at the next update(), even when added during one. `paused` gives the target's
    /// state when it has no other actions; otherwise the target keeps its state. An action that
    /// is already running, or a null action or target, is refused with a log line.
    void addAction(Action* action, Node* target, bool paused);
    /// Stops and drops the action wherever it runs.
    void removeAction(Action* action);
    /// Stops and drops the first action of the target with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    /// The first running action of the target with the tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    /// Every running action of every target.
    size_t getNumberOfRunningActions() const { return running_.size(); }

    /// A paused target keeps its actions but they do not step. The state belongs with the
    /// actions: pausing a target that has none does nothing, and it is forgotten when the last
    /// one ends.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    /// Steps every running action of every unpaused target by dt, in the order they were added;
    /// actions finished by the step are stopped and released.
    void update(float dt);

private:
    struct Entry {
        Action* action;
        Node* target;
        bool removed;
    };
    /// Stops and drops the matching entries (only the first when `firstOnly`).
    void removeMatching(const std::function<bool(const Entry&)>& match, bool firstOnly);
    bool hasActions(const Node* target) const;
    /// Drops the paused state of a target that has no actions left.
    void forgetIfIdle(const Node* target);

    /// Marks the entry removed and keeps the counts below in step.
    void markRemoved(Entry& entry);

    std::vector<Entry> entries_;  // in the order added; removed ones wait for the end of update
    // The running (not removed) actions and how many each target has: starting, looking up and
    // removing by target cost nothing for the many nodes that have no actions.
    std::unordered_set<const Action*> running_;
    std::unordered_map<const Node*, size_t> perTarget_;
    std::unordered_set<const Node*> paused_;
    bool updating_ = false;
};

}  // namespace eng
