#pragma once
// The events by name: every scene the stories, the level tables, the level
// items, the attract demo and the fields start, at its number in the event
// table. The numbers are the event table's indices and the seen flags', so
// they never change; a story step, a level table or a scene's own row names
// an event here rather than by number.
#include <cstdint>

enum class EventId : int16_t {
    // ---- Zibex's story ----
    ZibexOpening = 0x001, // the opening in Vellgrove, patrol cars and helicopter
    GraxolAfterFirstMurkoFight = 0x002, // Graxol after the first Murko fight
    TorvysPlaneOverTheBeach = 0x003, // Torvy's plane over the beach
    ZibexAndTorvyAfterTidemarl = 0x006, // Zibex and Torvy after Tidemarl
    GraxolArrivesInOrlumbra = 0x007, // Graxol's arrival in Orlumbra
    GraxolSnatchesTheGem = 0x008, // Graxol snatches the gem
    GraxolsBeamInVellgrove = 0x009, // Graxol's capture beam in Vellgrove
    MurkoTakesItsFourthForm = 0x00B, // the gems are taken and Murko changes to its fourth form
    VillainFliesOffAfterMurko4 = 0x00C, // after the fourth-form fight: the villain flies off
    TorvysAircraftTakesOffWithZibex = 0x00D, // Torvy's aircraft takes off with Zibex
    ZibexFallsIntoVellgrove = 0x011, // Zibex falls into Vellgrove
    RynCatchesUpWithZibex = 0x012, // Ryn and the bird catch up with Zibex
    RynHeadsForLumifair = 0x013, // Ryn heads for Lumifair
    ZibexHasLostRyn = 0x014, // Zibex has lost Ryn
    RynIsCarriedOff = 0x015, // Ryn is carried off
    RynIsLiftedToSkarnhold = 0x016, // Ryn is lifted away to Skarnhold
    ZibexBoardsTheVortalk = 0x017, // Zibex boards the Vortalk at Cindrel
    GraxolTakesTheBirdsGem = 0x01A, // Graxol takes the bird's gem on Skarnhold
    RynShieldsQ702FromZibex = 0x01B, // Ryn shields Q-702 from Zibex
    ZibexBeforeMurko6 = 0x01C, // before the Murko 6 fight
    BrakklodArrivesAndTheVillainFlees = 0x01D, // Brakklod arrives and the villain flees
    ZibexLandsInTheJungle = 0x01E, // Zibex lands in the jungle and sees a light
    ZibexFollowsTheLight = 0x020, // Zibex follows the light to the mural
    ZibexArrivesInThePast = 0x021, // Zibex arrives in the past
    OssraAndThePeopleOfThePast = 0x022, // Ossra and the people of the past
    ZibexSeesThePodLeave = 0x023, // Zibex comes to and sees the hover pod leave
    CoilraxRises = 0x024, // Coilrax rises before the fight
    ZibexAndTorvyTakeToTheSky = 0x026, // Zibex and Torvy take to the sky
    BrakklodBlocksTheWay = 0x028, // Brakklod blocks the way
    PlaneLandsOnSkarnhold = 0x029, // the plane's landing on Skarnhold
    TorvyAndZibexTakeStock = 0x02A, // Torvy and Zibex take stock in Vellgrove
    PoliceSurroundTheCreature = 0x02B, // the police surround the water creature

