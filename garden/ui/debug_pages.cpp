// The garden's debug pages. Each page finds its creature through the world
// registry, changes one field of its record or calls one creature routine
// on the debug port's buttons, and writes what it shows as debug text:
// headings green, the chosen line orange, the rest white.
#include "garden/ui/debug_pages.h"

#include <algorithm>
#include <cstring>

#include "core/task.h"
#include "core/work.h"
#include "garden/core/world_registry.h"
#include "garden/creature/body.h"
#include "garden/creature/emotions.h"
#include "garden/creature/knowledge.h"
#include "garden/creature/mopi_record.h"
#include "garden/creature/mopi_task.h"
#include "garden/creature/motion.h"
#include "platform/kv/controller_ports.h"
#include "platform/kv/debug_text.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/player_slots.h"

DebugPageTable DebugPages;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kGreen = 0xFF40FF40, kOrange = 0xFFFF9020;

// ---- the page's frame ----

struct PageInput {
    uint32_t pressed;  // newly pressed, with the port's repeat
    uint32_t held;
};

PageInput Input() {
    const PadState* pad = kvGetPadState(kDebugPadId);
    return pad != nullptr ? PageInput{pad->pressed, pad->held} : PageInput{0, 0};
}

Task* Creature(const Task* page) { return AL_GetWorldEntry(kWorldKindCreature, page->work->spareHalf); }

MopiRecord* RecordOf(Task* creature) { return creature != nullptr ? AL_GetMopiRecord(creature) : nullptr; }

void Line(int16_t column, int16_t row, uint32_t colour, const char* text) {
    kvSetDebugTextColor(colour);
    kvDebugText(DebugTextPosition(column, row), text);
}

void Value(int16_t column, int16_t row, uint32_t colour, int32_t value) {
    kvSetDebugTextColor(colour);
    kvDebugNumber(DebugTextPosition(column, row), value, 6);
}

uint32_t Chosen(bool chosen) { return chosen ? kOrange : kWhite; }

// Up and down move the cursor over `count` lines, wrapping.
void MoveCursor(TaskWork* w, uint32_t pressed, int32_t count) {
    if (count <= 0) return;
    if (pressed & kDebugUp) w->subMode = static_cast<uint8_t>((w->subMode + count - 1) % count);
    if (pressed & kDebugDown) w->subMode = static_cast<uint8_t>((w->subMode + 1) % count);
}

int32_t Sideways(uint32_t pressed) { return (pressed & kDebugRight) ? 1 : (pressed & kDebugLeft) ? -1 : 0; }

// The common part of every page: back returns to the list (lowering the
// switch); the pages that watch a creature live raise it on their first frame.
bool Enter(Task* page, bool live, const char* title) {
    TaskWork* w = page->work;
    if (w->mode == kDebugPageBackInList) return false;
    if (w->mode == 0) {
        w->mode = 2;
        if (live) AL_EnableMopiUpdate();
    }
    if (Input().pressed & kDebugBack) {
        AL_ReturnFromDebugMenu(page);
        return false;
    }
    Line(2, 1, kGreen, title);
    return true;
}

// ---- the creature's numbers ----

constexpr const char* kEmotionNames[32] = {
    "PLEASURE", "ANGER", "SORROW", "FEAR", "SURPRISE", "PAIN", "RELAX", "TOTAL",
    "SLEEPY", "SLPDPTH", "HUNGER", "BREED", "TEDIOUS", "LONELY", "TIRE", "STRESS", "NOURISH", "CONDITN", "THIRSTY",
    "CURIOSITY", "KINDNESS", "AGRESSIVE", "SLEEPY_HEAD", "SOLITUDE", "VITALITY", "GLUTTON", "REGAIN", "SKILLFUL",
    "CHARM", "CHATTY", "CALM", "FICKLE"};

// Moods change by 5, body states by 250, personality by 5.
int32_t EmotionStep(int32_t index) { return index >= 8 && index < 19 ? 250 : 5; }

