// The event camera: its interpolations, its channels and follow modes, the
// camera mode that runs it and its ownership by the scene that switched it on.
#include <cmath>

#include "event_fixture.h"

namespace {

using evtest::EventTest;

class EventCameraTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        cameraView.position = {1.0f, 2.0f, 3.0f};
        cameraView.rotation = {100, 200, 0};
        EV_CameraOn();
    }
    void TearDown() override {
        EV_CameraOff();
        EventTest::TearDown();
    }
    // One frame of the camera task in the event camera mode.
    void CameraFrame() {
        CameraModeParams params{};
        EventCameraMode(&params);
    }
};

struct InterpRow {
    uint8_t curve;
    int32_t frames;
    float start, end;
};
constexpr InterpRow kInterpRows[] = {
    {EventCurve::Linear, 7, 0.1f, 1234.567f},  {EventCurve::Cosine, 7, 0.1f, 1234.567f},
    {EventCurve::Linear, 3, -50.0f, 13.3f},    {EventCurve::Cosine, 90, -50.0f, 13.3f},
    {EventCurve::Linear, 1, 3.0f, -3.0f},      {EventCurve::Cosine, 1, 3.0f, -3.0f},
};

TEST_F(EventCameraTest, InterpolationsEndExactlyOnTheirTargets) {
    for (const InterpRow& r : kInterpRows) {
        SCOPED_TRACE(testing::Message() << int(r.curve) << " " << r.frames << " " << r.start << " " << r.end);
        float previous = r.start;
        for (int32_t s = 1; s <= r.frames; ++s) {
            const float v = EV_InterpFloat(r.curve, r.frames, s, r.start, r.end);
            EXPECT_TRUE(r.end > r.start ? v >= previous : v <= previous) << "step " << s;
            previous = v;
        }
        EXPECT_EQ(EV_InterpFloat(r.curve, r.frames, r.frames, r.start, r.end), r.end);
        const auto a = static_cast<int32_t>(r.start * 100), b = static_cast<int32_t>(r.end * 100);
        EXPECT_EQ(EV_InterpInt(r.curve, r.frames, r.frames, a, b), b);
    }
    // Linear integers truncate toward zero; cosine is a half turn: the middle is half way.
    EXPECT_EQ(EV_InterpInt(EventCurve::Linear, 3, 1, 0, -100), -33);
    EXPECT_EQ(EV_InterpInt(EventCurve::Cosine, 4, 2, 0, 1000), 500);
    EXPECT_NEAR(EV_InterpFloat(EventCurve::Cosine, 4, 1, 0.0f, 1.0f), (1.0f - std::cos(3.14159265f / 4)) / 2, 1e-3f);
    // Angles take the shorter way round.
    EXPECT_EQ(EV_InterpAngle(EventCurve::Linear, 2, 1, 0xF000, 0x1000), 0x10000);
    EXPECT_EQ(EV_InterpAngle(EventCurve::Linear, 2, 1, 0x1000, 0xF000), 0);
}

TEST_F(EventCameraTest, OnStartsFromTheCameraAndTheModeWritesTheView) {
    EXPECT_FLOAT_EQ(EventCamera.position.y, 2.0f);
    EXPECT_EQ(EventCamera.angles[1], 200);
    EXPECT_EQ(EventCamera.projection, kEventPerspective);
    EV_CameraMoveA(EventCurve::Linear, 4, 9.0f, 10.0f, 11.0f);
    EV_CameraMoveB(EventCurve::Linear, 2, 300, 400, 500);
    for (int i = 0; i < 3; ++i) CameraFrame();
    EXPECT_FLOAT_EQ(cameraView.position.x, 1.0f + 8.0f * 3 / 4);
    EXPECT_EQ(cameraView.rotation.y, 400);
    EXPECT_FLOAT_EQ(CameraData.position.x, cameraView.position.x);
    EXPECT_EQ(CameraData.angleZ, 500);
    CameraFrame();
    EXPECT_FLOAT_EQ(cameraView.position.z, 11.0f);
}

TEST_F(EventCameraTest, ZeroFramesJumpDuringTheCall) {
    EV_CameraMoveA(EventCurve::Cosine, 0, 7.0f, 8.0f, 9.0f);
    EXPECT_FLOAT_EQ(cameraView.position.x, 7.0f);
    EV_CameraMoveB(EventCurve::Linear, 0, 1, 2, 3);
    EXPECT_EQ(cameraView.rotation.x, 1);
    // The projection: 0 frames leaves it alone, 1 frame sets it on the next update.
    const int32_t before = CameraPerspective;
    EV_CameraPerspective(EventCurve::Linear, 0, 9000);
    CameraFrame();
    EXPECT_EQ(CameraPerspective, before);
    EV_CameraPerspective(EventCurve::Linear, 1, 9000);
    EXPECT_EQ(CameraPerspective, before);
    CameraFrame();
    EXPECT_EQ(CameraPerspective, 9000);
}