    // ---- Torvy's story ----
    TorvysPlaneComesDown = 0x030, // his aeroplane fails and comes down
    ZibexFindsTorvyOnTheBeach = 0x031, // Zibex finds Torvy on the beach
    TorvyAndZibexSetOff = 0x032, // the two talk over the crash and set off for the workshop
    TorvyVillainDemandsTheGem = 0x033, // the villain arrives in his hover pod and demands the gem
    TorvyVillainFeedsTheGem = 0x034, // the villain snatches the gem and feeds it to the creature
    TorvyWhiteGemTaken = 0x035, // the villain's flash takes the white gem
    BrakklodKnocksTorvyBack = 0x038, // Brakklod demands the gems and knocks Torvy back
    TorvyMurkoTakesItsFourthForm = 0x039, // the villain feeds their gems to the creature, which changes
    TorvyVillainLeavesForTheFortress = 0x03A, // after the Murko 4 fight the villain leaves for his fortress
    TorvyTakesOffWithZibexOnTheWing = 0x03B, // the aeroplane takes off with Zibex on its wing
    TorvysDream = 0x03E, // Torvy's dream of chasing Zibex
    TorvyWakes = 0x040, // Torvy wakes and resolves to finish his new aeroplane
    FrogTakesTheRedGem = 0x042, // a frog takes the red gem; Torvy gives chase
    TorvyArrivesInThePast = 0x044, // Torvy arrives in a strange place
    OssrasSayingToTorvy = 0x045, // Ossra recites a saying about the seven gems
    TorvyGetsTheRedGem = 0x046, // Gub comes for the frog; Torvy gets the red gem
    TorvysNewPlaneTakesOff = 0x047, // the new aeroplane takes off
    TorvyPicksUpZibexAtCindrel = 0x048, // the aeroplane picks up Zibex at Cindrel
    TorvyGraxolTakesTheBirdsGem = 0x04B, // the villain takes the gem from Ryn's bird
    RynShieldsQ702FromTorvy = 0x04C, // Ryn shields Q-702 from Torvy; the fortress sinks
    MissileComesDownOnTheCity = 0x04D, // the villain's missile comes down on the city
    TorvyGoesAlone = 0x04E, // Torvy resolves to stop the villain alone
    GraxolConfrontsTorvyAtTheMissile = 0x050, // the villain confronts Torvy at the missile
    TorvyWinsOnHisOwn = 0x051, // Torvy rejoices after the Stompax fight
    TorvyEnding = 0x052, // the flight among the clouds that ends Torvy's story
    TorvyCrashPlaceholder = 0x053, // the notice for the crash movie
    TorvyLandsOnTheFortress = 0x054, // the aeroplane lands on the fortress without its gear
    TorvyWithTheFrogAfterDunmarro = 0x055, // Torvy with the frog at the end of the sandboard run
    TorvyAndZibexCountTheGems = 0x056, // one gem lost, the other still held
    TorvyJackorraBlackScreen = 0x058, // the black screen while Torvy is placed in Jackorra

    // ---- Ryn's story ----
    RynOpening = 0x060, // bored in the city, she remembers Zibex
    RynProtectsTheBird = 0x061, // a bird flees into Ryn's arms from a robot
    RynFindsZibex = 0x062, // Ryn asks Zibex to look after the bird
    RynRidesUpToLumifair = 0x063, // Ryn rides the elevator up to the amusement park
    RobotSeizesRyn = 0x064, // the robot seizes Ryn and the bird
    RynPrisonerOnSkarnhold = 0x065, // prisoner on Skarnhold, Ryn refuses Q-702
    RynFloatsAwayOnTheBalloon = 0x066, // Ryn floats away at the end of Steamvault
    RynComesToInThePast = 0x067, // Ryn comes to in a strange place
    RynSeesOssraCalmTheMopi = 0x068, // Ryn watches Ossra calm the Mopi at the shrine
    GraxolCatchesUpWithRyn = 0x069, // on the deck Graxol catches up with Ryn
    RynStandsBetweenZibexAndQ702 = 0x06A, // Ryn stands between Zibex and Q-702
    RynPlaceholder = 0x06B, // a placeholder of Ryn's story
    RynWakesOnSkarnhold = 0x06C, // Ryn wakes from the vision on Skarnhold
    RynBackWithThePendant = 0x06D, // back in the city a pendant comes to light
    RynFindsTheBridge = 0x06E, // Ryn and the bird come upon a suspicious bridge
    RobotConfrontsRynInForgemaw = 0x06F, // inside the base the robot confronts Ryn again
    RynSearchesOn = 0x070, // the bird's family was not in the base
    RynFindsTheBirdsFamily = 0x071, // Ryn finds the bird's family and stands up to the robot
    RynEnding = 0x072, // the birds are free (the end of Ryn's story)
    RobotCarriesRynOff = 0x075, // the robot carries Ryn off over the city