void ParameterPage(Task* page) {
    if (!Enter(page, true, "PARAMETER")) return;
    TaskWork* w = page->work;
    Task* c = Creature(page);
    const MopiRecord* r = RecordOf(c);
    if (r == nullptr) return;
    const uint32_t pressed = Input().pressed;
    MoveCursor(w, pressed, 32);
    if (const int32_t d = Sideways(pressed)) AL_AddEmotion(c, w->subMode, d * EmotionStep(w->subMode));
    Line(2, 2, kWhite, "PARAM 1312 EMOTION 60 PARTS 12 KWLG 728 GENE 164 GARDEN 51232 51232");
    Line(2, 3, kWhite, "LIFE");
    Value(8, 3, kWhite, r->life);
    Line(16, 3, kWhite, "LMAX");
    Value(22, 3, kWhite, r->lifeMax);
    Line(30, 3, kWhite, "SUCCEED");
    Value(38, 3, kWhite, r->succeed);
    Line(2, 4, kWhite, "TYPE");
    Value(8, 4, kWhite, r->type);
    for (int16_t i = 0; i < 32; ++i) {
        Line(2, static_cast<int16_t>(6 + i), Chosen(i == w->subMode), kEmotionNames[i]);
        Value(16, static_cast<int16_t>(6 + i), Chosen(i == w->subMode), AL_GetEmotion(c, i));
    }
}

constexpr const char* kSkillNames[7] = {"SWIM", "FLY", "RUN", "POWER", "STAMINA", "LUCK", "INTEL"};
constexpr int32_t kSkillPointsMax = 9999;

void SkillPage(Task* page) {
    if (!Enter(page, true, "SKILL")) return;
    TaskWork* w = page->work;
    MopiRecord* r = RecordOf(Creature(page));
    if (r == nullptr) return;
    const uint32_t pressed = Input().pressed;
    MoveCursor(w, pressed, 7);
    if (const int32_t d = Sideways(pressed)) {
        uint16_t& points = r->statPoints[w->subMode];
        points = static_cast<uint16_t>(std::clamp(points + (d > 0 ? 250 : -100), 0, kSkillPointsMax));
    }
    static constexpr char kGrades[] = "EDCBAS";
    for (int16_t i = 0; i < 7; ++i) {
        const char grade[2] = {kGrades[std::min<int32_t>(r->statGrade[i], 5)], 0};
        Line(2, static_cast<int16_t>(3 + i), Chosen(i == w->subMode), kSkillNames[i]);
        Line(12, static_cast<int16_t>(3 + i), Chosen(i == w->subMode), grade);
        Value(16, static_cast<int16_t>(3 + i), Chosen(i == w->subMode), r->statPoints[i]);
    }
}

constexpr const char* kTypeNames[22] = {
    "CHILD",    "N NORMAL", "N SWIM",  "N FLY",   "N RUN",   "N POWER", "H NORMAL", "H SWIM",
    "H FLY",    "H RUN",    "H POWER", "D NORMAL", "D SWIM", "D FLY",   "D RUN",    "D POWER",
    "N MURKO",  "H MURKO",  "D MURKO", "ZIBEX",   "TORVY",   "RYN"};

void GroupPage(Task* page) {
    if (!Enter(page, false, "GROUP")) return;
    TaskWork* w = page->work;
    Task* c = Creature(page);
    const MopiRecord* r = RecordOf(c);
    if (r == nullptr) return;
    const uint32_t pressed = Input().pressed;
    MoveCursor(w, pressed, 22);
    if (pressed & kDebugApply) AL_ChangeMopiType(c, w->subMode == 0 ? 2 : w->subMode + 4);
    for (int16_t i = 0; i < 22; ++i) Line(2, static_cast<int16_t>(3 + i), Chosen(i == w->subMode), kTypeNames[i]);
    Line(20, 3, kWhite, "CURR TYPE");
    Value(30, 3, kWhite, r->type);
}

