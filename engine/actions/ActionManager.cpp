// The action manager: steps actions in the order they were added, pausable per target.
#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/base/Log.h"

namespace eng {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        log("actions: an action needs both an action and a target");
        return;
    }
    if (running_.count(action) > 0) {
        log("actions: an action that is already running was started again");
        return;
    }
    if (!hasActions(target) && paused) paused_.insert(target);
    action->retain();
    entries_.push_back({action, target, false});
    running_.insert(action);
    ++perTarget_[target];
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr || running_.count(action) == 0) return;
    removeMatching([action](const Entry& entry) { return entry.action == action; }, true);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!hasActions(target)) return;
    removeMatching(
        [tag, target](const Entry& entry) {
            return entry.target == target && entry.action->getTag() == tag;
        },
        true);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (target == nullptr || !hasActions(target)) return;
    removeMatching([target](const Entry& entry) { return entry.target == target; }, false);
}

void ActionManager::removeAllActions() {
    removeMatching([](const Entry&) { return true; }, false);
    paused_.clear();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!hasActions(target)) return nullptr;
    for (const Entry& entry : entries_) {
        if (!entry.removed && entry.target == target && entry.action->getTag() == tag) {
            return entry.action;
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = perTarget_.find(target);
    return it == perTarget_.end() ? 0 : it->second;
}

void ActionManager::pauseTarget(Node* target) {
    if (hasActions(target)) paused_.insert(target);
}

void ActionManager::resumeTarget(Node* target) { paused_.erase(target); }

bool ActionManager::isTargetPaused(const Node* target) const { return paused_.count(target) > 0; }

void ActionManager::update(float dt) {
    if (updating_) return;
    updating_ = true;
    // Actions added by the steps land past `count` and wait for the next update. Entries are
    // read by index each time: adding may reallocate the list.
    const size_t count = entries_.size();
    bool anyRemoved = false;
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed) {
            anyRemoved = true;
            continue;
        }
        Node* target = entries_[i].target;
        if (!paused_.empty() && paused_.count(target) > 0) continue;
        Action* action = entries_[i].action;
        action->step(dt);
        if (entries_[i].removed) {
            anyRemoved = true;
            continue;
        }
        if (action->isDone()) {
            markRemoved(entries_[i]);
            anyRemoved = true;
            action->stop();
            forgetIfIdle(target);
        }
    }
    updating_ = false;
    if (!anyRemoved) return;

    // Releasing can destroy actions whose callbacks hold nodes, and those nodes remove their
    // actions on the way out: the list is settled before any release.
    std::vector<Action*> dead;
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed) {
            dead.push_back(entries_[i].action);
        } else {
            entries_[kept++] = entries_[i];
        }
    }
    entries_.resize(kept);
    for (Action* action : dead) action->release();
}

void ActionManager::removeMatching(const std::function<bool(const Entry&)>& match, bool firstOnly) {
    std::vector<Entry> taken;
    for (Entry& entry : entries_) {
        if (entry.removed || !match(entry)) continue;
        markRemoved(entry);
        taken.push_back(entry);
        if (firstOnly) break;
    }
    if (taken.empty()) return;
    if (!updating_) {
        // Outside an update nothing is stepping, so the entries can go now; inside one the
        // action may be on the stack and is released when the update ends.
        size_t kept = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].removed) entries_[kept++] = entries_[i];
        }
        entries_.resize(kept);
    }
    for (const Entry& entry : taken) entry.action->stop();
    for (const Entry& entry : taken) forgetIfIdle(entry.target);
    if (!updating_) {
        for (const Entry& entry : taken) entry.action->release();
    }
}

bool ActionManager::hasActions(const Node* target) const { return perTarget_.count(target) > 0; }

void ActionManager::markRemoved(Entry& entry) {
    entry.removed = true;
    running_.erase(entry.action);
    auto it = perTarget_.find(entry.target);
    if (it != perTarget_.end() && --it->second == 0) perTarget_.erase(it);
}

void ActionManager::forgetIfIdle(const Node* target) {
    if (!paused_.empty() && !hasActions(target)) paused_.erase(target);
}

}  // namespace eng