    // ---- Brakklod's story ----
    BrakklodOpening = 0x080, // the great gem breaks at its shrine
    BrakklodResolves = 0x082, // Brakklod resolves to gather the pieces
    BrakklodLightAfterJackorra = 0x083, // a white light draws Brakklod away after Jackorra
    BrakklodInThePast = 0x084, // Brakklod finds himself in a strange place
    OssraPleadsWithHerFather = 0x085, // Ossra pleads with her father not to attack others
    BrakklodBackInVellgrove = 0x086, // back in the city, Brakklod wonders what is happening
    GraxolCallsMurkoOnBrakklod = 0x087, // Graxol calls up the water creature against Brakklod
    GraxolTauntsBrakklod = 0x088, // after the fight Graxol taunts Brakklod
    BrakklodWondersAboutZibex = 0x089, // Brakklod wonders about Zibex and hurries
    BrakklodGoesForZibex = 0x08A, // Brakklod sees a piece with Zibex and Torvy
    BrakklodCaptureBeam = 0x08B, // Graxol seizes the gems and the creature grows
    BrakklodFortressRises = 0x08C, // Graxol's fortress rises; the three part ways
    BrakklodLightAtVinecrypt = 0x08D, // a small light winds away at the end of Vinecrypt
    BrakklodInThePastAgain = 0x08E, // Brakklod is in the past again
    OssraBegsAtTheAltar = 0x08F, // at the altar Ossra begs for help
    BrakklodSetsThePieces = 0x091, // Brakklod sets the pieces in place and sees Q-702 pass
    BrakklodFollowsQ702 = 0x092, // Brakklod follows Q-702 to the villain's base
    BrakklodSensesTheGems = 0x094, // on Skarnhold Brakklod senses the gems
    BrakklodGlowAtAerolune = 0x095, // the last missing piece glows away after Aerolune
    BrakklodPastInRuin = 0x096, // the past once more, now in ruin
    OssraTellsBrakklod = 0x097, // Ossra tells Brakklod what befell her people
    BrakklodWakesOnSkarnhold = 0x098, // Brakklod is back on Skarnhold, shaken
    BrakklodBeforeMurko6 = 0x099, // before the Murko 6 fight Brakklod meets Zibex
    BrakklodFindsTheLastPiece = 0x09A, // Brakklod finds a last piece
    BrakklodHasThePieces = 0x09B, // after the fight Brakklod has the pieces
    BrakklodPlaceholder = 0x09C, // a placeholder of Brakklod's story
    GreatGemMadeWhole = 0x09D, // the great gem is made whole again
    BrakklodEnding = 0x09F, // Brakklod's closing words as guardian
    BrakklodChasesGraxol = 0x0A0, // Brakklod spots Graxol carrying a piece

