// The event table, filled from one constant table per story: each scene
// compiled into the program has its row at its event.
#include "events/scripts/event_table.h"

#include "events/event_runtime.h"
#include "core/bind/bound_exports.h"
#include "core/bind/slot_binding.h"
#include "events/scripts/gub/ev00D0.h"
#include "events/scripts/gub/ev00D1.h"
#include "events/scripts/gub/ev00D2.h"
#include "events/scripts/gub/ev00D3.h"
#include "events/scripts/gub/ev00D4.h"
#include "events/scripts/gub/ev00D8.h"
#include "events/scripts/gub/ev00D9.h"
#include "events/scripts/gub/ev00DA.h"
#include "events/scripts/gub/ev00DB.h"
#include "events/scripts/gub/ev00DC.h"
#include "events/scripts/gub/ev00DD.h"
#include "events/scripts/gub/ev00DE.h"
#include "events/scripts/gub/ev00DF.h"
#include "events/scripts/gub/ev00E0.h"
#include "events/scripts/gub/ev00E1.h"
#include "events/scripts/gub/ev00E2.h"
#include "events/scripts/gub/ev00E3.h"
#include "events/scripts/gub/gub_scene_kit.h"
#include "events/scripts/ryn/ev0060.h"
#include "events/scripts/ryn/ev0061.h"
#include "events/scripts/ryn/ev0062.h"
#include "events/scripts/ryn/ev0063.h"
#include "events/scripts/ryn/ev0064.h"
#include "events/scripts/ryn/ev0065.h"
#include "events/scripts/ryn/ev0066.h"
#include "events/scripts/ryn/ev0067.h"
#include "events/scripts/ryn/ev0068.h"
#include "events/scripts/ryn/ev0069.h"
#include "events/scripts/ryn/ev006A.h"
#include "events/scripts/ryn/ev006B.h"
#include "events/scripts/ryn/ev006C.h"
#include "events/scripts/ryn/ev006D.h"
#include "events/scripts/ryn/ev006E.h"
#include "events/scripts/ryn/ev006F.h"
#include "events/scripts/ryn/ev0070.h"
#include "events/scripts/ryn/ev0071.h"
#include "events/scripts/ryn/ev0072.h"
#include "events/scripts/ryn/ev0075.h"
#include "events/scripts/brakklod/ev0080.h"
#include "events/scripts/brakklod/ev0082.h"
#include "events/scripts/brakklod/ev0083.h"
#include "events/scripts/brakklod/ev0084.h"
#include "events/scripts/brakklod/ev0085.h"
#include "events/scripts/brakklod/ev0086.h"
#include "events/scripts/brakklod/ev0087.h"
#include "events/scripts/short/ev0100.h"
#include "events/scripts/short/ev0101.h"
#include "events/scripts/short/ev0120.h"
#include "events/scripts/short/ev0121.h"
#include "events/scripts/short/ev0122.h"
#include "events/scripts/short/ev0130.h"
#include "events/scripts/short/ev0131.h"
#include "events/scripts/short/ev0140.h"
#include "events/scripts/short/ev0141.h"
#include "events/scripts/short/ev0142.h"
#include "events/scripts/short/ev0102.h"
#include "events/scripts/short/ev0107.h"
#include "events/scripts/short/ev0165.h"
#include "events/scripts/short/ev0166.h"
#include "events/scripts/short/ev0167.h"
#include "events/scripts/short/ev0168.h"
#include "events/scripts/short/ev0169.h"
#include "events/scripts/short/ev016A.h"
#include "events/scripts/short/ev016B.h"
#include "events/scripts/short/ev016C.h"
#include "events/scripts/short/ev016D.h"
#include "events/scripts/short/ev016E.h"
#include "events/scripts/short/ev016F.h"
#include "events/scripts/short/ev0170.h"
#include "events/scripts/short/ev0171.h"
#include "events/scripts/short/ev0176.h"
#include "events/scripts/short/ev0178.h"
#include "events/scripts/short/ev0179.h"
#include "events/scripts/short/ev017A.h"
#include "events/scripts/short/ev017C.h"
#include "events/scripts/short/ev0180.h"
#include "events/scripts/q702/ev00B0.h"
#include "events/scripts/q702/ev00B1.h"
#include "events/scripts/q702/ev00B2.h"
#include "events/scripts/q702/ev00B3.h"
#include "events/scripts/q702/ev00B4.h"
#include "events/scripts/q702/ev00B5.h"
#include "events/scripts/q702/ev00B7.h"
#include "events/scripts/q702/ev00B8.h"
#include "events/scripts/q702/ev00B9.h"
#include "events/scripts/q702/ev00BA.h"
#include "events/scripts/q702/ev00BB.h"
#include "events/scripts/q702/ev00BC.h"
#include "events/scripts/q702/ev00BD.h"
#include "events/scripts/q702/ev00BE.h"
#include "events/scripts/q702/ev00BF.h"
#include "events/scripts/q702/ev00C0.h"
#include "events/scripts/q702/ev00C1.h"
#include "events/scripts/q702/ev00C2.h"
#include "events/scripts/q702/ev00C3.h"
#include "events/scripts/q702/ev00C5.h"
#include "events/scripts/q702/ev00C7.h"
#include "events/scripts/q702/q702_scene_kit.h"
#include "events/scripts/brakklod/ev0088.h"
#include "events/scripts/brakklod/ev0089.h"
#include "events/scripts/brakklod/ev008A.h"
#include "events/scripts/brakklod/ev008B.h"
#include "events/scripts/brakklod/ev008C.h"
#include "events/scripts/brakklod/ev008D.h"
#include "events/scripts/brakklod/ev008E.h"
#include "events/scripts/brakklod/ev008F.h"
#include "events/scripts/brakklod/ev0091.h"
#include "events/scripts/brakklod/ev0092.h"
#include "events/scripts/brakklod/ev0094.h"
#include "events/scripts/brakklod/ev0095.h"
#include "events/scripts/brakklod/ev0096.h"
#include "events/scripts/brakklod/ev0097.h"
#include "events/scripts/brakklod/ev0098.h"
#include "events/scripts/brakklod/ev0099.h"
#include "events/scripts/brakklod/ev009A.h"
#include "events/scripts/brakklod/ev009B.h"
#include "events/scripts/brakklod/ev009C.h"
#include "events/scripts/brakklod/ev009D.h"
#include "events/scripts/brakklod/ev009F.h"
#include "events/scripts/brakklod/ev00A0.h"
#include "events/scripts/final/ev00F0.h"
#include "events/scripts/final/ev00F2.h"
#include "events/scripts/final/ev00F3.h"
#include "events/scripts/final/ev00F4.h"
#include "events/scripts/final/ev00F5.h"
#include "events/scripts/final/ev00F6.h"
#include "events/scripts/final/ev00F8.h"
#include "events/scripts/final/ev00F9.h"
#include "events/scripts/final/ev00FA.h"
#include "events/scripts/final/ev00FB.h"
#include "events/scripts/final/ev00FD.h"
#include "events/scripts/final/ev00FE.h"
#include "events/scripts/final/ev00FF.h"
#include "events/scripts/final/final_scene_kit.h"
#include "events/scripts/stand_in_scenes.h"
#include "events/scripts/torvy/ev0030.h"
#include "events/scripts/torvy/ev0031.h"
#include "events/scripts/torvy/ev0032.h"
#include "events/scripts/torvy/ev0033.h"
#include "events/scripts/torvy/ev0034.h"
#include "events/scripts/torvy/ev0035.h"
#include "events/scripts/torvy/ev0038.h"
#include "events/scripts/torvy/ev0039.h"
#include "events/scripts/torvy/ev003A.h"
#include "events/scripts/torvy/ev003B.h"
#include "events/scripts/torvy/ev003E.h"
#include "events/scripts/torvy/ev0040.h"
#include "events/scripts/torvy/ev0042.h"
#include "events/scripts/torvy/ev0044.h"
#include "events/scripts/torvy/ev0045.h"
#include "events/scripts/torvy/ev0046.h"
#include "events/scripts/torvy/ev0047.h"
#include "events/scripts/torvy/ev0048.h"
#include "events/scripts/torvy/ev004B.h"
#include "events/scripts/torvy/ev004C.h"
#include "events/scripts/torvy/ev004D.h"
#include "events/scripts/torvy/ev004E.h"
#include "events/scripts/torvy/ev0050.h"
#include "events/scripts/torvy/ev0051.h"
#include "events/scripts/torvy/ev0052.h"
#include "events/scripts/torvy/ev0053.h"
#include "events/scripts/torvy/ev0054.h"
#include "events/scripts/torvy/ev0055.h"
#include "events/scripts/torvy/ev0056.h"
#include "events/scripts/torvy/ev0058.h"
#include "events/scripts/zibex/ev0001.h"
#include "events/scripts/zibex/ev0002.h"
#include "events/scripts/zibex/ev0003.h"
#include "events/scripts/zibex/ev0006.h"
#include "events/scripts/zibex/ev0007.h"
#include "events/scripts/zibex/ev0008.h"
#include "events/scripts/zibex/ev0009.h"
#include "events/scripts/zibex/ev000B.h"
#include "events/scripts/zibex/ev000C.h"
#include "events/scripts/zibex/ev000D.h"
#include "events/scripts/zibex/ev0011.h"
#include "events/scripts/zibex/ev0012.h"
#include "events/scripts/zibex/ev0013.h"
#include "events/scripts/zibex/ev0014.h"
#include "events/scripts/zibex/ev0015.h"
#include "events/scripts/zibex/ev0016.h"
#include "events/scripts/zibex/ev0017.h"
#include "events/scripts/zibex/ev001A.h"
#include "events/scripts/zibex/ev001B.h"
#include "events/scripts/zibex/ev001C.h"
#include "events/scripts/zibex/ev001D.h"
#include "events/scripts/zibex/ev001E.h"
#include "events/scripts/zibex/ev0020.h"
#include "events/scripts/zibex/ev0021.h"
#include "events/scripts/zibex/ev0022.h"
#include "events/scripts/zibex/ev0023.h"
#include "events/scripts/zibex/ev0024.h"
#include "events/scripts/zibex/ev0026.h"
#include "events/scripts/zibex/ev0028.h"
#include "events/scripts/zibex/ev0029.h"
#include "events/scripts/zibex/ev002A.h"
#include "events/scripts/zibex/ev002B.h"

