// provisional: replaced when the player framework is built.
#include "player/camera.h"

TaskWork* CameraView = nullptr;