// The shape page's boxes: growth, the run-power and swim-fly pair, alignment.
void ShapeEdit(Task* c, int32_t box, uint32_t held) {
    const float v = (held & kDebugUp) ? 1.0f : (held & kDebugDown) ? -1.0f : 0.0f;
    const float h = (held & kDebugRight) ? 1.0f : (held & kDebugLeft) ? -1.0f : 0.0f;
    if (box == 0) AL_AddGrowth(c, 0.01f * (v + h));
    if (box == 1) {
        AL_AddRunPowerAxis(c, 0.02f * h);
        AL_AddSwimFlyAxis(c, 0.02f * v);
    }
    if (box == 2) AL_AddAlignment(c, 0.02f * h);
}

void ShapePage(Task* page) {
    TaskWork* w = page->work;
    const bool editing = w->workBytesA[0] != 0;
    // While editing, back leaves the edit rather than the page.
    if (editing && (Input().pressed & kDebugBack)) {
        w->workBytesA[0] = 0;
        return;
    }
    if (!Enter(page, false, "SHAPE")) return;
    Task* c = Creature(page);
    const MopiRecord* r = RecordOf(c);
    if (r == nullptr) return;
    const PageInput in = Input();
    if (editing) {
        ShapeEdit(c, w->subMode, in.held);
    } else {
        if (const int32_t d = Sideways(in.pressed)) w->subMode = static_cast<uint8_t>((w->subMode + 3 + d) % 3);
        if (in.pressed & kDebugApply) w->workBytesA[0] = 1;
    }
    constexpr const char* kBoxes[3] = {"GROW", "RUN POWER SWIM FLY", "HERO DARK"};
    for (int16_t b = 0; b < 3; ++b) Line(2, static_cast<int16_t>(3 + 2 * b), Chosen(b == w->subMode), kBoxes[b]);
    kvSetDebugTextColor(kWhite);
    kvDebugFloat(DebugTextPosition(24, 3), r->bodyValues[6], 4);
    kvDebugFloat(DebugTextPosition(24, 5), r->bodyValues[0], 4);
    kvDebugFloat(DebugTextPosition(34, 5), r->bodyValues[1], 4);
    kvDebugFloat(DebugTextPosition(24, 7), r->bodyValues[2], 4);
}

void LifePage(Task* page) {
    if (!Enter(page, false, "LIFE")) return;
    MopiRecord* r = RecordOf(Creature(page));
    if (r == nullptr) return;
    if (Input().pressed & kDebugApply) r->life = r->lifeMax = 0;
    Line(2, 3, kWhite, "PRESS A BUTTON TO KILL THE MOPI");
    Value(2, 5, kWhite, r->life);
}

// ---- parts and flags ----

constexpr const char* kPartNames[8] = {"ARM", "EAR", "FRHD", "HORN", "REG", "TAIL", "WING", "TONG"};
constexpr int32_t kAnimalKinds = 15;

void ShowParts(const uint8_t (&parts)[kMopiBodyParts], int32_t cursor) {
    for (int16_t i = 0; i < kMopiBodyParts; ++i) {
        Line(2, static_cast<int16_t>(3 + i), Chosen(i == cursor), kPartNames[i]);
        if (parts[i] == kNoPart) Line(10, static_cast<int16_t>(3 + i), Chosen(i == cursor), "----");
        else Value(10, static_cast<int16_t>(3 + i), Chosen(i == cursor), parts[i]);
    }
}

void PartsPage(Task* page) {
    if (!Enter(page, false, "PARTS")) return;
    TaskWork* w = page->work;
    MopiRecord* r = RecordOf(Creature(page));
    if (r == nullptr) return;
    const PageInput in = Input();
    MoveCursor(w, in.pressed, kMopiBodyParts);
    uint8_t& part = r->animalParts[w->subMode];
    if (const int32_t d = Sideways(in.pressed)) {
        // -1 (none) and the animals 0-14 in a ring.
        const int32_t now = part == kNoPart ? -1 : part;
        const int32_t next = (now + 1 + d + kAnimalKinds + 1) % (kAnimalKinds + 1) - 1;
        part = next < 0 ? kNoPart : static_cast<uint8_t>(next);
    }
    if ((in.held & kDebugAll) && part != kNoPart) std::fill(std::begin(r->animalParts), std::end(r->animalParts), part);
    else if (in.pressed & kDebugApply) part = kNoPart;
    ShowParts(r->animalParts, w->subMode);
}

