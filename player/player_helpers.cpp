/*
 * Spawns sprites and sounds at a player, moves a touched object clear of his body, picks a spoken
 * line, starts a miss when he falls out of bounds, and announces newly unlocked characters. The
 * effect and check functions stand alone and read the per-slot PlayerTaskWorks and PlayerWorks
 * tables. The unlock functions form a chain: UnlockCharacter records the unlock and creates a
 * task, which waits for a quiet moment, shows its text and frees itself, and the destructor then
 * releases the text and saves. UnlockBusy is raised when that task is created and lowered at the
 * end of its destructor.
 */
#include "player/player_helpers.h"

#include <cmath>
#include <cstring>

#include "core/game_random.h"
#include "core/flow/game_state.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/message/fonts.h"
#include "core/flow/story/story.h"
#include "core/flow/story/story_state.h"
#include "core/task.h"
#include "core/work.h"
#include "events/event_runtime.h"
#include "events/message_boxes.h"
#include "frontend/hud/hud.h"
#include "objects/effects/effect_tasks.h"
#include "objects/effects/sprite_spawners.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/collision/collision_info.h"
#include "player/land/probes.h"
#include "player/player_effects.h"
#include "player/player_motion.h"
#include "player/player_move_steps.h"
#include "player/player_slots.h"

#include "stages/dunmarro/sand_spray.h"
#include "stages/glacimor/snow_spray.h"
#include "player/unlock_tables.inc"

// Starts out null for each level, and PlayerStageZoneCheck treats a null level or act as having no
// zones.
const ZoneCheckPair* const* ZoneCheckTable[43];

namespace {

constexpr int8_t kPlayerModeGone = 45;


uint32_t UnlockBusy;

// ---- idle voices ----

struct IdleVoices {
    int16_t character;   // -1 ends a list
    // Number of used entries in voices, at most 4, because the pick is clamped to count - 1 and
    // not to the array size. A row with 0 or less is passed over.
    int16_t count;
    int16_t voices[4];
};
const IdleVoices* IdleVoiceTable[kLevelCount];

int32_t defaultIdleVoice(uint32_t character) {
    switch (character) {
    case Character::Zibex:
        return CurrentLevel == Level::PerfectMurko ? 396 : 390;
    case Character::Torvy: return 391;
    case Character::Brakklod: return 392;
    case Character::Ryn: return 393;
    case Character::Q702: return 394;
    case Character::Gub: return 395;
    default: return CurrentAct;
    }
}

// ---- fall heights ----

struct FallHeight {
    int16_t level, act;
    float height;
};
// Level and act must both match, and the player's y must be below the height: in level 2, act 2 a
// miss starts under -11050.
constexpr FallHeight kFallHeights[] = {
    {33, 0, -432.07904f}, {2, 2, -11050.0f}, {4, 0, -3176.0f}, {4, 2, -100.0f},
};

// Probes the zone's land object at the player's position and accepts a floor or ceiling within 30
// units of his height. With the player at y 95, a ceiling at 120 counts and one at 131 does not.
bool inZone(const ZoneCheckPair& z, const TaskWork* tw) {
    FloorCeilingProbe probe{};
    probe.x = tw->position.x;
    probe.y = tw->position.y;
    probe.z = tw->position.z;
    if (!SphereHitsLandObject(&probe, z.object)) return false;
    for (const LandHit* h : {&probe.floor, &probe.ceiling})
        if (h->found && std::fabs(h->coordinate - tw->position.y) <= 30.0f) return true;
    return false;
}

// Announcement task: TaskWork mode 0 waiting, 1 showing; the delay in
// work word A; the record and the text buffer in the MotionWork.
struct UnlockWork {
    // Borrowed from the unlock table, so the destructor leaves it alone; buffer and pages belong
    // to the task.
    const UnlockRecord* record;
    char* buffer;
    const char** pages;
};
// The motion work block is reused as an UnlockWork, so the task has to be created with
// kTaskMotionWork.
UnlockWork* unlockOf(Task* t) { return ViewOf<UnlockWork>(t->motionWork); }
constexpr uint32_t kUnlockDelay = 20;

bool messagePlaying() {
    return IsMessagePlaying() != 0;
}

} // namespace

// ---- effects at the player ----

Task* CreatePlayerBurstEffectTask(TaskWork* tw) {
    Task* t = CreateTask(kTaskWork, 6, PlayerBurstEffectTask);
    if (t) t->work->objectWord = PlayerSlotOf(tw);
    return t;
}

