// The ZERO fight's level row: its arena and packs are the program's own, the
// clip level picks one set of its pieces, and its module's prologue
// (ZeroStagePrologue) installs the model-file buffer before its files load.
#include "objects/level_rows.h"

#include "bosses/robots/model_files/zero_model_file.h"
#include "bosses/robots/zero/zero.h"
#include "core/ids.h"

// Where each character starts the level's acts (core/flow/level_row.h).
constexpr LevelStart kZeroStarts[] = {
    // The ZERO fight, for every character: inside the fence, facing the robot.
    {Character::Zibex, 0, 0.0f, 752.09f, -265.89f, 0xC000},
    // Ryn, the same: inside the fence, 120 before the robot and facing it.
    {Character::Ryn, 0, 0.0f, 752.09f, -265.89f, 0xC000},
};

constinit const LevelRow ZeroLevelRow =
    WithStarts(WithLand(PlayedLevelRow(Level::Zero, ZeroLevelTask, ZeroBackgroundTask,
                                       BindThenClip<BindZeroStageData, ApplyClipLevelToZeroArena>,
                                       ArenaFiles({"zero", -1, 1}, InstallZeroFightHooks)),
                        ProgramLand<7>()),
               kZeroStarts);
