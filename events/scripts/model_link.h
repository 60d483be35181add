#pragma once
// A node's sibling link that a scene cuts or repoints and must put back.
// The link the model data holds is saved when the scene binds its model,
// as the node it leads to, so the clean-up restores it whatever the scene
// did, and a scene that never got to cut it restores what is already there.
#include "platform/kv/model.h"

class ModelLinkPatch {
public:
    // Saves the sibling link of `node` (null: a patch that does nothing).
    void Bind(ObjectNode* node) {
        node_ = node;
        saved_ = node ? node->sibling : nullptr;
    }
    // The link set to null: the nodes after it are not drawn.
    void Cut() {
        if (node_) node_->sibling = nullptr;
    }
    // The link led to another node.
    void Point(ObjectNode* to) {
        if (node_) node_->sibling = to;
    }
    // The saved link put back.
    void Restore() {
        if (node_) node_->sibling = saved_;
    }
    ObjectNode* Saved() const { return saved_; }
    // The link leads where the model data has it.
    bool Whole() const { return node_ == nullptr || node_->sibling == saved_; }

private:
    ObjectNode* node_ = nullptr;
    ObjectNode* saved_ = nullptr;
};