const EventHeader* EventTable[kEventCount];

namespace {

// Zibex's story: his opening and his second visit to Vellgrove play the
// stand-in scenes until the story's recorded walks from where their own
// leave him are laid; Graxol's scenes in Orlumbra play their own.
// Graxol's beam on the square plays its own: it ends the scene that sends
// him on to the city's act 1, so no later walk starts where it leaves him.
// The gems taken for the fourth form play their own: the story goes
// straight on to the fight with it.
// The villain flying off after the fourth form plays its own: the story's
// next steps wait for Zibex where it leaves him; so does the aircraft's
// take-off, after which the story goes straight on to the sky stage.
// Zibex's fall into Vellgrove, Ryn catching up with him, heading for the
// park, lost, carried off and lifted away, Brakklod's blow in Orlumbra and
// the talk in Vellgrove after the fourth form play their own: no recorded
// walk of the story starts after any of them.
// Graxol taking the bird's gem on the fortress and Ryn shielding Q-702 play
// their own too, and so do Graxol fleeing from the deck after the sixth
// water fight, Zibex's landing in the jungle, his run after the light to
// the mural, his coming to in the past, Ossra among her people and his
// coming to back home as Graxol's pod leaves.
constexpr EventTableRow kZibexStoryEvents[] = {
    {EventId::ZibexOpening, &Ev0001Header},
    {EventId::TorvysPlaneOverTheBeach, &Ev0003Header},
    {EventId::ZibexAndTorvyAfterTidemarl, &Ev0006Header},
    {EventId::GraxolArrivesInOrlumbra, &Ev0007Header},
    {EventId::GraxolSnatchesTheGem, &Ev0008Header},
    {EventId::GraxolsBeamInVellgrove, &Ev0009Header},
    {EventId::MurkoTakesItsFourthForm, &Ev000BHeader},
    {EventId::VillainFliesOffAfterMurko4, &Ev000CHeader},
    {EventId::TorvysAircraftTakesOffWithZibex, &Ev000DHeader},
    {EventId::ZibexFallsIntoVellgrove, &Ev0011Header},
    {EventId::RynCatchesUpWithZibex, &Ev0012Header},
    {EventId::RynHeadsForLumifair, &Ev0013Header},
    {EventId::ZibexHasLostRyn, &Ev0014Header},
    {EventId::RynIsCarriedOff, &Ev0015Header},
    {EventId::RynIsLiftedToSkarnhold, &Ev0016Header},
    {EventId::GraxolTakesTheBirdsGem, &Ev001AHeader},
    {EventId::RynShieldsQ702FromZibex, &Ev001BHeader},
    {EventId::BrakklodArrivesAndTheVillainFlees, &Ev001DHeader},
    {EventId::ZibexLandsInTheJungle, &Ev001EHeader},
    {EventId::ZibexFollowsTheLight, &Ev0020Header},
    {EventId::ZibexArrivesInThePast, &Ev0021Header},
    {EventId::OssraAndThePeopleOfThePast, &Ev0022Header},
    {EventId::ZibexSeesThePodLeave, &Ev0023Header},
    // The machine rising far below the arena: the Coilrax fight's level
    // task plays it before the fight is built.
    {EventId::CoilraxRises, &Ev0024Header},
    // Zibex and Torvy taking to the sky: the story's last record finishes
    // after it.
    {EventId::ZibexAndTorvyTakeToTheSky, &Ev0026Header},
    {EventId::BrakklodBlocksTheWay, &Ev0028Header},
    {EventId::PlaneLandsOnSkarnhold, &Ev0029Header},
    {EventId::TorvyAndZibexTakeStock, &Ev002AHeader},
    // Zibex boarding the plane at Cindrel: act 1's exit scene; the level
    // change goes on from the ledge it leaves him on.
    {EventId::ZibexBoardsTheVortalk, &Ev0017Header},
};

// Torvy's story: his plane coming down, Zibex finding him on the beach,
// their talk in Vellgrove, Graxol's demand in Orlumbra and his claw taking
// the gem there for the water creature, his beam taking the white gem in
// Vellgrove, Brakklod's demand in Orlumbra and the two gems Graxol takes
// there for the creature's fourth form, Graxol leaving for his fortress, the
// Vortalk taking off after him, Torvy's dream and his waking after it, a
// frog taking his red gem, his coming out of the white in the past and
// Ossra's saying there, Gub coming for the frog that had the gem, and his
// new plane taking off and picking up Zibex at Cindrel; in Vellgrove he
// goes after Graxol alone, stands up to him at the missile, and earlier
// counts the gems with Zibex after
// one is lost; at the sandboard run's end he stands with the frog; his
// story closes with the two among the clouds. The
// crash movie's notice plays only by number;
// the black covers his start in Jackorra's second act.
constexpr EventTableRow kTorvyStoryEvents[] = {
    {EventId::TorvysPlaneComesDown, &Ev0030Header},
    {EventId::ZibexFindsTorvyOnTheBeach, &Ev0031Header},
    {EventId::TorvyAndZibexSetOff, &Ev0032Header},
    {EventId::TorvyVillainDemandsTheGem, &Ev0033Header},
    {EventId::TorvyVillainFeedsTheGem, &Ev0034Header},
    {EventId::TorvyWhiteGemTaken, &Ev0035Header},
    {EventId::BrakklodKnocksTorvyBack, &Ev0038Header},
    {EventId::TorvyMurkoTakesItsFourthForm, &Ev0039Header},
    {EventId::TorvyVillainLeavesForTheFortress, &Ev003AHeader},
    {EventId::TorvyTakesOffWithZibexOnTheWing, &Ev003BHeader},
    {EventId::TorvysDream, &Ev003EHeader},
    {EventId::TorvyWakes, &Ev0040Header},
    {EventId::FrogTakesTheRedGem, &Ev0042Header},
    {EventId::TorvyArrivesInThePast, &Ev0044Header},
    {EventId::OssrasSayingToTorvy, &Ev0045Header},
    {EventId::TorvyGetsTheRedGem, &Ev0046Header},
    {EventId::TorvysNewPlaneTakesOff, &Ev0047Header},
    {EventId::TorvyPicksUpZibexAtCindrel, &Ev0048Header},
    {EventId::TorvyGraxolTakesTheBirdsGem, &Ev004BHeader},
    {EventId::RynShieldsQ702FromTorvy, &Ev004CHeader},
    {EventId::MissileComesDownOnTheCity, &Ev004DHeader},
    {EventId::TorvyGoesAlone, &Ev004EHeader},
    {EventId::GraxolConfrontsTorvyAtTheMissile, &Ev0050Header},
    {EventId::TorvyWinsOnHisOwn, &Ev0051Header},
    {EventId::TorvyEnding, &Ev0052Header},
    {EventId::TorvyCrashPlaceholder, &Ev0053Header},
    // Started as Torvy's Skarnhold scene opens (the deck of act 0), though
    // nothing else in the game starts it.
    {EventId::TorvyLandsOnTheFortress, &Ev0054Header},
    {EventId::TorvyWithTheFrogAfterDunmarro, &Ev0055Header},
    {EventId::TorvyAndZibexCountTheGems, &Ev0056Header},
    {EventId::TorvyJackorraBlackScreen, &Ev0058Header},
};

// Gub's story: the frog takes his lucky charm; he calls for it in Vellgrove
// and finds it there; it leaps free of Torvy in Orlumbra; Q-702 carries it
// off the beach (the attract demo plays it too); he smells it in
// the fortress, sees it rising in Steamvault (which the stage's task will
// start), has it again as he leaves and calls for it in the past, where he
// goes up to the gems with Ossra; the two
// feel the fortress shake; Graxol takes the frog for the creature as the
// sixth fight opens, and Gub has it back after it; he finds something on
// the fortress he might use. The
// crash movie's notice plays only by number; the last scene walks the two
// home past the crashed aeroplane. Before Tidemarl Gub watches the
// frog hop away down a Vellgrove street.
constexpr EventTableRow kGubStoryEvents[] = {
    {EventId::GubOpening, &Ev00D0Header},
    {EventId::GubCallsForHisFrog, &Ev00D1Header},
    {EventId::GubFindsTheFrog, &Ev00D2Header},
    {EventId::FrogLeapsFreeOfTorvy, &Ev00D3Header},
    {EventId::Q702CarriesTheFrogOff, &Ev00D4Header},
    {EventId::GubSmellsHisFrog, &Ev00D8Header},
    {EventId::GubSeesHisFrogRising, &Ev00D9Header},
    {EventId::GubHasHisFrogAgain, &Ev00DAHeader},
    {EventId::GubInThePast, &Ev00DBHeader},
    {EventId::GubAndOssraAtTheGems, &Ev00DCHeader},
    {EventId::GubFeelsTheFortressShake, &Ev00DDHeader},
    {EventId::GubBeforeMurko6, &Ev00DEHeader},
    {EventId::GubAfterMurko6, &Ev00DFHeader},
    {EventId::GubFindsSomethingToUse, &Ev00E0Header},
    {EventId::GubCrashPlaceholder, &Ev00E1Header},
    {EventId::GubEnding, &Ev00E2Header},
    {EventId::FrogHopsAway, &Ev00E3Header},
};

// Ryn's story: her daydream in Vellgrove, the bird falling to her, her
// finding Zibex, riding up to the park, the robot carrying her off, Q-702
// letting the bird go, the balloon, her waking in the past, the shrine pool,
// Graxol on the deck, her flight off it with Torvy and her waking there, and
// her return to Vellgrove with the bird's pendant, the bridge in Orlumbra
// the robot dropping in on her in the base and her search going on after
// it, the robot carrying her off over the city and the birds set free at
// her story's end play their own; the crash movie that was never made shows
// its note.
constexpr EventTableRow kRynStoryEvents[] = {
    {EventId::RynOpening, &Ev0060Header},
    {EventId::RynProtectsTheBird, &Ev0061Header},
    {EventId::RynFindsZibex, &Ev0062Header},
    {EventId::RynRidesUpToLumifair, &Ev0063Header},
    {EventId::RobotSeizesRyn, &Ev0064Header},
    {EventId::RynPrisonerOnSkarnhold, &Ev0065Header},
    {EventId::RynFloatsAwayOnTheBalloon, &Ev0066Header},
    {EventId::RynComesToInThePast, &Ev0067Header},
    {EventId::RynSeesOssraCalmTheMopi, &Ev0068Header},
    {EventId::GraxolCatchesUpWithRyn, &Ev0069Header},
    {EventId::RynStandsBetweenZibexAndQ702, &Ev006AHeader},
    {EventId::RynPlaceholder, &Ev006BHeader},
    {EventId::RynWakesOnSkarnhold, &Ev006CHeader},
    {EventId::RynBackWithThePendant, &Ev006DHeader},
    {EventId::RynFindsTheBridge, &Ev006EHeader},
    {EventId::RobotConfrontsRynInForgemaw, &Ev006FHeader},
    {EventId::RynSearchesOn, &Ev0070Header},
    {EventId::RynFindsTheBirdsFamily, &Ev0071Header},
    {EventId::RynEnding, &Ev0072Header},
    {EventId::RobotCarriesRynOff, &Ev0075Header},
};

// Brakklod's story: the great gem breaking at its shrine, his resolve in
// Vellgrove, the light after Jackorra, coming to in the past, Ossra
// pleading with her father there and back in Vellgrove; back in Orlumbra,
// Graxol's beam taking the gems and his fortress departing; in the past
// again.
constexpr EventTableRow kBrakklodStoryEvents[] = {
    {EventId::BrakklodOpening, &Ev0080Header},
    {EventId::BrakklodResolves, &Ev0082Header},
    {EventId::BrakklodLightAfterJackorra, &Ev0083Header},
    {EventId::BrakklodInThePast, &Ev0084Header},
    {EventId::OssraPleadsWithHerFather, &Ev0085Header},
    {EventId::BrakklodBackInVellgrove, &Ev0086Header},
    {EventId::BrakklodWondersAboutZibex, &Ev0089Header},
    {EventId::BrakklodCaptureBeam, &Ev008BHeader},
    {EventId::BrakklodFortressRises, &Ev008CHeader},
    {EventId::BrakklodInThePastAgain, &Ev008EHeader},
    {EventId::OssraBegsAtTheAltar, &Ev008FHeader},
    {EventId::BrakklodSetsThePieces, &Ev0091Header},
    {EventId::BrakklodFollowsQ702, &Ev0092Header},
    {EventId::BrakklodSensesTheGems, &Ev0094Header},
    {EventId::BrakklodGlowAtAerolune, &Ev0095Header},
    {EventId::BrakklodPastInRuin, &Ev0096Header},
    {EventId::OssraTellsBrakklod, &Ev0097Header},
    {EventId::BrakklodWakesOnSkarnhold, &Ev0098Header},
    {EventId::BrakklodBeforeMurko6, &Ev0099Header},
    // The blinding light on the deck, the gems after the sixth fight, the
    // note of the crash movie never made, the great gem made whole, his
    // closing words; and Graxol seen with a piece in Vellgrove.
    {EventId::BrakklodFindsTheLastPiece, &Ev009AHeader},
    {EventId::BrakklodHasThePieces, &Ev009BHeader},
    {EventId::BrakklodPlaceholder, &Ev009CHeader},
    {EventId::GreatGemMadeWhole, &Ev009DHeader},
    {EventId::BrakklodEnding, &Ev009FHeader},
    {EventId::BrakklodChasesGraxol, &Ev00A0Header},
};

// The short scenes: an upgrade item taken plays its own; the fields' story
// steps play their camera views and Skarnhold's its scenes.
constexpr EventTableRow kShortSceneEvents[] = {
    {EventId::ItemCrystalRing, &Ev0165Header},
    {EventId::ItemLightSpeedShoes, &Ev0166Header},
    {EventId::ItemAncientLight, &Ev0167Header},
    {EventId::ItemJetAnklet, &Ev0168Header},
    {EventId::ItemRhythmBadge, &Ev0169Header},
    {EventId::ItemFightingGloves, &Ev016AHeader},
    {EventId::ItemShovelClaw, &Ev016BHeader},
    {EventId::ItemLongHammer, &Ev016CHeader},
    {EventId::ItemWarriorFeather, &Ev016DHeader},
    {EventId::ItemLaserBlaster, &Ev016EHeader},
    {EventId::ItemJetBooster, &Ev016FHeader},
    {EventId::ItemPowerRod, &Ev0170Header},
    {EventId::ItemLifeBelt, &Ev0171Header},
    {EventId::VellgroveViewA, &Ev0176Header},
    {EventId::VellgroveViewB, &Ev0177Header},
    {EventId::VellgroveViewC, &Ev0178Header},
    {EventId::VellgroveViewD, &Ev0179Header},
    {EventId::OrlumbraViewA, &Ev017AHeader},
    {EventId::OrlumbraViewB, &Ev017BHeader},
    {EventId::OrlumbraViewC, &Ev017CHeader},
    {EventId::ZibexSkarnholdBoast, &Ev0101Header},
    {EventId::TorvySkarnholdBoast, &Ev0111Header},
    {EventId::BrakklodCameraJumps, &Ev0120Header},
    {EventId::BrakklodItKeepsChanging, &Ev0121Header},
    {EventId::BrakklodSensesAGem, &Ev0122Header},
    {EventId::RynMoleHammerDare, &Ev0130Header},
    {EventId::RynDisbelief, &Ev0131Header},
    {EventId::Q702CalledToOrders, &Ev0140Header},
    {EventId::Q702ReadsSeriesData, &Ev0141Header},
    {EventId::Q702RescueOfQ705, &Ev0142Header},
    {EventId::ZibexSkarnholdArrival, &Ev0100Header},
    {EventId::TorvySkarnholdArrival, &Ev0110Header},
    {EventId::ZibexSkarnholdChange, &Ev0102Header},
    {EventId::TorvySkarnholdChange, &Ev0112Header},
    {EventId::ZibexAlertOver, &Ev0107Header},
    {EventId::GubAlertOver, &Ev0150Header},
};

// Q-702's story: its waking in Orlumbra, sent to the shooting range,
// praised after it, or scolded (no step of the story plays that one), and
// the match with Q-701 announced and judged, and Graxol's briefing of the
// crew on the Skarnhold (the idle title's fifth demo plays it too); the
// frog on Tidemarl's beach, which the level-exit table plays; its arrival
// in the past and Ossra with the little ones there.
constexpr EventTableRow kQ702StoryEvents[] = {
    {EventId::Q702Activation, &Ev00B0Header},
    {EventId::Q702ShootingRangeDoor, &Ev00B1Header},
    {EventId::Q702ShootingRangePraise, &Ev00B2Header},
    {EventId::Q702ShootingRangeReproach, &Ev00B3Header},
    {EventId::Q702MatchAnnounced, &Ev00B4Header},
    {EventId::Q702MatchVerdict, &Ev00B5Header},
    {EventId::Q702CrewBriefing, &Ev00B7Header},
    {EventId::Q702FrogAtTheBeach, &Ev00B8Header},
    {EventId::Q702ArrivesInThePast, &Ev00B9Header},
    {EventId::OssraAndTheLittleOnes, &Ev00BAHeader},
    {EventId::Q702RobotLineUp, &Ev00BBHeader},
    {EventId::Q702RotaryRoom, &Ev00BCHeader},
    {EventId::Q702RobotFactory, &Ev00BDHeader},
    {EventId::Q702WrongRoom, &Ev00BEHeader},
    {EventId::Q702RynAndTheBird, &Ev00BFHeader},
    {EventId::Q702OrdersInside, &Ev00C0Header},
    {EventId::Q702OrdersOnDeck, &Ev00C1Header},
    {EventId::RynStandsUpForQ702, &Ev00C2Header},
    {EventId::Q702DamagedMemory, &Ev00C3Header},
    {EventId::Q702RescueReport, &Ev00C5Header},
    {EventId::Q702FreesTheBirds, &Ev00C7Header},
};

// The final story: the wreck by the shore, Graxol before the creature,
// Brakklod with the gems at the shrine, the past and the last fight's
// ending, a row each in event order.
constexpr EventTableRow kFinalStoryEvents[] = {
    {EventId::FinalWreckOfTheVortalk, &Ev00F0Header},
    {EventId::FinalGraxolBeforeMurko, &Ev00F2Header},
    {EventId::FinalBrakklodTakesTheGems, &Ev00F3Header},
    {EventId::FinalSerapholmIsFalling, &Ev00F4Header},
    {EventId::FinalNewsAtTheShrine, &Ev00F5Header},
    {EventId::FinalNoDream, &Ev00F6Header},
    {EventId::FinalOssraAtTheAltar, &Ev00F8Header},
    {EventId::FinalZibexWakes, &Ev00F9Header},
    {EventId::FinalWreckedAeroplane, &Ev00FAHeader},
    {EventId::FinalOssraFound, &Ev00FBHeader},
    {EventId::FinalFortressFalls, &Ev00FDHeader},
    {EventId::FinalGemsReturn, &Ev00FFHeader},
    {EventId::FinalEnding, &Ev00FEHeader},
};

// The program's own scenes, which the data kit's story steps start.
constexpr EventTableRow kProgramEvents[] = {
    {EventId::KitEffects, &KitEffectsEventHeader},
    {EventId::KitActors, &KitActorsEventHeader},
    {EventId::KitWalk, &KitEventHeader},
};

constexpr std::span<const EventTableRow> kStoryEventTables[] = {kZibexStoryEvents, kTorvyStoryEvents, kBrakklodStoryEvents,
                                                                  kRynStoryEvents, kGubStoryEvents, kQ702StoryEvents,
                                                                  kShortSceneEvents, kFinalStoryEvents,
                                                                  kProgramEvents};

static_assert(!FirstRepeatedEvent(kStoryEventTables), "an event has two rows in the stories' event tables");

} // namespace

