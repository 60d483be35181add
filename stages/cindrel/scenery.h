#pragma once
// Cindrel's still props: fences, cages, boxes, pipes, graves, a chair, a
// sign, trees, the relay post and "o_komokosu". Most are the common placed
// objects given a tree, the stage's texture list and their collision
// shapes; the sign, the trees, the relay post and "o_komokosu" draw
// themselves. "Ex Rock" takes itself out on its first pass.
#include <cstdint>

struct Action;
struct ObjectNode;
struct Task;

enum CindrelProp : uint8_t {
    kPropSaku, kPropSaku2, kPropRouya, kPropTbox, kPropTsaku, // common scaled
    kPropPipeI, kPropPipeL, kPropPipeBox,                    // pipes
    kPropHaka, kPropChair,                                   // common
    kPropSoto,                                               // the fence without collision
    kPropSignboard, kPropTree1, kPropTree2, kPropKomokosu,   // their own draw
    kPropCount
};

// The props' trees (null: not drawn) and the relay post's action.
extern ObjectNode* CindrelPropModels[kPropCount];
extern Action* CindrelRelayAction;

template <int Kind>
void CindrelPropMain(Task* task);
void RelayPostMain(Task* task);
void ExRockMain(Task* task);
