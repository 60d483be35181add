/*
 * Runs the hall's signboards, whose pictures step through shifted texture pairs while parts of
 * some turn or play a motion. HallBoardMain sets up a board on its first pass, gives it its shapes
 * and hands it to one of three exec and display pairs. An exec draws first, then moves its angles
 * or animation, steps the picture and registers the collision. Boards of a kind share models and
 * frame entries through JackorraBoards, so a picture shift is put on for one draw and taken off
 * again. BuildHallBoardModels has to fill JackorraBoards before the boards start, since they take
 * their share of the frame entries then.
 */
#include "stages/jackorra/hall_boards.h"

#include <cmath>
#include <deque>
#include <vector>

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stand_in_models.h"
#include "core/frame.h"
#include "core/task.h"
#include "core/work.h"
#include "objects/range_out.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/model.h"
#include "player/collision/collision_info.h"
#include "stages/jackorra/decorations.h"
#include "stages/jackorra/hall_kinds.h"
#include "stages/jackorra/jackorra.h"

HallBoardModels JackorraBoards{};

namespace {

constexpr uint8_t kKindCollision = 4;
constexpr uint8_t kLastFrame = 3;

// Angles are in 65536ths of a turn, so kShapeUpright, 16384, is a quarter turn.
CollisionEntry Shape(uint8_t type, float a, float b, Vec3 at, int32_t aboutX, int32_t aboutZ) {
    return {0, type, 0x77, 0, 0, at, a, b, 0.0f, 0, {aboutX, 0, aboutZ}};
}

// The order counts: TurningBoardExec turns entry 1 with the middle part and entry 2 with the top,
// while entry 0 stands still.
const CollisionEntry kSlotShapes[] = {
    Shape(kShapeCapsule, 8.0f, 1.0f, {0, 5.15f, 0.95f}, 0, kShapeUpright),
    Shape(kShapeOrientedCylinder, 10.0f, 1.5f, {0, 21.18f, 0}, 0, kShapeUpright),
    Shape(kShapeCapsule, 4.0f, 3.5f, {0, 35.7f, 0}, 0, kShapeUpright),
};
// Here entry 1 belongs to the top part, as the card sign has no middle one.
const CollisionEntry kCardShapes[] = {
    Shape(kShapeCapsule, 12.0f, 10.0f, {0, 14.6f, 0}, 0, 0),
    Shape(kShapeOrientedCylinder, 6.6f, 1.5f, {0, 34.75f, 0}, 0, kShapeUpright),
};
const CollisionEntry kPlainShapes[] = {
    Shape(kShapeOrientedCylinder, 26.8f, 3.2f, {-1.7f, 10.0f, 0.42f}, kShapeUpright, 0),
};
const CollisionEntry kAnimatedShapes[] = {
    Shape(kShapeOrientedCylinder, 25.0f, 3.7f, {16.36f, 15.5f, -1.5f}, kShapeUpright, 0),
    Shape(kShapeOrientedCylinder, 25.0f, 3.7f, {-17.0f, 15.5f, -1.16f}, kShapeUpright, 0),
};

// The kind in byte B, the picture frame in subMode, its counter in word A,
// the middle and top angles in the object word's halves, the animation's
// frame in word B.
HallBoard KindOf(const TaskWork* tw) { return static_cast<HallBoard>(tw->spareByteB); }
int K(const TaskWork* tw) { return static_cast<int>(KindOf(tw)); }
uint16_t& Middle(TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t& Top(TaskWork* tw) { return tw->objectHalves[1]; }
float& Animation(TaskWork* tw) { return tw->workFloatB; }

// Parameter 3 is the pitch: a frame lasts its whole part + 2 passes.
void StepPictures(TaskWork* tw) {
    // A parameter of 3 holds each picture for 5 passes; at -1 or below the picture changes on
    // every pass. Frames run from 0 to 3 and start again at 0.
    const FrameStep next = StepFrame({tw->subMode, tw->spareWord}, static_cast<int16_t>(tw->scale.z), kLastFrame);
    tw->subMode = next.frame;
    tw->spareWord = next.counter;
}

// Frame 0 is the model's own pictures and has no entries, hence the null. With 3 entries a frame,
// frame 2 starts at entry 3.
UvFrameEntry* FrameRow(const TaskWork* tw) {
    UvFrameEntry* all = JackorraBoards.frames[K(tw)];
    if (all == nullptr || tw->subMode == 0) return nullptr;
    return all + (tw->subMode - 1) * JackorraBoards.perFrame[K(tw)];
}

// Keeps the shifted pictures on for the length of a scope. Boards of a kind share their meshes but
// stand at their own frames, so a shift left on would show on the next board drawn.
struct PicturesShown {
    explicit PicturesShown(const TaskWork* tw) : row(FrameRow(tw)), count(JackorraBoards.perFrame[K(tw)]) {
        if (row != nullptr) ApplyUvFrameEntries(row, count);
    }
    ~PicturesShown() {
        if (row != nullptr) RestoreUvFrameEntries(row, count);
    }
    UvFrameEntry* row;
    int32_t count;
};

// Gives back as many entries as Start took: they are counted by user, and the shifted copies are
// freed with the last one.
void ReleaseBoard(Task* task) {
    const TaskWork* tw = task->work;
    if (JackorraBoards.frames[K(tw)] != nullptr)
        ReleaseUvFrameEntries(JackorraBoards.frames[K(tw)], kLastFrame * JackorraBoards.perFrame[K(tw)]);
}

// Just the yaw is used; a tilt in rotation.x or rotation.z does not reach the drawing.
void Place(const TaskWork* tw) {
    kvTranslate(nullptr, tw->position.x, tw->position.y, tw->position.z);
    if (tw->rotation.y) kvRotateY(nullptr, tw->rotation.y);
}

// Turns the part on a copy of the current matrix, so one part's angle does not carry over to the
// next. A missing part, such as the card sign's middle, is passed over.
void DrawTurned(ObjectNode* part, uint16_t angle) {
    if (part == nullptr) return;
    kvPushMatrixDup();
    if (angle) kvRotateY(nullptr, angle);
    DrawObjectCulled(part, 1.0f);
    kvPopMatrix1();
}

void Start(Task* task, HallBoard kind, const CollisionEntry* shapes, int32_t count) {
    TaskWork* tw = task->work;
    tw->spareByteB = static_cast<uint8_t>(kind);
    tw->subMode = 0;
    tw->spareWord = 0;
    // The neon panel comes with a count of 0 and gets no collision from here, which is why
    // PictureBoardExec tests for it.
    if (count > 0) InitCollision(task, shapes, count, kKindCollision);
    if (JackorraBoards.frames[K(tw)] != nullptr)
        InitUvFrameEntries(JackorraBoards.frames[K(tw)], kLastFrame * JackorraBoards.perFrame[K(tw)]);
    task->destructor = ReleaseBoard;
}

} // namespace

// The result is cut toward zero: 1 degree gives 182 and 90 degrees give 16384. A negative
// parameter turns the other way.
int32_t BoardTurnStep(float degrees) { return static_cast<int32_t>(degrees * 65536.0f / 360.0f); }
uint16_t BoardMiddleAngle(const TaskWork* tw) { return tw->objectHalves[0]; }
uint16_t BoardTopAngle(const TaskWork* tw) { return tw->objectHalves[1]; }
uint8_t BoardFrame(const TaskWork* tw) { return tw->subMode; }
float BoardAnimationFrame(const TaskWork* tw) { return tw->workFloatB; }

template <HallBoard Kind>
void HallBoardMain(Task* task) {
    if (KillIfOutOfRangeSq(task, kBoardRangeSq)) return;
    TaskWork* tw = task->work;
    switch (Kind) {
    case HallBoard::Slot:
    case HallBoard::Card:
        if (Kind == HallBoard::Slot) {
            tw->rotation.x = tw->rotation.z = 0;
            Start(task, Kind, kSlotShapes, 3);
        } else {
            Start(task, Kind, kCardShapes, 2);
        }
        Middle(tw) = 0;
        // 62351 of 65536 is about 342.5 degrees, so the top starts some 17.5 degrees behind the
        // middle part's 0.
        Top(tw) = kTopStartAngle;
        task->exec = TurningBoardExec;
        task->display = TurningBoardDisplay;
        break;
    case HallBoard::Neon:
    case HallBoard::Plain:
        if (Kind == HallBoard::Plain) tw->rotation.x = tw->rotation.z = 0;
        Start(task, Kind, kPlainShapes, Kind == HallBoard::Plain ? 1 : 0);
        task->exec = PictureBoardExec;
        task->display = PictureBoardDisplay;
        break;
    case HallBoard::Animated:
        tw->rotation.x = tw->rotation.z = 0;
        Start(task, Kind, kAnimatedShapes, 2);
        Animation(tw) = 0.0f;
        task->exec = AnimatedBoardExec;
        task->display = AnimatedBoardDisplay;
        break;
    }
}
template void HallBoardMain<HallBoard::Slot>(Task*);
template void HallBoardMain<HallBoard::Card>(Task*);
template void HallBoardMain<HallBoard::Neon>(Task*);
template void HallBoardMain<HallBoard::Plain>(Task*);
template void HallBoardMain<HallBoard::Animated>(Task*);

// Parameter 1 turns the top part, parameter 2 the middle one, in degrees a
// pass; the shapes on the parts turn with them about the upright.
void TurningBoardExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBoardRangeSq)) return;
    TaskWork* tw = task->work;
    // Drawing comes first, so it shows the angles as the previous pass left them, which are also
    // those its shapes were given.
    TurningBoardDisplay(task);
    // The 16-bit sum wraps at a full turn: 65500 + 182 gives 146.
    Top(tw) = static_cast<uint16_t>(Top(tw) + BoardTurnStep(tw->scale.x));
    Middle(tw) = static_cast<uint16_t>(Middle(tw) + BoardTurnStep(tw->scale.y));
    StepPictures(tw);
    if (tw->collision != nullptr && tw->collision->entries != nullptr) {
        CollisionEntry* e = tw->collision->entries;
        if (KindOf(tw) == HallBoard::Slot) {
            // The quarter turn is added on top of the part's angle and the mask keeps the sum
            // within one turn: 60000 + 16384 becomes 10848.
            e[1].rotation[0] = (Middle(tw) + kShapeUpright) & 0xFFFF;
            e[2].rotation[0] = Top(tw);
        } else {
            e[1].rotation[0] = (Top(tw) + kShapeUpright) & 0xFFFF;
        }
    }
    RegisterCollision(tw);
}