void OldPartsPage(Task* page) {
    if (!Enter(page, false, "PARTS 2")) return;
    TaskWork* w = page->work;
    const MopiRecord* r = RecordOf(Creature(page));
    if (r == nullptr) return;
    MoveCursor(w, Input().pressed, kMopiBodyParts);
    ShowParts(r->oldParts, w->subMode);
}

// A page of on/off flags: its names, and how to read and flip flag n.
struct FlagSet {
    const char* title;
    int32_t count;
    const char* const* names;
    int32_t (*test)(Task*, int32_t);
    void (*set)(Task*, int32_t);
    void (*clear)(Task*, int32_t);
};

void FlagPage(Task* page, const FlagSet& f) {
    if (!Enter(page, false, f.title)) return;
    TaskWork* w = page->work;
    Task* c = Creature(page);
    if (RecordOf(c) == nullptr) return;
    const uint32_t pressed = Input().pressed;
    MoveCursor(w, pressed, f.count);
    if (pressed & kDebugApply) {
        if (f.test(c, w->subMode)) f.clear(c, w->subMode);
        else f.set(c, w->subMode);
    }
    Line(2, 2, kWhite, "PRESS A TO TOGGLE FLAG");
    for (int16_t i = 0; i < f.count; ++i) {
        Line(2, static_cast<int16_t>(4 + i), Chosen(i == w->subMode), f.names[i]);
        Line(16, static_cast<int16_t>(4 + i), Chosen(i == w->subMode), f.test(c, i) ? "ON" : "OFF");
    }
}

constexpr const char* kAnimalNames[15] = {"GOMA", "PEN", "RAKO", "KUJA", "TUBA", "OUM", "BANB", "USA",
                                          "WARA", "GORI", "LION", "ZOU", "MOGU", "KOAR", "SUKA"};
constexpr const char* kToyNames[12] = {"GARAGARA", "CAR", "BOOK", "DOLL", "HOUKI", "HOPPING", "CRAYON", "SYABON",
                                       "TOY 9", "TOY 10", "TOY 11", "TOY 12"};
constexpr const char* kArtNames[5] = {"ART 1", "ART 2", "ART 3", "ART 4", "ART 5"};
constexpr const char* kDanceNames[5] = {"FURIRFURI", "KURUKURU", "BOX", "GOGO", "RADIO"};
constexpr const char* kSongNames[5] = {"SONG 1", "SONG 2", "SONG 3", "SONG 4", "SONG 5"};
constexpr const char* kInstrumentNames[8] = {"BELL", "CASTANETS", "CYMBAL", "DRUM",
                                             "FUE", "MARACAS", "RAPPA", "TAMBOURINE"};

// The record's second animal set (kept from before its last change).
int32_t TestOldAnimal(Task* c, int32_t n) { return (RecordOf(c)->oldAnimalFlags >> n) & 1; }
void SetOldAnimal(Task* c, int32_t n) { RecordOf(c)->oldAnimalFlags |= 1u << n; }
void ClearOldAnimal(Task* c, int32_t n) { RecordOf(c)->oldAnimalFlags &= ~(1u << n); }

