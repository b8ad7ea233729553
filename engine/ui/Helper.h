// Lookups over widget trees built from UI files.
#pragma once

#include "engine/scene/Node.h"

namespace eng {
namespace ui {

/// The first direct child of `root` with the tag, or null (also for a null root). Children of
/// children are not searched: the controls a panel binds sit right under its UI file's root.
Node* findChildByTag(Node* root, int tag);

/// The same, as a T (null when the child is of another kind).
template <typename T>
T* findChildByTag(Node* root, int tag) {
    return dynamic_cast<T*>(findChildByTag(root, tag));
}

}  // namespace ui
}  // namespace eng