void TurningBoardDisplay(Task* task) {
    TaskWork* tw = task->work;
    // The middle and top tables have two places each, so this display is for kinds 0 and 1 alone.
    const int k = K(tw);
    if (LogicPassesLeft != 0 || JackorraBoards.base[k] == nullptr) return;
    if (KindOf(tw) == HallBoard::Slot && CheckObjectVisible(&tw->position, kBoardSeen) == 0) return;
    GetJackorraTexlist(kHallTexlistId);
    PicturesShown shown(tw);
    kvPushMatrix(nullptr);
    Place(tw);
    if (KindOf(tw) == HallBoard::Card) {
        // The changed depth compare covers the base only and is put back before the turning top is
        // drawn.
        kvSetZCompare(3);
        DrawObjectCulled(JackorraBoards.base[k], 1.0f);
        RestoreZCompare();
    } else {
        DrawObjectCulled(JackorraBoards.base[k], 1.0f);
    }
    DrawTurned(JackorraBoards.middle[k], Middle(tw));
    DrawTurned(JackorraBoards.top[k], Top(tw));
    kvPopMatrix1();
}

void PictureBoardExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBoardRangeSq)) return;
    TaskWork* tw = task->work;
    PictureBoardDisplay(task);
    StepPictures(tw);
    if (tw->collision != nullptr) RegisterCollision(tw);
}