    // ---- Q-702's story ----
    Q702Activation = 0x0B0, // the robot is switched on
    Q702ShootingRangeDoor = 0x0B1, // Graxol points Q-702 to the shooting range
    Q702ShootingRangePraise = 0x0B2, // Graxol praises the robot
    Q702ShootingRangeReproach = 0x0B3, // Graxol scolds the robot
    Q702MatchAnnounced = 0x0B4, // the match with Q-701 is announced
    Q702MatchVerdict = 0x0B5, // join the crew
    Q702CrewBriefing = 0x0B7, // the crew briefing
    Q702FrogAtTheBeach = 0x0B8, // the frog at the beach
    Q702ArrivesInThePast = 0x0B9, // Q-702's arrival in the past
    OssraAndTheLittleOnes = 0x0BA, // Ossra and the little ones of the past
    Q702RobotLineUp = 0x0BB, // the robot line-up and the capture beams
    Q702RotaryRoom = 0x0BC, // the search: the rotary room
    Q702RobotFactory = 0x0BD, // the search: the robot factory
    Q702WrongRoom = 0x0BE, // the search: the wrong room
    Q702RynAndTheBird = 0x0BF, // Ryn and the bird
    Q702OrdersInside = 0x0C0, // Graxol's orders inside the ship
    Q702OrdersOnDeck = 0x0C1, // Graxol's orders on the deck
    RynStandsUpForQ702 = 0x0C2, // Ryn stands up for the robot; the farewell on the deck
    Q702DamagedMemory = 0x0C3, // the damaged memory
    Q702RescueReport = 0x0C5, // the rescue report
    Q702FreesTheBirds = 0x0C7, // the fallen robot and the freed bird

    // ---- Gub's story ----
    GubOpening = 0x0D0, // the frog takes Gub's lucky charm
    GubCallsForHisFrog = 0x0D1, // Gub walks a street calling for his frog
    GubFindsTheFrog = 0x0D2, // Gub finds the frog; it hides under a car
    FrogLeapsFreeOfTorvy = 0x0D3, // the frog leaps free over Gub
    Q702CarriesTheFrogOff = 0x0D4, // Q-702 carries the frog off
    GubSmellsHisFrog = 0x0D8, // Gub smells his frog in the fortress
    GubSeesHisFrogRising = 0x0D9, // Gub sees his frog rising in Steamvault
    GubHasHisFrogAgain = 0x0DA, // Gub has his frog again after Steamvault
    GubInThePast = 0x0DB, // Gub comes out of a white light in the past
    GubAndOssraAtTheGems = 0x0DC, // Gub and Ossra go up to the seven gems
    GubFeelsTheFortressShake = 0x0DD, // Gub and the frog feel the fortress shake
    GubBeforeMurko6 = 0x0DE, // entering the Murko 6 fight
    GubAfterMurko6 = 0x0DF, // leaving the Murko 6 fight
    GubFindsSomethingToUse = 0x0E0, // Gub finds something he might use
    GubCrashPlaceholder = 0x0E1, // the notice for the crash movie
    GubEnding = 0x0E2, // the crashed aeroplane, Gub and the frog walking
    FrogHopsAway = 0x0E3, // the frog hops away while Gub watches

    // ---- the final story ----
    FinalWreckOfTheVortalk = 0x0F0, // the wreck of the Vortalk 2
    FinalGraxolBeforeMurko = 0x0F2, // Graxol comes before the water creature
    FinalBrakklodTakesTheGems = 0x0F3, // Brakklod resolves to take the gems to Zibex
    FinalSerapholmIsFalling = 0x0F4, // Torvy tells Zibex that Serapholm is falling again
    FinalNewsAtTheShrine = 0x0F5, // at the shrine, and a white flash takes Zibex away
    FinalNoDream = 0x0F6, // Zibex finds himself in the past: it was no dream
    FinalChiefsCharge = 0x0F7, // the chief's charge in the past
    FinalOssraAtTheAltar = 0x0F8, // on the altar Ossra explains the seven gems
    FinalZibexWakes = 0x0F9, // Torvy wakes Zibex
    FinalWreckedAeroplane = 0x0FA, // the last gem is gone from the wrecked aeroplane
    FinalOssraFound = 0x0FB, // Zibex finds Ossra, still dazed
    FinalFortressFalls = 0x0FD, // the fortress falls and Ossra's warning
    FinalEnding = 0x0FE, // the calmed creature, Ossra's farewell and Zibex's departure
    FinalGemsReturn = 0x0FF, // the gems return to Zibex

