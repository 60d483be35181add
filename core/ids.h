#pragma once
// The game's numbered ids by name: levels, characters, button roles and the
// indices of a character's physics parameters. The numbers are the ones every
// per-level, per-character and per-role table is indexed by, so they never
// change; a bare number elsewhere is data (a table row, a file offset).
//
// Plain int constants in a namespace rather than enum classes: they are
// compared with the i16 and u8 fields the tables and work records keep, and
// used as case labels and array indices.

// Level numbers (0 to 42). 11, 13, 14, 30 and 31 name no level.
namespace Level {
inline constexpr int HammerGame = 0;
inline constexpr int Tidemarl = 1;
inline constexpr int Gusteryn = 2;
inline constexpr int Lumifair = 3;
inline constexpr int Rushvane = 4;
inline constexpr int Cindrel = 5;
inline constexpr int Aerolune = 6;
inline constexpr int Vinecrypt = 7;
inline constexpr int Glacimor = 8;
inline constexpr int Jackorra = 9;
inline constexpr int Forgemaw = 10;
inline constexpr int Steamvault = 12;
inline constexpr int Murko0 = 15; // the Murko boss forms, 15 to 18
inline constexpr int Murko2 = 16;
inline constexpr int Murko4 = 17;
inline constexpr int Murko6 = 18;
inline constexpr int MurkoFirst = Murko0;
inline constexpr int MurkoLast = Murko6;
inline constexpr int PerfectMurko = 19;
inline constexpr int Stingrax = 20;
inline constexpr int Stompax = 21;
inline constexpr int Coilrax = 22;
inline constexpr int Zero = 23;
inline constexpr int Q701 = 24;
inline constexpr int Q701R = 25;
inline constexpr int VellgroveFirst = 26; // Vellgrove, 26 to 28
inline constexpr int VellgroveLast = 28;
inline constexpr int SkarnholdOut = 29;
inline constexpr int SkarnholdIn = 32;
inline constexpr int Orlumbra = 33;
inline constexpr int Past = 34;
inline constexpr int Lumitrack = 35;
inline constexpr int NimbrelA = 36;
inline constexpr int NimbrelB = 37;
inline constexpr int Dunmarro = 38;
inline constexpr int GardenFirst = 39; // the garden, 39 to 42
inline constexpr int GardenRace = 42;  // the last garden level: the creature race
inline constexpr int GardenLast = 42;
inline constexpr int LastStage = 14;         // action stages are 1 to 14 (of which 11, 13, 14 are unused)
inline constexpr int BossFirst = MurkoFirst; // boss levels run from 15 to 25
inline constexpr int BossLast = Q701R;
inline constexpr int ListEnd = 43; // ends level-keyed lists
} // namespace Level

// Character numbers: the six playable characters and the two played only in
// certain scenes.
namespace Character {
inline constexpr int Zibex = 0;
inline constexpr int Graxol = 1;
inline constexpr int Torvy = 2;
inline constexpr int Brakklod = 3;
inline constexpr int Ossra = 4;
inline constexpr int Ryn = 5;
inline constexpr int Q702 = 6;
inline constexpr int Gub = 7;
} // namespace Character

// Indices into ButtonRoleMasks: the masks game code tests a pad against.
// Roles 1 and 5 are rewritten every frame by the input update.
namespace ButtonRole {
inline constexpr int None = 0;
inline constexpr int Attack = 1; // 0x402, or 0x2 in the garden
inline constexpr int Jump = 2;
inline constexpr int Role3 = 3;
inline constexpr int Role4 = 4;
inline constexpr int Grab = 5;
inline constexpr int Action = 6;
inline constexpr int Role7 = 7;
} // namespace ButtonRole

// Indices of the 33 values of a character's physics parameters, as copied into
// its PlayerWork. Parameter 0 is an integer; all others are floats.
namespace PhysParam {
inline constexpr int JumpHoldFrames = 0;
inline constexpr int SweepOffsetStep = 1;
inline constexpr int HorizontalSpeedCap = 2;
inline constexpr int VerticalSpeedCap = 3;
inline constexpr int DragThresholdSpeed = 4; // doubled by the speed-up
inline constexpr int PushSpeedLimit = 5;     // forward speed while pushing an object
inline constexpr int JumpSpeed = 6;          // read by the character modules
inline constexpr int DragStepUpSpeed = 7;    // from this upward speed the drag step replaces the air step
inline constexpr int SlideSpeed = 8;         // read by the character modules
inline constexpr int SpeedThreshold9 = 9;
inline constexpr int SpeedThreshold10 = 10;
inline constexpr int SpeedThreshold11 = 11;
inline constexpr int WallStopSpeed = 12;     // head-on wall stop
inline constexpr int PathRideSpeed = 13;     // also a speed threshold
inline constexpr int JumpHoldLift = 14;      // added to the up speed while the jump is held
inline constexpr int InputAcceleration = 15; // doubled by the speed-up
inline constexpr int AirAcceleration = 16;
inline constexpr int IdleDeceleration = 17;
inline constexpr int SkidDeceleration = 18; // also the water-state slow-down
inline constexpr int AirBrake = 19;         // in the air when the stick points back
inline constexpr int AirDragX = 20;
inline constexpr int DragX = 21;
inline constexpr int DragY = 22;
inline constexpr int DragZ = 23;
inline constexpr int FrictionFactor24 = 24;
inline constexpr int FrictionFactor25 = 25;
inline constexpr int FrictionFactor26 = 26; // doubled by the speed-up
inline constexpr int Unused27 = 27;
inline constexpr int BodyRadius = 28;
inline constexpr int BodyHeight = 29;
inline constexpr int Gravity = 30;
inline constexpr int HeadHeight = 31; // water test point, camera
inline constexpr int DisplayHeightOffset = 32;
inline constexpr int Count = 33;
} // namespace PhysParam
