// provisional: replaced when the front end is built.
#include "frontend/screens/screens.h"

#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/draw/stage_lights.h"
#include "core/load/texture_packs.h"
#include "core/flow/game_mode.h"
#include "core/flow/game_state.h"
#include "core/input/game_input.h"
#include "core/flow/main_loop.h"
#include "core/flow/startup.h"
#include "core/task.h"
#include "events/duel.h"
#include "events/stage_select.h"
#include "frontend/hud/hud.h"
#include "platform/sound/music_player.h"
#include "platform/video/movie.h"

uint8_t DemoInputFlag = 0;
uint8_t DemoInputModeFlag = 0;
uint8_t MovieSeenFlags[6];
// The recorded input of the demo that plays (null: none loaded), its
// length, the next record, and the demo phase word (negative while the
// demo runs its stage).
static const DemoInputRecord* DemoInputRecords = nullptr;
static uint32_t DemoInputCount = 0;
uint32_t DemoInputIndex = 0;
static int32_t DemoPhaseWord = 0;

void PlayDemoInput() {
    if (DemoInputFlag == 0 || DemoPhaseWord >= 0 || DemoInputModeFlag != 1) return;
    const bool ended = DemoInputRecords == nullptr || DemoInputIndex >= DemoInputCount ||
                       DemoInputRecords[DemoInputIndex].held == 0xFFFFFFFFu;
    if (ended) {
        DemoInputFlag = 0;
        SetLevelChangeKind(LevelChange::Leave);
        ++DemoInputIndex;
        return;
    }
    const DemoInputRecord& r = DemoInputRecords[DemoInputIndex++];
    PadState& port = *GamePortPointers[0];
    port.held = (port.held & 0x8) | r.held;
    port.leftTrigger = r.leftTrigger;
    port.rightTrigger = r.rightTrigger;
    port.x1 = r.x;
    port.y1 = r.y;
    port.heldNot = r.heldNot;
    port.pressed = (port.pressed & 0x8) | r.pressed;
    port.released = r.released;
}

// The stage-select game mode of the title's debug buttons.
int32_t DemoModeStep() { return StageSelectModeStep(); }
void FreeDemoInput() {}





void StoryCreateCharacter(SceneSequenceRecord* r) { CreateCharacterTask(r); }
void StoryLoadCharacter(SceneSequenceRecord* r) { LoadCharacterForEvent(r); }
void StoryDeleteCharacter(SceneSequenceRecord* r) { DeleteCharacterTask(r); }
