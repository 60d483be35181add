#pragma once
// The white light the past's arrivals come out of (Torvy's and Gub's) and
// Ossra's saying ends in: what their clean-ups share.

// Frees the scene's sound slots and its white flash, stops the player and
// gives the camera and the controls back. A scene that made a cast of its
// own removes it before.
void EndWhiteLightScene();
