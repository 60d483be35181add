// The sound sets: which bank file each bank slot takes, by set number.
#include "core/flow/sound_sets.h"

#include <iterator>

namespace {

// Each entry pairs a slot number with a bank file name. An area set like this one leaves slots 3
// and 6 out, because the character's own sets fill them in a separate load. Giving an area set one
// of those slots would make it compete with the character for it.
constexpr SeBankEntry Set0[] = {{0, "COMMON_BANK00"}, {1, "AREA00_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA00_BANK05"}};
// Only slot 3 is named, so this can follow any area set without touching its slots. It serves
// Zibex's first form, and Torvy as well.
constexpr SeBankEntry Set1[] = {{3, "P_ZIBEX_BANK03"}};
// Slots 4 and 5 take the same two files as in set 61, but nothing is named for slot 1 here.
constexpr SeBankEntry Set2[] = {{0, "COMMON_BANK00"}, {2, "CHECK_SHEET_BANK02"}, {4, "MOPI_A_BANK04"}, {5, "MOPI_B_BANK05"}};
// Sets 3 to 14 join a slot 3 bank and a slot 6 voice in one load, Japanese on the odd number and
// English on the even one. The level loader reaches the same files through separate sets: set 9,
// for example, equals set 46 followed by set 63.
constexpr SeBankEntry Set3[] = {{3, "P_ZIBEX_BANK03"}, {6, "V_ZIBEX_J_BANK06"}};
constexpr SeBankEntry Set4[] = {{3, "P_ZIBEX_BANK03"}, {6, "V_ZIBEX_E_BANK06"}};
constexpr SeBankEntry Set5[] = {{3, "P_TORVY_BANK03"}, {6, "V_TORVY_J_BANK06"}};
constexpr SeBankEntry Set6[] = {{3, "P_TORVY_BANK03"}, {6, "V_TORVY_E_BANK06"}};
constexpr SeBankEntry Set7[] = {{3, "P_BRAKKLOD_BANK03"}, {6, "V_BRAKKLOD_J_BANK06"}};
constexpr SeBankEntry Set8[] = {{3, "P_BRAKKLOD_BANK03"}, {6, "V_BRAKKLOD_E_BANK06"}};
constexpr SeBankEntry Set9[] = {{3, "P_RYN_BANK03"}, {6, "V_RYN_J_BANK06"}};
constexpr SeBankEntry Set10[] = {{3, "P_RYN_BANK03"}, {6, "V_RYN_E_BANK06"}};
constexpr SeBankEntry Set11[] = {{3, "P_Q702_BANK03"}, {6, "V_Q702_J_BANK06"}};
constexpr SeBankEntry Set12[] = {{3, "P_Q702_BANK03"}, {6, "V_Q702_E_BANK06"}};
constexpr SeBankEntry Set13[] = {{3, "P_GUB_BANK03"}, {6, "V_GUB_J_BANK06"}};
constexpr SeBankEntry Set14[] = {{3, "P_GUB_BANK03"}, {6, "V_GUB_E_BANK06"}};
// Sets 15 and 16 differ only in the slot 1 voice; slot 4 is the same in both languages. Sequence 6
// picks between them, so they must stay next to each other.
constexpr SeBankEntry Set15[] = {{1, "V_PARTNER6_J_BANK01"}, {4, "P_PARTNER6_BANK04"}};
constexpr SeBankEntry Set16[] = {{1, "V_PARTNER6_E_BANK01"}, {4, "P_PARTNER6_BANK04"}};
// A field set, loaded for the levels from SkarnholdOut to SkarnholdIn. It names only slots 1 and
// 4, so the slots for the character and the common banks are not part of this load. It has no
// language pair and must be loaded by its plain number.
constexpr SeBankEntry Set17[] = {{1, "AREA17_BANK01"}, {4, "ENEMY_SET_BANK04"}};
// The pair for sequence 3: 18 in Japanese, 19 in English.
constexpr SeBankEntry Set18[] = {{1, "V_PARTNER3_J_BANK01"}, {4, "P_PARTNER3_BANK04"}};
constexpr SeBankEntry Set19[] = {{1, "V_PARTNER3_E_BANK01"}, {4, "P_PARTNER3_BANK04"}};
// The second field set, for the levels from Orlumbra to Past, with the same two slots as set 17.
constexpr SeBankEntry Set20[] = {{1, "AREA20_BANK01"}, {4, "ENEMY_SET_BANK04"}};
// The pair for sequence 0. Slots 1 and 4 are also the ones the field sets name, so a field set and
// this one cannot both hold them.
constexpr SeBankEntry Set21[] = {{1, "V_PARTNER0_J_BANK01"}, {4, "P_PARTNER0_BANK04"}};
constexpr SeBankEntry Set22[] = {{1, "V_PARTNER0_E_BANK01"}, {4, "P_PARTNER0_BANK04"}};
// The only set with an entry for slot 8, which makes its count 6 where the usual area set has 5.
constexpr SeBankEntry Set23[] = {{0, "COMMON_BANK00"}, {1, "AREA23_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA23_BANK05"}, {8, ""}};
// The boss level's base set, loaded before any character set there. It also has an entry for slot
// 7, which otherwise appears only in the garden's set.
constexpr SeBankEntry Set24[] = {{0, "COMMON_BANK00"}, {1, "AREA24_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA24_BANK05"}, {7, ""}};
constexpr SeBankEntry Set25[] = {{3, "P_ZIBEX2_BANK03"}, {6, "V_ZIBEX_J_BANK06"}};
// Names slots 3 and 6 together. The boss level loads it for a character without a case of its own,
// and then loads a further set that names one of the same slots again.
constexpr SeBankEntry Set26[] = {{3, "P_ZIBEX2_BANK03"}, {6, "V_ZIBEX_E_BANK06"}};
// From here to set 45 each area set has the same five slots, 0, 1, 2, 4 and 5. Slots 0 and 2 take
// the same files throughout, while slots 1 and 5 are the area's own.
constexpr SeBankEntry Set27[] = {{0, "COMMON_BANK00"}, {1, "AREA27_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA27_BANK05"}};
constexpr SeBankEntry Set28[] = {{0, "COMMON_BANK00"}, {1, "AREA28_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA28_BANK05"}};
// Sets 29 to 32 put a bank of their own in slot 4 in place of the shared enemy bank, so sounds
// expected from the shared one cannot be assumed in these areas.
constexpr SeBankEntry Set29[] = {{0, "COMMON_BANK00"}, {1, "AREA29_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "AREA29_BANK04"}, {5, "AREA29_BANK05"}};
constexpr SeBankEntry Set30[] = {{0, "COMMON_BANK00"}, {1, "AREA30_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "AREA30_BANK04"}, {5, "AREA30_BANK05"}};
constexpr SeBankEntry Set31[] = {{0, "COMMON_BANK00"}, {1, "AREA31_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "AREA31_BANK04"}, {5, "AREA31_BANK05"}};
constexpr SeBankEntry Set32[] = {{0, "COMMON_BANK00"}, {1, "AREA32_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "AREA32_BANK04"}, {5, "AREA32_BANK05"}};
constexpr SeBankEntry Set33[] = {{0, "COMMON_BANK00"}, {1, "AREA33_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA33_BANK05"}};
constexpr SeBankEntry Set34[] = {{0, "COMMON_BANK00"}, {1, "AREA34_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA34_BANK05"}};
constexpr SeBankEntry Set35[] = {{0, "COMMON_BANK00"}, {1, "AREA35_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA35_BANK05"}};
constexpr SeBankEntry Set36[] = {{0, "COMMON_BANK00"}, {1, "AREA36_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA36_BANK05"}};
constexpr SeBankEntry Set37[] = {{0, "COMMON_BANK00"}, {1, "AREA37_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA37_BANK05"}};
constexpr SeBankEntry Set38[] = {{0, "COMMON_BANK00"}, {1, "AREA38_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA38_BANK05"}};
constexpr SeBankEntry Set39[] = {{0, "COMMON_BANK00"}, {1, "AREA39_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA39_BANK05"}};
constexpr SeBankEntry Set40[] = {{0, "COMMON_BANK00"}, {1, "AREA40_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA40_BANK05"}};
constexpr SeBankEntry Set41[] = {{0, "COMMON_BANK00"}, {1, "AREA41_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA41_BANK05"}};
// Sets 42 to 44 also replace the shared enemy bank in slot 4 with their own.
constexpr SeBankEntry Set42[] = {{0, "COMMON_BANK00"}, {1, "AREA42_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "AREA42_BANK04"}, {5, "AREA42_BANK05"}};
constexpr SeBankEntry Set43[] = {{0, "COMMON_BANK00"}, {1, "AREA43_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "AREA43_BANK04"}, {5, "AREA43_BANK05"}};
constexpr SeBankEntry Set44[] = {{0, "COMMON_BANK00"}, {1, "AREA44_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "AREA44_BANK04"}, {5, "AREA44_BANK05"}};
constexpr SeBankEntry Set45[] = {{0, "COMMON_BANK00"}, {1, "AREA45_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA45_BANK05"}};
// Sets 46 to 49 hold slot 3 alone, in the order Ryn, Gub, Q702, Brakklod. The voice pairs from 63
// to 70 follow the same order, so 46 goes with 63, 47 with 65, 48 with 67 and 49 with 69.
constexpr SeBankEntry Set46[] = {{3, "P_RYN_BANK03"}};
constexpr SeBankEntry Set47[] = {{3, "P_GUB_BANK03"}};
constexpr SeBankEntry Set48[] = {{3, "P_Q702_BANK03"}};
constexpr SeBankEntry Set49[] = {{3, "P_BRAKKLOD_BANK03"}};
constexpr SeBankEntry Set50[] = {{0, "COMMON_BANK00"}, {1, "AREA50_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA50_BANK05"}};
// Sets 51 and 52 carry their own slot 4 bank; 50 and 53 to 56 take the shared one.
constexpr SeBankEntry Set51[] = {{0, "COMMON_BANK00"}, {1, "AREA51_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "AREA51_BANK04"}, {5, "AREA51_BANK05"}};
constexpr SeBankEntry Set52[] = {{0, "COMMON_BANK00"}, {1, "AREA52_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "AREA52_BANK04"}, {5, "AREA52_BANK05"}};
constexpr SeBankEntry Set53[] = {{0, "COMMON_BANK00"}, {1, "AREA53_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA53_BANK05"}};
constexpr SeBankEntry Set54[] = {{0, "COMMON_BANK00"}, {1, "AREA54_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA54_BANK05"}};
constexpr SeBankEntry Set55[] = {{0, "COMMON_BANK00"}, {1, "AREA55_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA55_BANK05"}};
constexpr SeBankEntry Set56[] = {{0, "COMMON_BANK00"}, {1, "AREA56_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "ENEMY_SET_BANK04"}, {5, "AREA56_BANK05"}};
// A slot 6 pair for the boss level, loaded for Brakklod after his usual voice set, which names the
// same slot.
constexpr SeBankEntry Set57[] = {{6, "V_LV09B_J_BANK06"}};
constexpr SeBankEntry Set58[] = {{6, "V_LV09B_E_BANK06"}};
// The boss level's slot 6 pair for Zibex and Torvy, taken only while the second form flag is
// clear.
constexpr SeBankEntry Set59[] = {{6, "V_LV09A_J_BANK06"}};
constexpr SeBankEntry Set60[] = {{6, "V_LV09A_E_BANK06"}};
// The garden's slot 7 holds the race's calls (sounds 1374-1382: the start,
// the goal, the win and the ranked loss); the bank's name is ours.
constexpr SeBankEntry Set61[] = {{0, "COMMON_BANK00"}, {1, "GARDEN_BANK01"}, {2, "CHECK_SHEET_BANK02"}, {4, "MOPI_A_BANK04"}, {5, "MOPI_B_BANK05"}, {7, "GARDEN_BANK07"}};
// The second form's slot 3 bank without a voice. On ordinary levels the voice still comes from set
// 71 or 72, since the voice choice does not look at the form.
constexpr SeBankEntry Set62[] = {{3, "P_ZIBEX2_BANK03"}};
// Sets 63 to 72 are the character voices, one slot 6 bank each, as Japanese and English pairs
// starting on odd numbers. Inserting a single set among them would shift the later pairs away from
// the numbers written in the choosing code.
constexpr SeBankEntry Set63[] = {{6, "V_RYN_J_BANK06"}};
constexpr SeBankEntry Set64[] = {{6, "V_RYN_E_BANK06"}};
constexpr SeBankEntry Set65[] = {{6, "V_GUB_J_BANK06"}};
constexpr SeBankEntry Set66[] = {{6, "V_GUB_E_BANK06"}};
constexpr SeBankEntry Set67[] = {{6, "V_Q702_J_BANK06"}};
constexpr SeBankEntry Set68[] = {{6, "V_Q702_E_BANK06"}};
constexpr SeBankEntry Set69[] = {{6, "V_BRAKKLOD_J_BANK06"}};
constexpr SeBankEntry Set70[] = {{6, "V_BRAKKLOD_E_BANK06"}};
// The default voice pair: Torvy has no case in the voice choice, so he gets this one as Zibex
// does.
constexpr SeBankEntry Set71[] = {{6, "V_ZIBEX_J_BANK06"}};
constexpr SeBankEntry Set72[] = {{6, "V_ZIBEX_E_BANK06"}};
// Sets 73 to 122 hold one bank each in slot 6, the slot the character voices use, so a load from
// this range has to be followed by the character's voice set before those voices can be relied on.
// They are not language pairs: adding 1 to 73 gives E_0003, a different bank. The numbers in the
// names have gaps, so a set number cannot be computed from a name by a fixed offset.
constexpr SeBankEntry Set73[] = {{6, "E_0001"}};
constexpr SeBankEntry Set74[] = {{6, "E_0003"}};
constexpr SeBankEntry Set75[] = {{6, "E_0007"}};
constexpr SeBankEntry Set76[] = {{6, "E_0008"}};
constexpr SeBankEntry Set77[] = {{6, "E_0009"}};
constexpr SeBankEntry Set78[] = {{6, "E_000D"}};
constexpr SeBankEntry Set79[] = {{6, "E_0012"}};
constexpr SeBankEntry Set80[] = {{6, "E_0016"}};
constexpr SeBankEntry Set81[] = {{6, "E_001B"}};
constexpr SeBankEntry Set82[] = {{6, "E_001E"}};
constexpr SeBankEntry Set83[] = {{6, "E_0022"}};
constexpr SeBankEntry Set84[] = {{6, "E_0024"}};
constexpr SeBankEntry Set85[] = {{6, "E_0029"}};
constexpr SeBankEntry Set86[] = {{6, "E_0035"}};
constexpr SeBankEntry Set87[] = {{6, "E_0042"}};
constexpr SeBankEntry Set88[] = {{6, "E_0046"}};
constexpr SeBankEntry Set89[] = {{6, "E_0047"}};
constexpr SeBankEntry Set90[] = {{6, "E_004B"}};
constexpr SeBankEntry Set91[] = {{6, "E_004D"}};
constexpr SeBankEntry Set92[] = {{6, "E_004E"}};
constexpr SeBankEntry Set93[] = {{6, "E_0060"}};
constexpr SeBankEntry Set94[] = {{6, "E_0061"}};
constexpr SeBankEntry Set95[] = {{6, "E_0064"}};
constexpr SeBankEntry Set96[] = {{6, "E_0065"}};
constexpr SeBankEntry Set97[] = {{6, "E_0068"}};
constexpr SeBankEntry Set98[] = {{6, "E_0071"}};
constexpr SeBankEntry Set99[] = {{6, "E_0080"}};
constexpr SeBankEntry Set100[] = {{6, "E_0087"}};
constexpr SeBankEntry Set101[] = {{6, "E_0091"}};
constexpr SeBankEntry Set102[] = {{6, "E_0097"}};
constexpr SeBankEntry Set103[] = {{6, "E_009D"}};
constexpr SeBankEntry Set104[] = {{6, "E_00B0"}};
constexpr SeBankEntry Set105[] = {{6, "E_00B7"}};
constexpr SeBankEntry Set106[] = {{6, "E_00BA"}};
constexpr SeBankEntry Set107[] = {{6, "E_00BB"}};
constexpr SeBankEntry Set108[] = {{6, "E_00BF"}};
constexpr SeBankEntry Set109[] = {{6, "E_00C5"}};
constexpr SeBankEntry Set110[] = {{6, "E_00D0"}};
constexpr SeBankEntry Set111[] = {{6, "E_00D4"}};
constexpr SeBankEntry Set112[] = {{6, "E_00DE"}};
constexpr SeBankEntry Set113[] = {{6, "E_00F3"}};
constexpr SeBankEntry Set114[] = {{6, "E_00F4"}};
constexpr SeBankEntry Set115[] = {{6, "E_00F5"}};
constexpr SeBankEntry Set116[] = {{6, "E_00F7"}};
constexpr SeBankEntry Set117[] = {{6, "E_00F8"}};
constexpr SeBankEntry Set118[] = {{6, "E_00FA"}};
constexpr SeBankEntry Set119[] = {{6, "E_00FD"}};
constexpr SeBankEntry Set120[] = {{6, "E_00FE"}};
constexpr SeBankEntry Set121[] = {{6, "E_00FF"}};
// The last set, so the count in the header is 123. A new Set123 needs that count raised to 124 and
// its own SET line at the end of the table.
constexpr SeBankEntry Set122[] = {{6, "E_0160"}};

} // namespace

// Builds one table entry, the number of slots and then the array, from a set number. The size is
// taken from the array itself, so adding a bank to a set needs no second edit: SET(0) gives 5 and
// SET(61) gives 6. The cast to uint8_t would silently wrap above 255 entries.
#define SET(n) {static_cast<uint8_t>(std::size(Set##n)), Set##n}
// The position in this list is the set number, so the order must stay unbroken: leaving one out
// moves every later set down by one, and the last place would be filled with zeros without a
// compile error. One entry too many does fail to compile. The entries point into the arrays above,
// which live as long as the program. The header's extern declaration gives this const table
// external linkage, so that include must stay.
const SeBankSet SeBankTable[kSoundSetCount] = {
    SET(0), SET(1), SET(2), SET(3), SET(4), SET(5), SET(6), SET(7),
    SET(8), SET(9), SET(10), SET(11), SET(12), SET(13), SET(14), SET(15),
    SET(16), SET(17), SET(18), SET(19), SET(20), SET(21), SET(22), SET(23),
    SET(24), SET(25), SET(26), SET(27), SET(28), SET(29), SET(30), SET(31),
    SET(32), SET(33), SET(34), SET(35), SET(36), SET(37), SET(38), SET(39),
    SET(40), SET(41), SET(42), SET(43), SET(44), SET(45), SET(46), SET(47),
    SET(48), SET(49), SET(50), SET(51), SET(52), SET(53), SET(54), SET(55),
    SET(56), SET(57), SET(58), SET(59), SET(60), SET(61), SET(62), SET(63),
    SET(64), SET(65), SET(66), SET(67), SET(68), SET(69), SET(70), SET(71),
    SET(72), SET(73), SET(74), SET(75), SET(76), SET(77), SET(78), SET(79),
    SET(80), SET(81), SET(82), SET(83), SET(84), SET(85), SET(86), SET(87),
    SET(88), SET(89), SET(90), SET(91), SET(92), SET(93), SET(94), SET(95),
    SET(96), SET(97), SET(98), SET(99), SET(100), SET(101), SET(102), SET(103),
    SET(104), SET(105), SET(106), SET(107), SET(108), SET(109), SET(110), SET(111),
    SET(112), SET(113), SET(114), SET(115), SET(116), SET(117), SET(118), SET(119),
    SET(120), SET(121), SET(122),
};
#undef SET
