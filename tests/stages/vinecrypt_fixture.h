#pragma once
// The ruin's objects' tests start in play at one of its acts, with the
// stage's own data bound as start-up binds it.
#include "core/flow/game_state.h"
#include "core/flow/main_loop.h"
#include "core/ids.h"
#include "stages/vinecrypt/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

class VinecryptObjectTest : public StageObjectTest {
protected:
    void EnterAct(int act) {
        CurrentLevel = Level::Vinecrypt;
        CurrentAct = static_cast<int16_t>(act);
        GameState = PlayState::Play;
        BindVinecryptStageData();
    }
};