void PictureBoardDisplay(Task* task) {
    TaskWork* tw = task->work;
    if (LogicPassesLeft != 0 || JackorraBoards.base[K(tw)] == nullptr) return;
    GetJackorraTexlist(kHallTexlistId);
    // Must be declared before the draw and live past it: its end, at the close of the function, is
    // what restores the meshes.
    PicturesShown shown(tw);
    kvPushMatrix(nullptr);
    Place(tw);
    DrawObjectCulled(JackorraBoards.base[K(tw)], 1.0f);
    kvPopMatrix1();
}

// Its animation runs at parameter 2's frames a pass, whichever its sign.
void AnimatedBoardExec(Task* task) {
    if (KillIfOutOfRangeSq(task, kBoardRangeSq)) return;
    TaskWork* tw = task->work;
    AnimatedBoardDisplay(task);
    const Action* action = JackorraBoards.animated;
    const float frames = action != nullptr && action->motion != nullptr ? static_cast<float>(action->motion->frameCount) : 1.0f;
    Animation(tw) += std::fabs(tw->scale.y);
    // Goes back to exactly 0 and drops the overshoot: with 30 frames and a step of 0.8, 29.6
    // becomes 30.4 and then 0. Without a motion the length counts as 1.
    if (Animation(tw) >= frames) Animation(tw) = 0.0f;
    StepPictures(tw);
    RegisterCollision(tw);
}

