#pragma once
// The fallen robot and the freed birds: the wrecked Q-701 hangs in the air,
// tumbles and crashes; Q-702 walks up to it and is thrown back by a blast;
// sparks fly and a strip of lightning flares over the wreck, and when it is
// gone a grey bird flies out of it. Q-702, sparking, follows the bird,
// which lands beside it; memories flash past; the robot makes its last
// move and stands still as the birds fly up into the sky and all goes
// black.
#include <cstdint>

#include "events/scripts/event_frame.h"
#include "platform/kv/math.h"

struct ActorPath;
struct EventHeader;

// Where the robot's last carry leaves it, played, and a skip puts it: its
// rotation (0, 0x2000, 0) as the carry writes it.
constexpr Vec3 kEv00C7LeftAt = {36.5f, 745.0f, -194.38f};
constexpr int32_t kEv00C7LeftYaw = 0x2000;

struct Ev00C7Work {
    EventTaskRef picture;                // the memory picture, full screen
    EventTaskRef whiteFlash1, whiteFlash2;
    EventTaskRef blackFade1, blackFade2; // the black under the picture
    EventTaskRef finalFade;
    EventTaskRef robot;                  // the upgraded Q-701
    EventTaskRef grey, blue, pink;       // the birds
    EventTaskRef sparks1, sparks2;       // spinning-spark emitters
    EventTaskRef bolt1, bolt2;           // lightning strips
};
extern Ev00C7Work Ev00C7;

// The grey bird's two flights, in the world's coordinates.
extern const ActorPath Ev00C7GreyPath1, Ev00C7GreyPath2;

// Q-702 sent on its slow stagger to `to`, as it follows the grey bird.
void Ev00C7Q702StaggersTo(Vec3 to);

extern const EventHeader Ev00C7Header;
void Ev00C7Main(int32_t mode);
// Binds the scene's packs; after the libraries.
void BindEv00C7();