constinit const std::span<const std::span<const EventTableRow>> StoryEventTables = kStoryEventTables;

void FillEventTable() {
    for (std::span<const EventTableRow> table : StoryEventTables) {
        for (const EventTableRow& row : table) EventTable[EventNumber(row.event)] = row.header;
    }
}

// The scene modules written whose story rows still play a stand-in (or,
// for the police round the water creature and the meeting with Gub before
// the sixth water fight, nothing: the fights' recorded runs start as the
// level fades in) until the story's recorded walk from where the module
// leaves the player is laid; the scene harness plays them here. A module
// the story plays is its story row.
constexpr EventTableRow kSceneModules[] = {
    {EventId::GraxolAfterFirstMurkoFight, &Ev0002Header},
    {EventId::ZibexBeforeMurko6, &Ev001CHeader},
    {EventId::PoliceSurroundTheCreature, &Ev002BHeader},
    // Graxol calling up the water creature before Brakklod's second fight
    // with it: the fight's recorded answers are found without it.
    {EventId::GraxolCallsMurkoOnBrakklod, &Ev0087Header},
    // Graxol's taunt after that fight: the fight's run is not yet seen
    // through to it.
    {EventId::GraxolTauntsBrakklod, &Ev0088Header},
    // The light at Vinecrypt's end: the stage has no ground yet where it
    // stands Brakklod.
    {EventId::BrakklodLightAtVinecrypt, &Ev008DHeader},
    // Brakklod going for Zibex: its harness run ends before the scene does
    // once his recorded punches have played.
    {EventId::BrakklodGoesForZibex, &Ev008AHeader},
    // The fortress over the volcano: the volcano's recorded run starts at
    // the top road, where the scene no longer leaves Zibex.
    {EventId::FortressOverCindrel, &Ev0180Header},
};

