// Q-705's drawing data and Steamvault's act-2 arena, the program's own
// while the stage's data does not give them: the machine's parts are boxes
// showing pictures of its pack "Q705" (the top 0, ring 1 1, the cannon
// ring 2, a cannon 3, a broken cannon 4, the base 5, its pistons 6, the
// missile 7), sized from its collision (two spheres of 35 from 20 above to
// 10 below its point) and its cannons' points (22.5 to 46.5 out, 20 up);
// the base's motion holds its tree still; the missile's two fins lie along
// its body at frame 0 and turn out to stand square from it by frame 9. The
// arena is a floor of 900 by 900 at 150 round the machine's point
// (0, -3600), where the player lands; Steamvault's act 2 lays it at the end
// of its road.
#include <vector>

#include "bosses/robots/q705/q705.h"
#include "core/bind/land_records.h"
#include "core/draw/stand_in_models.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "platform/kv/model.h"
#include "platform/kv/texture_manager.h"
#include "stages/common/quad_models.h"

Q705Models Q705Data;
TexList Q705TexList;

namespace {

QuadModelStore Store;
std::vector<LandEntry> Entries;
constexpr float kFloor = 150.0f;
constexpr float kReach = 450.0f;

ObjectNode* Part(Vec3 centre, Vec3 half, uint32_t picture) {
    return stand_in::TexturedBoxNode({centre, half}, picture);
}

// The missile's unfolding: the body holds still, each fin turns a quarter
// turn about y from folded (frame 0) to open (frame 9).
constexpr uint32_t kUnfoldFrames = 10;
constexpr int32_t kFolded = 16384;
MotionKeyRotation FinTurns[2][2] = {{{0, 0, kFolded, 0}, {kUnfoldFrames - 1, 0, 0, 0}},
                                    {{0, 0, -kFolded, 0}, {kUnfoldFrames - 1, 0, 0, 0}}};
MotionKeyEntry UnfoldKeys[6];
Motion UnfoldMotion;
Action UnfoldAction;

Action* BuildMissileUnfold() {
    ObjectNode* body = Part({0.0f, 0.0f, 0.0f}, {4.0f, 1.2f, 1.2f}, 7);
    ObjectNode* fins[2] = {Part({0.0f, 0.0f, 1.6f}, {0.5f, 0.15f, 1.6f}, 7),
                           Part({0.0f, 0.0f, -1.6f}, {0.5f, 0.15f, 1.6f}, 7)};
    for (ObjectNode* fin : fins) fin->position = {-3.0f, 0.0f, 0.0f};
    body->child = fins[0];
    fins[0]->sibling = fins[1];
    // One angle list per node in walk order: none for the body, then each fin's.
    UnfoldKeys[0].list = nullptr;
    UnfoldKeys[1].count = 0;
    for (int k = 0; k < 2; ++k) {
        UnfoldKeys[2 + 2 * k].list = FinTurns[k];
        UnfoldKeys[3 + 2 * k].count = 2;
    }
    UnfoldMotion = {UnfoldKeys, kUnfoldFrames, kKeyAngles, 1};
    UnfoldAction = {body, &UnfoldMotion};
    Q705Data.missile = body;
    return &UnfoldAction;
}

} // namespace

void BuildQ705Models() {
    if (Q705TexList.count == 0) LoadPvm("Q705", &Q705TexList);
    Q705Data.texlist = &Q705TexList;
    if (Q705Data.top != nullptr) return;
    Q705Data.top = Part({0.0f, 40.0f, 0.0f}, {18.0f, 12.0f, 18.0f}, 0);
    Q705Data.ring1 = Part({0.0f, 26.0f, 0.0f}, {26.0f, 3.0f, 26.0f}, 1);
    Q705Data.cannonRing = Part({0.0f, 20.0f, 0.0f}, {24.0f, 4.0f, 24.0f}, 2);
    Q705Data.cannon = Part({0.0f, 0.0f, 12.0f}, {3.5f, 3.5f, 12.0f}, 3);
    Q705Data.brokenCannon = Part({0.0f, -2.0f, 5.0f}, {3.0f, 2.0f, 5.0f}, 4);
    ObjectNode* pistons[6];
    for (int i = 0; i < 6; ++i) {
        const float x = (i % 3 - 1) * 16.0f, z = (i < 3 ? -1.0f : 1.0f) * 14.0f;
        pistons[i] = Part({x, -15.0f, z}, {4.0f, 12.0f, 4.0f}, 6);
        Q705Data.pistons[i] = pistons[i];
    }
    ObjectNode* body = Part({0.0f, -30.0f, 0.0f}, {32.0f, 12.0f, 32.0f}, 5);
    Q705Data.base = stand_in::Held(stand_in::Group({body, pistons[0], pistons[1], pistons[2], pistons[3], pistons[4],
                                                    pistons[5]}),
                                   1);
    Q705Data.missileUnfold = BuildMissileUnfold();
}

void ReleaseQ705Textures() { ReleaseTexlistSafe(&Q705TexList); }

void AddSteamvaultArenaLand(std::vector<LandEntry>& entries) {
    if (Entries.empty()) {
        const float step = 2.0f * kReach / 6.0f;
        for (int row = 0; row < 6; ++row) {
            for (int col = 0; col < 6; ++col) {
                const Vec3 corner{kQ705Point.x - kReach + step * col, kFloor, kQ705Point.z - kReach + step * row};
                Model* m = Store.Grid(corner, {step / 2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, step / 2.0f}, 2, 2,
                                      static_cast<uint32_t>((row + col) % 4), kMatTextured | kMatNoLighting);
                Store.AddLand(Entries, m, kLandSolid | kLandDrawable);
            }
        }
    }
    entries.insert(entries.end(), Entries.begin(), Entries.end());
}