    // ---- the short scenes on Skarnhold ----
    ZibexSkarnholdArrival = 0x100, // Zibex and Torvy reach Skarnhold
    ZibexSkarnholdBoast = 0x101, // the villain's boast
    ZibexSkarnholdChange = 0x102, // the fortress changes its shape
    ZibexWayToAerolune = 0x103, // the way to Aerolune
    ZibexSkarnholdLanding = 0x104, // the landing inside the fortress
    ZibexSkarnholdSwitch = 0x106, // the switch on the bridge
    ZibexAlertOver = 0x107, // the emergency alert is over
    TorvySkarnholdArrival = 0x110, // Torvy and Zibex reach Skarnhold
    TorvySkarnholdBoast = 0x111, // the villain's boast
    TorvySkarnholdChange = 0x112, // the fortress changes its shape
    TorvyWayToAerolune = 0x113, // the way to Aerolune
    TorvySkarnholdLanding = 0x114, // the landing inside the fortress
    BrakklodCameraJumps = 0x120, // Brakklod asks what is going on
    BrakklodItKeepsChanging = 0x121, // Brakklod complains that the thing keeps changing
    BrakklodSensesAGem = 0x122, // Brakklod senses the gem he looks for
    RynMoleHammerDare = 0x130, // a voice dares Ryn to clear the mole-hammer game
    RynDisbelief = 0x131, // Ryn's disbelief after the game
    Q702CalledToOrders = 0x140, // Q-702 is sent to the ammunition room
    Q702ReadsSeriesData = 0x141, // Q-702 finds its series in Steamvault
    Q702RescueOfQ705 = 0x142, // Q-702 reports the rescue of Q-705
    GubAlertOver = 0x150, // the emergency alert is over

    // ---- the past's altar ----
    GemAltarInThePast = 0x160, // the gem altar in the past

    // ---- the upgrade items, one scene each (the items' order) ----
    ItemCrystalRing = 0x165, // an upgrade item found: "Crystal Ring"
    ItemLightSpeedShoes = 0x166, // "Light Speed Shoes"
    ItemAncientLight = 0x167, // "Ancient Light"
    ItemJetAnklet = 0x168, // "Jet Anklet"
    ItemRhythmBadge = 0x169, // "Rhythm Badge"
    ItemFightingGloves = 0x16A, // "Fighting Gloves"
    ItemShovelClaw = 0x16B, // "Shovel Claw"
    ItemLongHammer = 0x16C, // "Long Hammer"
    ItemWarriorFeather = 0x16D, // "Warrior Feather"
    ItemLaserBlaster = 0x16E, // "Laser Blaster"
    ItemJetBooster = 0x16F, // "Jet Booster"
    ItemPowerRod = 0x170, // "Power Rod"
    ItemLifeBelt = 0x171, // "Life Belt"

    // ---- the fields' camera views ----
    VellgroveViewA = 0x176, // a camera view of Vellgrove (B plays the same)
    VellgroveViewB = 0x177, // the view of A
    VellgroveViewC = 0x178, // a view that leaves the player by the station
    VellgroveViewD = 0x179, // the view of C
    OrlumbraViewA = 0x17A, // a pan over Orlumbra (B and C play the same)
    OrlumbraViewB = 0x17B, // the pan of A
    OrlumbraViewC = 0x17C, // the pan of A, handed over at another spot

    // ---- Cindrel's fortress ----
    FortressOverCindrel = 0x180, // the fortress crosses the sky above Cindrel

    // ---- the program's own scenes ----
    KitEffects = 0x1FD, // the program's own effects scene (the data kit's)
    KitActors = 0x1FE, // the program's own actors scene
    KitWalk = 0x1FF, // the program's own walk scene
};

// The event's number, as the event table and the seen flags index it.
constexpr int32_t EventNumber(EventId id) { return static_cast<int32_t>(id); }