void AnimalFlagPage(Task* page) {
    FlagPage(page, {"ANIMAL FLAG", 15, kAnimalNames, AL_TestAnimalFlag, AL_SetAnimalFlag, AL_ClearAnimalFlag});
}
void OldAnimalFlagPage(Task* page) {
    FlagPage(page, {"ANIMAL FLAG 2", 15, kAnimalNames, TestOldAnimal, SetOldAnimal, ClearOldAnimal});
}
void ToyFlagPage(Task* page) {
    FlagPage(page, {"STOY FLAG", 12, kToyNames, AL_TestToyFlag, AL_SetToyFlag, AL_ClearToyFlag});
}
void ArtFlagPage(Task* page) {
    FlagPage(page, {"ART FLAG", 5, kArtNames, AL_TestArtFlag, AL_SetArtFlag, AL_ClearArtFlag});
}
void DanceFlagPage(Task* page) {
    FlagPage(page, {"DANCE FLAG", 5, kDanceNames, AL_TestDanceFlag, AL_SetDanceFlag, AL_ClearDanceFlag});
}
void SongFlagPage(Task* page) {
    FlagPage(page, {"SONG FLAG", 5, kSongNames, AL_TestSongFlag, AL_SetSongFlag, AL_ClearSongFlag});
}
void InstrumentFlagPage(Task* page) {
    FlagPage(page, {"INST FLAG", 8, kInstrumentNames, AL_TestInstrumentFlag, AL_SetInstrumentFlag,
                    AL_ClearInstrumentFlag});
}

// ---- one number each ----

// A byte of the record stepped by left and right within 0..last, wrapping.
bool StepByte(uint8_t& value, int32_t last, uint32_t pressed) {
    const int32_t d = Sideways(pressed);
    if (d == 0) return false;
    value = static_cast<uint8_t>((value + d + last + 1) % (last + 1));
    return true;
}

void ObakePage(Task* page) {
    if (!Enter(page, false, "OBAKE")) return;
    TaskWork* w = page->work;
    MopiRecord* r = RecordOf(Creature(page));
    if (r == nullptr) return;
    const uint32_t pressed = Input().pressed;
    MoveCursor(w, pressed, 2);
    if (w->subMode == 0) StepByte(r->wornHat, 84, pressed);
    else StepByte(r->bodyCostume, 1, pressed);
    Line(2, 3, Chosen(w->subMode == 0), "HEAD");
    Value(10, 3, Chosen(w->subMode == 0), r->wornHat);
    Line(2, 4, Chosen(w->subMode == 1), "BODY");
    Line(10, 4, Chosen(w->subMode == 1), r->bodyCostume ? "SPECTOR" : "NONE");
}

void MedalPage(Task* page) {
    if (!Enter(page, false, "MEDAL")) return;
    MopiRecord* r = RecordOf(Creature(page));
    if (r == nullptr) return;
    StepByte(r->medal, 15, Input().pressed);
    constexpr const char* kMedals[16] = {"NONE", "AQU", "TOP", "GAR", "AME", "RUB", "SAP", "EME",
                                         "DIA", "PEA", "ONY", "GOL", "SIL", "BRO", "HER", "DAK"};
    Line(2, 3, kOrange, kMedals[r->medal & 15]);
}

void ColourPage(Task* page) {
    if (!Enter(page, false, "COLOR")) return;
    Task* c = Creature(page);
    MopiRecord* r = RecordOf(c);
    if (r == nullptr) return;
    if (StepByte(r->colour, 13, Input().pressed)) AL_ReapplyBodyColour(c);
    Value(2, 3, kOrange, r->colour);
}

void EnvMapPage(Task* page) {
    if (!Enter(page, false, "ENV MAP")) return;
    Task* c = Creature(page);
    MopiRecord* r = RecordOf(c);
    if (r == nullptr) return;
    if (StepByte(r->textureKind, 16, Input().pressed)) {
        if (r->textureKind != 0) {
            AL_ReapplyBodyColour(c);
        } else {
            // pending: AL_ResetPartModelLinks()
        }
    }
    Value(2, 3, kOrange, r->textureKind);
}

