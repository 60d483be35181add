#include "stages/steamvault/cargo.h"

#include "stages/steamvault/steamvault.h"

void CreateSteamvaultCargoAreaTask() {
    Steamvault.CargoAreaActive = 0;
    Steamvault.CargoRideRequest = 0;
    SetSwitchFlag(kRideLeverFlag, 0);
    // pending: CargoAreaTask()
}
