#pragma once
// The mission objects' models, built into the program: each face in one
// picture of the pack it is drawn with ("Mission" or "mi_3dasu"), so a frame
// shows which picture each object drew. Built on first use; never freed.
#include <cstdint>

struct Action;
struct ObjectNode;

// Pictures of the "Mission" pack, in its order.
namespace MissionPicture {
enum : uint32_t {
    Flag00 = 0,      // flag00 ... flag06
    Signboard0 = 7,  // the five signboard pictures
    CardFront = 13,
    Coin = 16,       // jkr_t_64kinka
    Target = 17,     // target00
    SignFrame = 18,  // kanban01
};
}
constexpr uint32_t kMissionFlagPictures = 7;
constexpr uint32_t kMissionSignPictures = 5;
// Frames of the start card's action.
constexpr uint32_t kMissionCardFrames = 60;

struct MissionModelSet {
    ObjectNode* coin;                          // a disc lying flat, stood up when drawn
    ObjectNode* flag[kMissionFlagPictures];    // pole and cloth, one per picture
    ObjectNode* goal;                          // a target lying on the ground
    ObjectNode* sign[kMissionSignPictures];    // post and board, one per picture
    ObjectNode* person;                        // centred on its origin, 16 tall
    Action* card;                              // the start card, 10 wide and 14 tall, still
};
const MissionModelSet& MissionModels();
