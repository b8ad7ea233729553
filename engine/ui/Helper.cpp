// Widget-tree lookups.
#include "engine/ui/Helper.h"

#include "engine/scene/Node.h"

namespace eng {
namespace ui {

Node* findChildByTag(Node* root, int tag) { return root ? root->getChildByTag(tag) : nullptr; }

}  // namespace ui
}  // namespace eng
