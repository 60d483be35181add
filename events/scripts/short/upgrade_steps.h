#pragma once
// The steps every upgrade-item scene is built from. Each item's scene is a
// module of its own (ev0165.cpp ... ev0171.cpp) that calls these steps in
// its own order with its UpgradeSceneRow: the spot the character is put
// on, the camera's circle round it and its last shot, the light that winds
// down round the character along one of the four light paths, and the
// three or four poses it strikes. upgrade_steps.cpp holds the steps and the
// light paths.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "events/event_runtime.h"
#include "events/player_control.h"
#include "events/scripts/event_frame.h"
#include "events/scripts/event_ids.h"
#include "platform/kv/model.h"

struct Task;
struct TexList;

// The light's four ways, offsets from where it is made: it drops from
// above the character, winds round its body sinking, and leaves upward.
constexpr int32_t kUpgradeLightPathAPoints = 662;
constexpr int32_t kUpgradeLightPathBPoints = 483;
constexpr int32_t kUpgradeLightPathCPoints = 472;
constexpr int32_t kUpgradeLightPathDPoints = 771;
extern const ActorPath UpgradeLightPathA;
extern const ActorPath UpgradeLightPathB;
extern const ActorPath UpgradeLightPathC;
extern const ActorPath UpgradeLightPathD;

// Whose body the poses play on: Zibex, Torvy, Ryn and Gub play held poses
// of the program on their body tree; Brakklod and Q-702 play entries of
// their library's action table.
enum class UpgradeBody : uint8_t { Zibex, Torvy, Brakklod, Ryn, Q702, Gub };

// A pose: the held pose's length in frames, or the action table's entry
// for Brakklod and Q-702; then the queue's speed, mode byte and blend.
struct UpgradePose {
    int16_t lengthOrEntry;
    float speed;
    uint8_t mode;
    uint8_t blend;
};

// The camera's circle round the character: its look height, frames, the
// circle's height, the start and end pitch and yaw (the yaw runs as a plain
// integer, so it may sweep more than a turn) and the distance.
struct UpgradeOrbit {
    float lookHeight;
    int32_t frames;
    float height;
    int32_t startPitch, startYaw, endPitch, endYaw;
    float distance;
};

// The last shot: frames (0: none, the camera stays where the circle left
// it), position, angles and curve.
struct UpgradeLastShot {
    int32_t frames;
    Vec3 position;
    int32_t angleX, angleY, angleZ;
    uint8_t curve;
};

struct UpgradeSceneRow {
    EventId event;
    UpgradeBody body;
    Vec3 spot;                       // where the character is put
    int32_t angleX, heading, angleZ; // its rotation, in EV_SetAngle's form
    int16_t voice;                   // the naming line's voice
    UpgradeOrbit orbit;
    UpgradeLastShot lastShot;
    Vec3 lightOffset; // from the character's position, world axes
    const ActorPath* lightPath;
    float lightSpeed; // path points a frame
    std::array<UpgradePose, 4> poses;
    int32_t poseCount;
};

// The poses bound for a scene: the character's body with each held pose,
// or its library actions, and its own texture list.
struct UpgradeSceneCast {
    std::array<Motion, 4> motions;
    std::array<Action, 4> actions;
    std::array<const Action*, 4> poses;
    TexList* texlist;
};

// Binds a scene's poses and list; after the libraries are bound.
void BindUpgradeScene(const UpgradeSceneRow& row, UpgradeSceneCast& cast);

// The item scenes' voice before the item is named, and the sound that plays
// under the last shot.
constexpr int32_t kUpgradeCommonVoice = 1718;
constexpr int32_t kUpgradeShotSound = 760;
constexpr int32_t kUpgradeShotSoundFrames = 1800;

Task* UpgradeCharacter();
// 1: one sound slot, the camera, the controls, the scene registered, the
// character back to plain play.
void UpgradeOpening();
// 2: the character put on its spot, turned, a frame's wait.
void UpgradePlace(const UpgradeSceneRow& row);
// 2 for an item taken where it stands: only its heading is set.
void UpgradeTurnOnly(const UpgradeSceneRow& row);
// 3: the common voice after whatever plays, a frame's wait.
void UpgradeCommonVoice();
// 4: the first pose, once (a queue left empty by the opening is not cleared).
void UpgradeFirstPose(const UpgradeSceneCast& cast, const UpgradeSceneRow& row, bool clearQueue);
// 5: the camera's look at the character and its circle round it.
void UpgradeCircle(const UpgradeSceneRow& row);
// 6, 9: pose n (1 first) queued behind the one playing.
void UpgradeNextPose(const UpgradeSceneCast& cast, const UpgradeSceneRow& row, int32_t n);
// 7: ten frames, the common voice out, the naming voice and its line.
void UpgradeNamingLine(int32_t voice, const char* line);
// 8: the light made above the character and sent along its path.
void UpgradeLight(const UpgradeSceneRow& row, EventTaskRef& light, bool clearPathFirst = true);
// 10: the camera to the last shot.
void UpgradeLastShotMove(const UpgradeSceneRow& row);
// 11: sound 760, and later its fall to `target` over `frames`.
void UpgradeShotSound();
void UpgradeSoundFade(int32_t target, int32_t frames);
// 12 without the window's close: the light's path and the light freed.
void UpgradeFreeLight(EventTaskRef& light);

// The clean-up every item scene shares: the sound freed, each light's path
// cleared, the character back to plain play, the camera's look and follow
// off, the voice stopped and the window closed where the scene asks, each
// light freed, the camera returned and the controls on.
struct UpgradeCleanUpSteps {
    bool stopVoice;
    bool closeWindow;
    void (*afterSoundFreed)() = nullptr; // a scene's own undoing, in its place
    void (*afterPathCleared)() = nullptr;
};
void UpgradeCleanUp(std::initializer_list<EventTaskRef*> lights, UpgradeCleanUpSteps steps);

// An item scene's main: entering mode 1 its work is cleared and the scene
// plays; mode 2 runs its clean-up; any other mode does nothing.
template <class Work> void RunUpgradeScene(int32_t mode, Work& work, void (*play)(), void (*cleanUp)()) {
    if (mode == EventMode::Play) {
        ClearEventWork(work);
        play();
    } else if (mode == EventMode::CleanUp) {
        cleanUp();
    }
}