const EventHeader* SceneModuleHeader(EventId event) {
    for (const EventTableRow& row : kSceneModules) {
        if (row.event == event) return row.header;
    }
    return nullptr;
}

namespace {

// The binders of Zibex's story.
void RegisterZibexSceneBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0001>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0002>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0003>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0006>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0007>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0008>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0009>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv000B>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv000C>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv000D>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0011>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0012>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0013>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0015>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0016>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0017>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv001A>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv001B>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv001C>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv001D>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv001E>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0020>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0022>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0023>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0024>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0026>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0028>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0029>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv002A>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv002B>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0030>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0031>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0032>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0033>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0034>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0035>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0038>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0039>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv003A>);
}

// The binders of Torvy's story.
void RegisterTorvySceneBinding() {
    // The Vortalks' links are bound over their stand-ins, with or without the libraries.
    RegisterSlotBinder(SlotSource::StandIn, BindEv003B);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0042);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0045);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0046);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0047);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0048);
    RegisterSlotBinder(SlotSource::StandIn, BindEv004E);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0055);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0051>);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0050);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0054);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0052);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv004B>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0050People>);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0056);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv003E>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0040>);
    RegisterSlotBinder(SlotSource::StandIn, BindEv004C);
    RegisterSlotBinder(SlotSource::StandIn, BindEv004D);
}

