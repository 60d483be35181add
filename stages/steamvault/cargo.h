#pragma once
// The cargo cars of acts 2 and 3 and act 2's train ride in the hall high
// above the plant: the hall's task, the train and its cars, the rails that
// scroll under it, the ride floors, the fade and the start car.
void CreateSteamvaultCargoAreaTask();
