#include "stages/steamvault/tanks.h"

#include "stages/steamvault/steamvault.h"

void CreateSteamvaultTankTasks() {
    LowerTankLevel = kSteamvaultDrainedHeight;
    Steamvault.TankState = kTankIdle;
    // pending: LowerTankTask()
    // pending: SideTankTask()
    // pending: UpperTankTask()
    // pending: TankColumn()
    // pending: CreateTankFloats()
}