// The binders of Gub's story.
void RegisterGubSceneBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00D0>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00D2>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00D3>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00D4>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00D9>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00DA>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00DC>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00DD>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00DE>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00DF>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00E0>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00E2>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00E3>);
    // Gub's records lie on the stand-in props and frogs: bound after them.
    RegisterSlotBinder(SlotSource::StandIn, BindGubFrogSceneRecords);
}

// The binders of Ryn's story.
void RegisterRynSceneBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0060>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0061>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0062>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0063>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0064>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0065>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0066>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0067>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0068>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0069>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv006A>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv006D>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv006E>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv006F>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0070>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0071>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0072>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0075>);
}

// The binders of Brakklod's story, to the sixth fight.
void RegisterBrakklodFirstSceneBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0080>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0082>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0083>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0084>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0085>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0086>);
    RegisterSlotBinder(SlotSource::StandIn, BindEv0087);
}

// The binders of the upgrade items' scenes.
void RegisterUpgradeSceneBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0142>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0165>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0166>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0167>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0168>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0169>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv016A>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv016B>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv016D>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv016C>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv016E>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv016F>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0170>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0171>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindSkarnholdPairMotions>);
}

// The binders of Q-702's story.
void RegisterQ702SceneBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<q702_scene::BindQ702SceneKit>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00B0>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00B2>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00B3>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00B4>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00B5>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00B7>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00B8>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00BA>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00BB>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00BD>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00BF>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00C1>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00C2>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00C3>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00C5>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00C7>);
}