TEST_F(EventCameraTest, LookAtAPointAimsChannelB) {
    EV_CameraMoveA(EventCurve::Linear, 0, 0.0f, 0.0f, 0.0f);
    EV_CameraLookAtPoint(EventCurve::Linear, 0, 0.0f, 0.0f, -10.0f, 77);
    // Looking down -z: yaw atan2(0, 10) = 0; level pitch; the roll as given.
    EXPECT_EQ(cameraView.rotation.y, 0);
    EXPECT_EQ(cameraView.rotation.x, 0);
    EXPECT_EQ(cameraView.rotation.z, 77);
    EV_CameraLookAtPoint(EventCurve::Linear, 0, 10.0f, 10.0f, 0.0f, 0);
    EXPECT_NEAR(static_cast<int16_t>(cameraView.rotation.y), -16384, 2);
    EXPECT_NEAR(cameraView.rotation.x, 8192, 2);
}

TEST_F(EventCameraTest, FollowOrbitAndPath) {
    Task* target = CreateTask(kTaskWork, 5, NullFunction);
    target->work->position = {100.0f, 0.0f, 0.0f};
    // Follow: the end position moves with the task.
    EV_CameraMoveA(EventCurve::Linear, 0, 90.0f, 5.0f, 0.0f);
    EV_CameraFollowTask(target);
    target->work->position.x = 110.0f;
    CameraFrame();
    EXPECT_FLOAT_EQ(cameraView.position.x, 100.0f);
    EV_CameraFollowOff();
    // Orbit: after its frames the camera stays on the orbit point, following the task.
    EV_CameraOrbitTask(EventCurve::Linear, 2, target, 3.0f, 0, 0, 0, 10.0f, 0, 0, 0, 20.0f);
    CameraFrame();
    EXPECT_FLOAT_EQ(cameraView.position.z, 15.0f);
    for (int i = 0; i < 3; ++i) CameraFrame();
    EXPECT_FLOAT_EQ(cameraView.position.z, 20.0f);
    EXPECT_FLOAT_EQ(cameraView.position.y, 3.0f);
    target->work->position.x = 0.0f;
    CameraFrame();
    EXPECT_FLOAT_EQ(cameraView.position.x, 0.0f);
    EV_CameraFollowOff();
    // Path: it ends when the position reaches count - 1; the last step stays.
    static const CameraPathPoint kPoints[] = {{0, 0, 0, 0, 0.0f, 0.0f, 0.0f},
                                              {1000, 0, 0, 0, 10.0f, 0.0f, 0.0f},
                                              {2000, 0, 0, 0, 20.0f, 0.0f, 0.0f}};
    static const CameraPath kPath = {0, 3.0f, kPoints};
    EV_CameraFollowPath(&kPath, 0.5f);
    for (int i = 0; i < 10; ++i) CameraFrame();
    EXPECT_EQ(EventCamera.followMode, EventFollow::None);
    EXPECT_FLOAT_EQ(cameraView.position.x, 15.0f);
    EXPECT_EQ(cameraView.rotation.y, 1500);
}

TEST_F(EventCameraTest, OnlyTheOwningSceneSwitchesTheCameraOff) {
    // Switched on outside any scene: a scene cannot switch it off.
    static int offCalls;
    offCalls = 0;
    const EventHeader header = {[](int32_t mode) {
                                    if (mode != EventMode::Play) return;
                                    EV_CameraOff();
                                    ++offCalls;
                                    EV_Wait(1);
                                },
                                nullptr};
    StartScript(0x30, &header);
    ASSERT_TRUE(FinishScene());
    EXPECT_EQ(offCalls, 1);
    EXPECT_EQ(CameraCtrl.modeFunc, EventCameraMode);
    EV_CameraOff();
    // A scene that switches it on gives it back when its thread ends.
    const EventHeader owner = {[](int32_t mode) {
                                   if (mode != EventMode::Play) return;
                                   EV_CameraOn();
                                   EV_Wait(2);
                               },
                               nullptr};
    StartScript(0x31, &owner);
    Passes(2);
    EXPECT_EQ(EventCamera.owner, &EventSlot);
    EXPECT_EQ(CameraCtrl.modeFunc, EventCameraMode);
    ASSERT_TRUE(FinishScene());
    EXPECT_EQ(EventCamera.owner, nullptr);
    EXPECT_NE(CameraCtrl.modeFunc, EventCameraMode);
}

} // namespace
