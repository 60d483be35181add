#pragma once
// The event flags with a fixed meaning, by name. The 512 flags are kept in
// the save file by number, so the numbers never change. Flags 0 to 63 are
// the scene's own (cleared whenever a field scene is entered); the rest
// carry the story: who is unlocked, whose story is done, the items found,
// the stages each character cleared and the doors the story has opened.
//
// A flag a story script sets and only its own field reads stays a number in
// that script, or is named where its field tests it.

namespace StoryFlag {
inline constexpr int SceneLocalCount = 64;

// Characters unlocked for play; Zibex's is set by every new game.
inline constexpr int ZibexUnlocked = 65;
inline constexpr int TorvyUnlocked = 66;
inline constexpr int BrakklodUnlocked = 67;
inline constexpr int RynUnlocked = 68;
inline constexpr int Q702Unlocked = 69;
inline constexpr int GubUnlocked = 70;

// Whole stories finished; the last story opens once all six are.
inline constexpr int AllStoriesComplete = 71;
inline constexpr int ZibexStoryComplete = 72;
inline constexpr int TorvyStoryComplete = 73;
inline constexpr int BrakklodStoryComplete = 74;
inline constexpr int RynStoryComplete = 75;
inline constexpr int Q702StoryComplete = 76;
inline constexpr int GubStoryComplete = 77;
inline constexpr int FinalStoryComplete = 78; // the final boss was beaten

// The special eggs and ball delivered to the garden.
inline constexpr int EggDelivered = 79;
inline constexpr int SecondEggDelivered = 80;
inline constexpr int BallDelivered = 81;

// A character's gardens are open: set as his story ends, cleared while a
// part of it keeps him from them.
inline constexpr int ZibexGardensOpen = 82;
inline constexpr int TorvyGardensOpen = 83;
inline constexpr int BrakklodGardensOpen = 84;
inline constexpr int RynGardensOpen = 85;
inline constexpr int Q702GardensOpen = 86;
inline constexpr int GubGardensOpen = 87;

inline constexpr int FinalStorySelected = 88; // mirrors the final-story switch
inline constexpr int MetalZibexOpen = 89;     // the robot double in trial play

// Each character's key (the texture set of Skarnhold outside reads it).
inline constexpr int ZibexKey = 147;
inline constexpr int TorvyKey = 210;
inline constexpr int BrakklodKey = 271;
inline constexpr int RynKey = 333;
inline constexpr int Q702Key = 396;
inline constexpr int GubKey = 459;

// The upgrade items found; a player takes their bits when he is made.
inline constexpr int LightSpeedShoes = 141;
inline constexpr int CrystalRing = 142;
inline constexpr int AncientLight = 159;
inline constexpr int JetAnklet = 205;
inline constexpr int RhythmBadge = 219;
inline constexpr int ShovelClaw = 281;
inline constexpr int FightingGloves = 282;
inline constexpr int WarriorFeather = 338;
inline constexpr int LongHammer = 350;
inline constexpr int JetBooster = 393;
inline constexpr int LaserBlaster = 394;
inline constexpr int LifeBelt = 464;
inline constexpr int PowerRod = 465;
// Gub's four lures, one found in each of these levels.
inline constexpr int GubLureSkarnhold = 478;
inline constexpr int GubLureGlacimor = 479;
inline constexpr int GubLureVellgrove = 480;
inline constexpr int GubLureOrlumbra = 481;

// Ryn scored 2000 at the castle's hammer game; her story goes on from it.
inline constexpr int RynHammerCongratulated = 331;

// Vellgrove's street barricade and hotel doors open for a character.
inline constexpr int ZibexBarricadeGone = 128;
inline constexpr int TorvyBarricadeGone = 192;
inline constexpr int ZibexHotelFront = 129;
inline constexpr int TorvyHotelFront = 193;
inline constexpr int BrakklodHotelFront = 257;
inline constexpr int RynHotelFront = 320;
inline constexpr int Q702HotelFront = 384;
inline constexpr int GubHotelFront = 448;
inline constexpr int ZibexHotelBack = 134;
inline constexpr int TorvyHotelBack = 194;
inline constexpr int BrakklodHotelBack = 258;
inline constexpr int RynHotelBack = 321;
inline constexpr int GubHotelBack = 449;
inline constexpr int GubKeyBlockDone = 454; // both keys seated; opens the hotel pool for him
// The office open for Brakklod; the button that opens Jackorra's door pressed.
inline constexpr int BrakklodOffice = 256;
inline constexpr int ZibexJackorraButton = 135;
inline constexpr int TorvyJackorraButton = 197;
inline constexpr int BrakklodJackorraButton = 259;
// The station's back way.
inline constexpr int ZibexStationBack = 136;
inline constexpr int TorvyStationBack = 203;
inline constexpr int BrakklodStationBack = 265;
inline constexpr int RynStationBack = 327;

// Orlumbra's ways into the stages and its own acts open for a character.
inline constexpr int ZibexCindrelWay = 153;
inline constexpr int BrakklodCindrelWay = 272;
inline constexpr int Q702CindrelWay = 403;
inline constexpr int ZibexForgemawWay = 160;
inline constexpr int RynForgemawWay = 337;
inline constexpr int Q702OrlumbraAct2Way = 399;
inline constexpr int ZibexOrlumbraAct3Way = 157;
inline constexpr int RynOrlumbraAct3Way = 336;
inline constexpr int Q702OrlumbraAct3Way = 406;
inline constexpr int ZibexVinecryptWay = 156;
inline constexpr int BrakklodVinecryptWay = 279;

// Stages cleared, by character (the pairs of the stage-clear lists).
inline constexpr int ZibexClearedTidemarl = 166;
inline constexpr int ZibexClearedGusteryn = 167;
inline constexpr int ZibexClearedJackorra = 168;
inline constexpr int ZibexClearedLumifair = 169;
inline constexpr int ZibexClearedRushvane = 170;
inline constexpr int ZibexClearedCindrel = 171;
inline constexpr int ZibexClearedGlacimor = 172;
inline constexpr int ZibexClearedAerolune = 173;
inline constexpr int ZibexClearedVinecrypt = 174;
inline constexpr int ZibexClearedForgemaw = 175;
inline constexpr int ZibexClearedMurko0 = 176;
inline constexpr int ZibexClearedMurko4 = 177;
inline constexpr int ZibexClearedMurko6 = 178;
inline constexpr int ZibexClearedStingrax = 179;
inline constexpr int ZibexClearedCoilrax = 180;
inline constexpr int ZibexClearedNimbrelA = 181;
inline constexpr int ZibexClearedNimbrelB = 182;
inline constexpr int TorvyClearedGusteryn = 225;
inline constexpr int TorvyClearedJackorra = 226;
inline constexpr int TorvyClearedRushvane = 227;
inline constexpr int TorvyClearedGlacimor = 228;
inline constexpr int TorvyClearedAerolune = 229;
inline constexpr int TorvyClearedDunmarro = 230;
inline constexpr int TorvyClearedMurko4 = 231;
inline constexpr int TorvyClearedStompax = 232;
inline constexpr int TorvyClearedStingrax = 233;
inline constexpr int TorvyClearedNimbrelA = 234;
inline constexpr int TorvyClearedNimbrelB = 235;
inline constexpr int TorvyClearedTidemarl = 236;
inline constexpr int TorvyClearedCindrel = 237;
inline constexpr int BrakklodClearedJackorra = 287;
inline constexpr int BrakklodClearedRushvane = 288;
inline constexpr int BrakklodClearedCindrel = 289;
inline constexpr int BrakklodClearedVinecrypt = 290;
inline constexpr int BrakklodClearedMurko2 = 291;
inline constexpr int BrakklodClearedMurko6 = 292;
inline constexpr int BrakklodClearedMurko4 = 293;
inline constexpr int BrakklodClearedAerolune = 294;
inline constexpr int RynClearedLumifair = 342;
inline constexpr int RynClearedSteamvault = 343;
inline constexpr int RynClearedForgemaw = 344;
inline constexpr int RynClearedZero = 345;
inline constexpr int Q702ClearedTidemarl = 411;
inline constexpr int Q702ClearedGusteryn = 412;
inline constexpr int Q702ClearedCindrel = 413;
inline constexpr int Q702ClearedSteamvault = 414;
inline constexpr int Q702ClearedForgemaw = 415;
inline constexpr int Q702ClearedQ701 = 416;
inline constexpr int Q702ClearedQ701R = 417;
inline constexpr int GubClearedTidemarl = 469;
inline constexpr int GubClearedSteamvault = 470;
inline constexpr int GubClearedLumifair = 471;
inline constexpr int GubClearedGlacimor = 472;
inline constexpr int GubClearedMurko6 = 473;

// The three gardens visited, by character.
inline constexpr int ZibexGardenVisits = 183;    // 183 to 185
inline constexpr int TorvyGardenVisits = 238;    // 238 to 240
inline constexpr int BrakklodGardenVisits = 295; // 295 to 297
inline constexpr int RynGardenVisits = 347;      // 347 to 349
inline constexpr int Q702GardenVisits = 418;     // 418 to 420
inline constexpr int GubGardenVisits = 474;      // 474 to 476
} // namespace StoryFlag
