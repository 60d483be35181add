#pragma once
// The ice stage made current for tests of its objects: level 8 act 0, its
// stage data bound, and a camera view at the origin.
#include "core/draw/scene_state.h"
#include "core/ids.h"
#include "stages/glacimor/stage_data.h"
#include "tests/stages/stage_object_fixture.h"

class GlacimorStageTest : public StageObjectTest {
protected:
    void SetUp() override {
        StageObjectTest::SetUp();
        CurrentLevel = Level::Glacimor;
        CurrentAct = 0;
        BindGlacimorStageData();
        camera_ = {};
        CameraView = &camera_;
    }
    void TearDown() override {
        CameraView = nullptr;
        StageObjectTest::TearDown();
    }
    TaskWork camera_{};
};
