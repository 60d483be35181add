#pragma once
// The steps the field camera views share: the opening that takes the
// camera and the controls, a shot put in place at once, and the hand-back.
#include <cstdint>

#include "platform/kv/math.h"

// A camera shot: its angles (x, y, z, 16-bit units) and its position.
struct FieldViewShot {
    int32_t angleX, angleY, angleZ;
    Vec3 position;
};

// Camera on, controls off, the scene running.
void FieldViewOpening();
// The camera moves to `shot` over `frames` along `curve` (0 frames: at once).
void FieldViewCamera(const FieldViewShot& shot, uint8_t curve = 1, int32_t frames = 0);
// Puts player 0 at `at`, leaving its heading as it is.
void FieldViewPlacePlayer(const Vec3& at);
// The view's music, then the 85 frames it is shown for.
void FieldViewMusicAndHold();
// The camera goes back to the field's and the controls to the player.
void FieldViewHandBack();

// Where the station views leave the player: (353, 0, 1605), heading 270 degrees.
constexpr Vec3 kFieldViewStationSpot = {353.0f, 0.0f, 1605.0f};
constexpr int32_t kFieldViewStationHeading = 49152;
// The station views' last shot, and the player put on the station spot.
void FieldViewToTheStation();

// A still view: the opening, player 0 put at `spot`, the camera at once on
// `view`, the music and the hold.
void FieldViewLook(const Vec3& spot, const FieldViewShot& view);
// Orlumbra's pan: the opening, the camera from the harbour up over the
// roofs in 130 frames, then the music and the hold; the player stays put.
void FieldViewOrlumbraPan();
// The camera put on `shot` and held there a frame, then handed back.
void FieldViewHandOverAt(const FieldViewShot& shot);