void AnimatedBoardDisplay(Task* task) {
    TaskWork* tw = task->work;
    // This kind has no entry in base; its model is reached through the action, so the action is
    // what is tested.
    if (LogicPassesLeft != 0 || JackorraBoards.animated == nullptr) return;
    if (CheckObjectVisible(&tw->position, kBoardSeen) == 0) return;
    GetJackorraTexlist(kHallTexlistId);
    PicturesShown shown(tw);
    kvPushMatrix(nullptr);
    Place(tw);
    kvSetZCompare(3);
    DrawAction(JackorraBoards.animated, Animation(tw));
    RestoreZCompare();
    kvPopMatrix1();
}

namespace {

// JackorraBoards.frames points into these vectors, so they are kept for the whole run. A deque
// leaves the earlier ones in place when another is added.
std::deque<std::vector<UvFrameEntry>> boardFrames;

// A board of `meshes` textured boxes stacked on its foot; its frames shift
// the first `perFrame` meshes' pictures by a quarter, a half and three
// quarters across.
ObjectNode* Board(int kind, uint32_t picture, stand_in::Extent e, int meshes, uint8_t perFrame) {
    std::vector<ModelMesh*> list;
    ObjectNode* root = StackedTexturedBoxes(e, meshes, picture, list);
    std::vector<UvFrameEntry>& t = boardFrames.emplace_back();
    for (uint16_t f = 1; f <= kLastFrame; ++f)
        for (int k = 0; k < perFrame; ++k) {
            ModelMesh* mesh = list[static_cast<size_t>(k % meshes)];
            // Each polygon has four pairs. The frame is the outer loop, so the entries of one
            // frame lie side by side, as FrameRow expects.
            t.push_back({mesh, static_cast<int16_t>(mesh->polygonCount * 4), static_cast<uint16_t>(64 * f), 0, 0, nullptr,
                         nullptr});
        }
    // Taken after the last push_back, since growing the vector can move its storage.
    JackorraBoards.frames[kind] = t.data();
    JackorraBoards.perFrame[kind] = perFrame;
    return root;
}

} // namespace

// Pictures 60-64 of the hall's pack: a slot sign, a card sign, a neon panel,
// a signboard and a lit board.
void BuildHallBoardModels() {
    // The indices are the HallBoard values. The turning parts are centred at the heights of their
    // collision shapes, 21.18 and 35.7 on the slot sign and 34.75 on the card sign, so a change to
    // one needs the same change to the other.
    HallBoardModels& m = JackorraBoards;
    m.base[0] = Board(0, 60, {{0, 5.0f, 0}, {8.0f, 5.0f, 2.0f}}, 3, 3);
    m.middle[0] = stand_in::TexturedBoxNode({{0, 21.18f, 0}, {10.0f, 1.5f, 10.0f}}, 60);
    m.top[0] = stand_in::TexturedBoxNode({{0, 35.7f, 0}, {12.0f, 3.5f, 1.0f}}, 60);
    m.base[1] = Board(1, 61, {{0, 7.0f, 0}, {12.0f, 7.0f, 2.0f}}, 3, 3);
    m.top[1] = stand_in::TexturedBoxNode({{0, 34.75f, 0}, {6.6f, 1.5f, 6.6f}}, 61);
    m.base[2] = Board(2, 62, {{0, 10.0f, 0}, {20.0f, 10.0f, 1.0f}}, 3, 3);
    m.base[3] = Board(3, 63, {{-1.7f, 5.0f, 0.42f}, {26.8f, 5.0f, 3.2f}}, 3, 3);
    // The lit board goes into animated alone, and base[4] stays null.
    ObjectNode* lit = Board(4, 64, {{0, 7.75f, -1.3f}, {34.0f, 7.75f, 3.7f}}, 2, 2);
    m.animated = stand_in::Held(lit, 30);
}