// Makes a ring on roughly one call in ten at rest and one in five while moving. A surface higher
// than the top of the body gives none: at y 10 with height 9, a surface at 20 is out of reach. A
// slot that is empty or out of range is ignored.
void SpawnPlayerSurfaceRing(uint8_t slot, const Vec3* surfacePoint, void*) {
    const TaskWork* tw = slot < kPlayerSlotCount ? PlayerTaskWorks[slot] : nullptr;
    const PlayerWork* pw = slot < kPlayerSlotCount ? PlayerWorks[slot] : nullptr;
    if (!tw || !pw || tw->position.y + pw->physics[PhysParam::BodyHeight] < surfacePoint->y) return;
    const Vec3& s = pw->localSpeed;
    const float threshold = s.x == 0.0f && s.y == 0.0f && s.z == 0.0f ? 0.9f : 0.8f;
    if (Random01() <= threshold) return;
    const ShockRingParams ring{0.03f + 0.005f * std::fabs(s.y), 0, 1.5f};
    SpawnShockRing(surfacePoint, &ring, pw->physics[PhysParam::BodyRadius] * 0.1f);
}

// Throws 20 sprites from the player's position, with x and z speeds between -1 and 1 and a shared
// rise of half his vertical speed. A fall counts like a climb because the sign is dropped; without
// a PlayerWork the rise is 0.
int32_t PlayerBurstEffect(TaskWork* tw) {
    const PlayerWork* pw = PlayerWorks[PlayerSlotOf(tw) & 7];
    const float rise = pw ? std::fabs(pw->localSpeed.y) * 0.5f : 0.0f;
    for (int i = 0; i < 20; ++i) {
        const float r1 = Random01(), r2 = Random01();
        const Vec3 v{2.0f * (0.5f - r1), rise, 2.0f * (0.5f - r2)};
        SpawnSpriteFxTumble(&tw->position, &v, 0.2f);
    }
    return PlaySound(756, nullptr, 1, 0);
}

namespace {

// Snow thrown up behind a board: small white flakes that rise, slow down and
// fall back. The sprite keeps reading the record, so it stays static; each
// spray rewrites its position, velocity and size just before it spawns.
SpriteFxParams BoardSnowSpray = {1.0f, 0.038f, 0.19f, 0.06f, 0.025f, {}, {}, 1, 1, 1, 1};
SandSprayEmitter BoardSandSpray = {1.0f, 0.038f, 0.19f, 0.06f, 0.025f, {}, {}, 1, 1, 1, 1};

void SpawnBoardSpray(bool snow, const Vec3& at, const Vec3& velocity, float size) {
    if (!snow) {
        BoardSandSpray.position = at;
        BoardSandSpray.velocity = velocity;
        BoardSandSpray.size = size;
        SpawnSandSpray(&BoardSandSpray);
        return;
    }
    BoardSnowSpray.position = at;
    BoardSnowSpray.velocity = velocity;
    BoardSnowSpray.size = size;
    SpawnSpriteFxRiseFromDesc(&BoardSnowSpray);
}

} // namespace