void MotionPage(Task* page) {
    if (!Enter(page, false, "MOTION")) return;
    Task* c = Creature(page);
    if (RecordOf(c) == nullptr) return;
    const uint32_t pressed = Input().pressed;
    const uint32_t motion = AL_GetMotionNum(c);
    if (pressed & kDebugUp) AL_SetMotionNow(c, motion + 1);
    if ((pressed & kDebugDown) && motion > 0) AL_SetMotionNow(c, motion - 1);
    if (const int32_t d = Sideways(pressed)) AL_SetMotionFrame(c, std::max(0.0f, AL_GetMotionFrame(c) + d));
    Value(2, 3, kOrange, static_cast<int32_t>(AL_GetMotionNum(c)));
    kvDebugFloat(DebugTextPosition(2, 4), AL_GetMotionFrame(c), 3);
}

void LandmarkPage(Task* page) {
    if (!Enter(page, false, "LANDMARK")) return;
    const TaskWork* player = PlayerTaskWorks[0];
    if (player == nullptr) return;
    Value(2, 3, kOrange, AL_GetGroundCellAttr(&player->position));
}

// ---- sounds: a number and a volume, applied at a fixed point ----

struct SoundPageRow {
    const char* title;
    const char* number;
    int32_t base;   // the first sound of the set
    int32_t last;   // the highest number
};

void SoundPage(Task* page, const SoundPageRow& s) {
    if (!Enter(page, false, s.title)) return;
    TaskWork* w = page->work;
    const uint32_t pressed = Input().pressed;
    // The number in the cursor byte; the volume in work word A.
    if (const int32_t d = Sideways(pressed)) w->subMode = static_cast<uint8_t>(std::clamp(w->subMode + d, 0, s.last));
    if (pressed & kDebugUp) w->workIntA = std::min(127, w->workIntA + 1);
    if (pressed & kDebugDown) w->workIntA = std::max(-127, w->workIntA - 1);
    if (pressed & kDebugApply) PlaySoundAtPos(s.base + w->subMode, nullptr, 0, w->workIntA, 0.0f, 0.0f, 0.0f);
    Line(2, 3, kOrange, s.number);
    Value(14, 3, kOrange, w->subMode);
    Line(2, 4, kWhite, "VOL");
    Value(14, 4, kWhite, w->workIntA);
}

void SePage(Task* page) { SoundPage(page, {"SE", "SE No.", 600, 98}); }
// The creature voices of the two banks.
void VoicePage(Task* page) { SoundPage(page, {"VOICE", "VOICE No.", 884, 60}); }
void Voice2Page(Task* page) { SoundPage(page, {"VOICE2", "VOICE No.", 1116, 66}); }

void JinglePage(Task* page) {
    if (!Enter(page, false, "JINGLE")) return;
    TaskWork* w = page->work;
    const uint32_t pressed = Input().pressed;
    if (const int32_t d = Sideways(pressed)) w->subMode = static_cast<uint8_t>(std::clamp(w->subMode + d, 0, 12));
    if (pressed & kDebugApply) PlayJingle(112 + w->subMode);
    Line(2, 3, kOrange, "JINGLE No.");
    Value(14, 3, kOrange, w->subMode);
}

// ---- behaviours ----

struct BehaviourGroup {
    const char* name;
    int32_t count;
};
constexpr BehaviourGroup kBehaviourGroups[7] = {{"MUSIC", 8}, {"MINI DX", 15}, {"OTHER", 21}, {"STOY", 12},
                                                {"SING", 5},  {"ART", 5},      {"DANCE", 5}};

void BehaviourPage(Task* page) {
    if (!Enter(page, true, "BEHAVIOR")) return;
    TaskWork* w = page->work;
    if (RecordOf(Creature(page)) == nullptr) return;
    const uint32_t pressed = Input().pressed;
    // The group in work byte A, the entry in the cursor byte.
    uint8_t& group = w->workBytesA[0];
    if (const int32_t d = Sideways(pressed)) {
        group = static_cast<uint8_t>((group + 7 + d) % 7);
        w->subMode = 0;
    }
    MoveCursor(w, pressed, kBehaviourGroups[group].count);
    for (int16_t g = 0; g < 7; ++g) Line(static_cast<int16_t>(2 + 10 * g), 3, Chosen(g == group), kBehaviourGroups[g].name);
    Value(2, 5, kOrange, w->subMode);
}

} // namespace