// The binders of Brakklod's story, from the fortress to its end.
void RegisterBrakklodLaterSceneBinding() {
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0088>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0089>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv008A>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv008B>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv008C>);
    RegisterSlotBinder(SlotSource::StandIn, BindEv008D);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv008E>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv008F>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0091>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0092>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0094>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0095>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0096>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0097>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0098>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv0099>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv009A>);
    // The gems' spins lie on the stand-in gem: bound after it.
    RegisterSlotBinder(SlotSource::StandIn, BindEv009B);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv009D>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv009F>);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00A0>);
}

// The binders of the final story.
void RegisterFinalSceneBinding() {
    RegisterSlotBinder(SlotSource::StandIn, BindZibexEventMotions);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00F0);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00F2);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00F3);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00F4);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00F5);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00F6);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00F8);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00F9);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00FA);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00FB);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00FD);
    RegisterSlotBinder(SlotSource::StandIn, BindEv00FF);
    RegisterSlotBinder(SlotSource::Library, WhenDataModulesLoaded<BindEv00FE>);
}

} // namespace

// In the order the scenes' binders must run: each story's records after the
// stand-ins they lie on.
void RegisterSceneModuleBinding() {
    RegisterZibexSceneBinding();
    RegisterTorvySceneBinding();
    RegisterGubSceneBinding();
    RegisterRynSceneBinding();
    RegisterBrakklodFirstSceneBinding();
    RegisterUpgradeSceneBinding();
    RegisterQ702SceneBinding();
    RegisterBrakklodLaterSceneBinding();
    RegisterFinalSceneBinding();
}