void PlayerBoardSpray(TaskWork* tw, MotionWork* m, PlayerWork* pw) {
    const PlayerMotionWork* mw = PlayerMotion(m);
    const Vec3& v = mw->velocity;
    // Squared speed, which saves a square root: q > 3 means a speed above about 1.73, and q >= 4 a
    // speed of at least 2.
    const float q = v.x * v.x + v.y * v.y + v.z * v.z;
    const bool riding = pw->motion.mode == kMotionExternalFrame;
    const uint32_t bits = pw->surfaceBits;
    if (q > 3.0f && riding) {
        // Slippery or board surfaces take precedence over soft ones. Their spray and sound come on
        // about 5% of calls, while the soft surface asks for its sound on each call.
        if (bits & (kSurfaceSlippery | kSurfaceBoard)) {
            if (Random01() > 0.95f) {
                CreateSnowSpray(PlayerSlotOf(tw));
                PlaySound3D(237, tw, 1, 0, 2);
            }
        } else if (bits & kSurfaceSoft) {
            PlaySound3D(730, tw, 1, 0, 2);
        }
    }
    // A surface that is slippery and nothing else had its effect above and gets no flakes.
    if (!(bits & (kSurfaceBoard | kSurfaceSoft))) return;
    // The spray descriptor and its spawner: snow on bit 0x08, sand on 0x10.
    const bool snow = (bits & kSurfaceBoard) != 0;
    const float height = pw->physics[PhysParam::BodyHeight];
    if (q > 3.0f && Random01() < 0.1f) {
        // The offset is written in the player's own frame, 0.4 body heights behind him, and
        // SetupObjectMatrix turns it into world directions.
        Vec3 behind{height * -0.4f, 0.0f, 0.0f};
        SetupObjectMatrix(tw, &behind);
        const Vec3 at{tw->position.x + behind.x, tw->position.y + behind.y + 1.0f, tw->position.z + behind.z};
        const Vec3 velocity{0.2f * v.x, 0.2f * v.y, 0.2f * v.z};
        SpawnBoardSpray(snow, at, velocity, 0.01f * Random01() + 0.002f * q);
    }
    if ((q >= 4.0f || riding) && Random01() < 0.25f) {
        // The sideways offset goes into both the start point and the velocity, so the flakes
        // appear on one side and fly out to that same side.
        Vec3 side{0.0f, 0.0f, -mw->inputAcceleration};
        SetupObjectMatrix(tw, &side);
        const Vec3 at{tw->position.x + v.x + side.x, tw->position.y + v.y + side.y + 1.0f,
                      tw->position.z + v.z + side.z};
        const Vec3 velocity{0.2f * v.x + side.x, 0.2f * v.y + side.y, 0.2f * v.z + side.z};
        SpawnBoardSpray(snow, at, velocity, 0.01f * Random01() + 0.002f * q);
    }
}

// Moves the object away from the player horizontally until it is h from him, leaving its height
// alone. With first and second sizes 6 and 4 and a body radius of 3, h is 5.5 + 3 = 8.5, so an
// object 5 away along x ends 8.5 away.
void GetRidingSurfaceHeight(TaskWork* player, TaskWork* object, PlayerWork* pw) {
    const CollisionInfo* ci = object->collision;
    if (!ci || !ci->entries || ci->entryCount < 2) return;
    const float a = ci->entries[0].a, b = ci->entries[1].a;
    const float radius = pw->physics[PhysParam::BodyRadius];
    float h;
    if (GetLevelAct() == 0x0C01 && GetPlayerCharacter(0) == Character::Ryn)
        h = b + radius;
    else h = std::fmax(a - 0.5f, b) + radius;
    const float dx = object->position.x - player->position.x, dz = object->position.z - player->position.z;
    const float dy = object->position.y - player->position.y;
    // The test uses the distance in three dimensions, so an object well above or below him is not
    // moved.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) >= h) return;
    const float l = std::sqrt(dx * dx + dz * dz);
    // An object straight above or below has no horizontal direction to be pushed in, and dividing
    // by l would fail.
    if (l <= 0.0f) return;
    object->position.x = player->position.x + dx / l * h;
    object->position.z = player->position.z + dz / l * h;
}

// Speaks for slot 0 alone, outside events and while lives remain. About half the calls ignore the
// level's list and use the character's default line.
int32_t PlayLandingSound(TaskWork* tw) {
    if (PlayerSlotOf(tw) != 0 || IsEventRunning() || GetLives() == 0) return 0;
    const uint32_t character = PlayerCharacterOf(tw);
    int32_t level = CurrentLevel;
    if (character == Character::Ryn && GetLevelAct() == 0x2002) level = 0;
    int32_t voice = defaultIdleVoice(character);
    const IdleVoices* list = level >= 0 && level < kLevelCount ? IdleVoiceTable[level] : nullptr;
    if (list && Random01() >= 0.5f) {
        for (; list->character != -1; ++list) {
            if (static_cast<uint32_t>(list->character) != character || list->count <= 0) continue;
            // The act number picks the voice, and the clamp below gives later acts the last one:
            // act 5 with three voices uses index 2. Garden levels before GardenRace draw at random
            // instead.
            int32_t i = CurrentAct;
            if (level >= Level::GardenFirst && level < Level::GardenRace)
                i = static_cast<int32_t>(Random01() * static_cast<float>(list->count));
            if (i > list->count - 1) i = list->count - 1;
            voice = list->voices[list->count == 1 ? 0 : i];
            break;
        }
    }
    PlayVoice(voice);
    return 1;
}