void AL_DebugAffectionScreen(Task* page) {
    if (!Enter(page, true, "LIKE")) return;
    Task* c = Creature(page);
    const MopiRecord* r = RecordOf(c);
    if (r == nullptr) return;
    if (const int32_t d = Sideways(Input().pressed)) AL_ChangeAffection(c, d, 0);
    constexpr const char* kWords[12] = {"USER", "EDITION", "ZIBEX", "TORVY", "BRAKKLOD", "RYN",
                                        "Q-702", "GUB", "GUEST 1", "GUEST 2", "GUEST 3", "GUEST 4"};
    for (int16_t i = 0; i < 12; ++i) {
        Line(2, static_cast<int16_t>(3 + i), kWhite, kWords[i]);
        if (i >= 2 && i < 2 + kMopiCharacters) Value(14, static_cast<int16_t>(3 + i), kWhite, r->characters[i - 2].affection);
    }
    Line(2, 16, kOrange, "LIKE");
    Value(14, 16, kOrange, r->affection);
}

void AL_BuildDebugPageTable() {
    static constexpr DebugPageEntry kPages[kDebugPageCount] = {
        {kDebugPageCreature, ParameterPage, "PARAMETER"},
        {kDebugPageCreature, SkillPage, "SKILL"},
        {kDebugPageCreature, GroupPage, "GROUP"},
        {kDebugPageCreature, ShapePage, "SHAPE"},
        {kDebugPageCreature, AL_DebugAffectionScreen, "LIKE"},
        {kDebugPageCreature, LifePage, "LIFE"},
        {kDebugPageCreature, PartsPage, "PARTS"},
        {kDebugPageCreature, OldPartsPage, "PARTS 2"},
        {kDebugPageCreature, AnimalFlagPage, "ANIMAL FLAG"},
        {kDebugPageCreature, OldAnimalFlagPage, "ANIMAL FLAG 2"},
        {kDebugPageCreature, ObakePage, "OBAKE"},
        {kDebugPageCreature, MedalPage, "MEDAL"},
        {kDebugPageCreature, ColourPage, "COLOR"},
        {kDebugPageCreature, EnvMapPage, "ENV MAP"},
        {kDebugPageCreature, ToyFlagPage, "STOY FLAG"},
        {kDebugPageCreature, ArtFlagPage, "ART FLAG"},
        {kDebugPageCreature, DanceFlagPage, "DANCE FLAG"},
        {kDebugPageCreature, SongFlagPage, "SONG FLAG"},
        {kDebugPageCreature, InstrumentFlagPage, "INST FLAG"},
        {kDebugPageCreature, BehaviourPage, "BEHAVIOR"},
        {kDebugPageCreature, MotionPage, "MOTION"},
        {kDebugPageCreature, LandmarkPage, "LANDMARK"},
        {kDebugPageSound, SePage, "SE"},
        {kDebugPageSound, VoicePage, "VOICE"},
        {kDebugPageSound, Voice2Page, "VOICE2"},
        {kDebugPageSound, JinglePage, "JINGLE"},
    };
    DebugPages = DebugPageTable{};
    std::copy(std::begin(kPages), std::end(kPages), DebugPages.entries);
    DebugPages.count = kDebugPageCount;
}

void AL_ReturnFromDebugMenu(Task* page) {
    page->work->mode = kDebugPageBackInList;
    page->work->subMode = 0;
    AL_DisableMopiUpdate();
}

const DebugPageEntry* AL_FindDebugPage(const char* label) {
    for (int32_t i = 0; i < DebugPages.count; ++i) {
        const DebugPageEntry& e = DebugPages.entries[i];
        if (e.label != nullptr && std::strcmp(e.label, label) == 0) return &e;
    }
    return nullptr;
}
