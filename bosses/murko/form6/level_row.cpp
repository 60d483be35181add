// The sixth water fight's level row.
#include "objects/level_rows.h"

#include "bosses/murko/form6/murko6_level.h"
#include "core/ids.h"
#include "fields/clip_level.h"

namespace {

// The fight's land, sky and packs are the program's own: bound before the
// clip level trims its two land tables.
void BindAtClipLevel(int32_t clipLevel) {
    BindMurko6StageData();
    ApplyClipLevelB(clipLevel);
    ApplyClipLevelA(clipLevel);
}

} // namespace

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kMurko6Starts[] = {
    // The sixth water fight: on the platform, 150 from its centre, facing it.
    {Character::Zibex, 0, 0.0f, 747.0f, -235.0f, 0xC000},
    // Brakklod fights the sixth form in act 1, where the first character stands.
    {Character::Brakklod, 1, 0.0f, 747.0f, -235.0f, 0xC000},
    // Gub fishes in the sixth water fight at the platform's edge, 220 from its
    // centre (as far as the fight's leash lets him), facing the creature.
    {Character::Gub, 0, 0.0f, 747.0f, -165.0f, 0xC000},
};

constinit const LevelRow Murko6LevelRow =
    WithStarts(WithLand(PlayedLevelRow(Level::Murko6, MurkoForm6LevelMain, MurkoForm6Background,
                                       BindAtClipLevel, ArenaFiles({"18", 0, 2}), 30),
                        ProgramLand<2, 10>()),
               kMurko6Starts);