void PlayerStageZoneCheck(Task* task) {
    RunChildTasks(task);
    const TaskWork* p0 = PlayerTaskWorks[0];
    // A child still running blocks the checks, so a miss sequence in progress is not started again
    // on the next call.
    if (!p0 || task->firstChild || (task->work && (task->work->flags & kPlayerDamaged))) return;
    // The mask keeps the shift below 32; character 3 tests bit 8.
    const uint32_t bit = 1u << (GetCurrentCharacter() & 31);
    const int level = CurrentLevel, act = CurrentAct;
    const ZoneCheckPair* const* acts = level >= 0 && level < kLevelCount ? ZoneCheckTable[level] : nullptr;
    const ZoneCheckPair* list = acts && act >= 0 && act < kActCount ? acts[act] : nullptr;
    for (; list && list->object; ++list) {
        if ((list->characterMask & bit) && inZone(*list, p0)) {
            StartMissSequenceChild(task, 0);
            return;
        }
    }
    // Reached when no zone matched. Both loops return at their first match, so one call starts at
    // most one miss.
    for (const FallHeight& f : kFallHeights)
        if (f.level == level && f.act == act && p0->position.y < f.height) {
            StartMissSequenceChild(task, 0);
            return;
        }
}

// ---- story tables ----

const SequenceRecord* GetCharacterSoundTable(int32_t character) { return GetStoryTable(character); }

uint32_t GetCharacterSoundCount(int32_t character) {
    const int32_t n = GetStoryLength(character);
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

// ---- unlock announcement ----

int32_t UnlockCharacter(int32_t character) {
    // A negative row ends the search, so an unknown character returns 0, as does one already
    // unlocked.
    const UnlockRecord* r = UnlockTable;
    while (r->character >= 0 && r->character != character) ++r;
    if (r->character < 0 || IsCharacterUnlocked(character)) return 0;
    // Recorded before the announcement is made, so the unlock stands even if no task can be
    // created.
    SetCharacterUnlocked(character);
    CreateCharacterUnlockTask(r);
    return 1;
}

Task* CreateCharacterUnlockTask(const UnlockRecord* record) {
    Task* t = CreateTask(kTaskWork | kTaskMotionWork, 5, CharacterUnlockTask);
    if (!t) return nullptr;
    t->display = NullFunction;
    t->destructor = CharacterUnlockTaskDestructor;
    t->work->workWordA = kUnlockDelay;
    unlockOf(t)->record = record;
    UnlockBusy = 1;
    return t;
}

void CharacterUnlockTask(Task* task) {
    TaskWork* w = task->work;
    UnlockWork* u = unlockOf(task);
    if (w->mode == 0) {
        // A message or event restarts the whole delay, so the text waits for 20 quiet calls in a
        // row.
        if (messagePlaying() || IsEventRunning()) {
            w->workWordA = kUnlockDelay;
            return;
        }
        // Counts down before testing: from 20, the first nineteen quiet calls return and the
        // twentieth goes on.
        if (w->workWordA && --w->workWordA) return;
        // Five entries per character, one per language: character 3 in language 1 reads entry 16.
        // An index past the table shows an empty text.
        const uint32_t index = static_cast<uint32_t>(u->record->character) * 5 + (TextLanguage % kTextLanguageCount);
        const char* text = index < kUnlockMessageCount ? UnlockMessageTable[index] : "";
        u->buffer = static_cast<char*>(AllocMemoryZero(1, kUnlockBufferSize));
        u->pages = static_cast<const char**>(AllocMemoryZero(2, sizeof(const char*)));
        if (!u->buffer || !u->pages) {
            FreeTask(task);
            return;
        }
        // A text never runs past the buffer, whatever its length.
        std::strncpy(u->buffer, text, kUnlockBufferSize - 1);
        u->pages[0] = u->buffer;
        PlaySound(12, nullptr, 1, 0);
        ShowMessagePagesFixed(u->pages);
        w->mode = 1;
        return;
    }
    // The buffers are released with the task, so it has to outlive the message that reads them.
    if (messagePlaying()) return;
    FreeTask(task);
}

void CharacterUnlockTaskDestructor(Task* task) {
    UnlockWork* u = unlockOf(task);
    FreeMemory(u->buffer);
    FreeMemory(u->pages);
    u->buffer = nullptr;
    u->pages = nullptr;
    // The save comes before the flag drops, so whoever waits on the flag finds the resume point
    // already stored.
    SaveResumePoint();
    UnlockBusy = 0;
}

uint32_t GetUnlockAnnouncementFlag() { return UnlockBusy; }

void MarkPlayerGone(int32_t slot) {
    if (slot < 0 || slot >= kPlayerSlotCount || PlayerTaskWorks[slot] == nullptr) return;
    PlayerTaskWorks[slot]->mode = kPlayerModeGone;
}
