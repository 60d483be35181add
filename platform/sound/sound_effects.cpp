/*
 * Keeps a table of sound requests, in which slot i plays on output channel i, and turns it into
 * channel calls as UpdateSound runs. The play functions only fill a slot and mark its start as
 * pending. UpdateSound then starts the sound, keeps level, pan and pitch current, counts its
 * frames down, and at the end stops the channel and frees the slot. Stops by number or owner and
 * changes by owner also just mark slots, so they are heard at a later update. InitSound comes
 * first, and StopSoundsOfBank must run before a bank's data is released.
 */
#include "platform/sound/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/trace.h"
#include "platform/kv/matrix_stack.h"
#include "platform/sound/music.h"
#include "platform/sound/music_player.h"
#include "platform/sound/sound_banks.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_game_link.h"

SoundEffectSlot SoundEffectSlots[kSoundSlotCount];

// {first number, bank slot}, descending; a number above first is member
// number - first - 1 of that slot.
static const SoundIdBankPair SoundIdBankTable[] = {
    {1382, 8}, {1373, 7}, {1324, 6}, {1309, 6}, {1296, 6}, {1278, 6}, {1254, 6}, {1221, 6}, {1216, 5}, {1115, 5},
    {1099, 5}, {1078, 5}, {1066, 5}, {1058, 5}, {1046, 5}, {1028, 5}, {1017, 5}, {1007, 5}, {998, 5},  {994, 5},
    {990, 5},  {988, 5},  {975, 5},  {965, 5},  {960, 5},  {956, 5},  {951, 5},  {945, 5},  {883, 4},  {857, 4},
    {840, 3},  {821, 3},  {795, 3},  {779, 3},  {761, 3},  {737, 2},  {728, 1},  {705, 1},  {699, 1},  {599, 1},
    {580, 1},  {552, 1},  {521, 1},  {507, 1},  {486, 1},  {467, 1},  {453, 1},  {427, 1},  {408, 1},  {377, 1},
    {354, 1},  {330, 1},  {304, 1},  {279, 1},  {238, 1},  {207, 1},  {191, 1},  {159, 1},  {123, 1},  {91, 1},
    {65, 1},   {53, 1},   {39, 1},   {-1, 0},
};

namespace {

constexpr int32_t kLimiterStarts = 3;      // per sound between two clearings
constexpr int32_t kLimiterPeriod = 5;      // drawn frames
constexpr float kCullDistanceSquared = 1.6e9f; // 40000 units
constexpr int32_t kQuietestLevel = -127;
constexpr int32_t kSilentBelow = -99;
constexpr int32_t kSilence = -10000;
constexpr int32_t kPanScale = 79;
constexpr int32_t kPlaySoundFrames = 120;
constexpr float kSilentPosition[3] = {0.0f, 5000.0f, 0.0f}; // where a silenced 3D channel is put
constexpr float k3DMinDistance = 10.0f;
constexpr float k3DMaxDistance = 500.0f;

struct LimiterPair {
    int32_t sound; // full numbers, so the limit holds above 255 too
    int32_t count;
};

int32_t RotatingIndex = 0;
// The work block whose position a 3D channel follows, or null. It is kept apart from the slot
// because post does not set it; postFollowing does so afterwards.
const TaskWork* ChannelWork[kSoundSlotCount];
// The level last chosen for each channel. updatePlaying compares with it to skip needless volume
// calls, and ResumeAllSounds restores from it, so silencing must not change it.
int32_t AppliedLevel[kSoundSlotCount];
// EffectsPaused halts UpdateSound as a whole; PositioningPaused holds back only the 3D moves,
// which counts once the first is cleared alone.
int32_t EffectsPaused = 0;
int32_t PositioningPaused = 0;
LimiterPair Limiter[kSoundSlotCount];
int32_t LimiterFrame = 0;
int32_t Sound7Pan = 8;
int32_t SoundBankEntry16 = 0;

const SoundGameLink& link() { return GetSoundGameLink(); }

const SoundCamera* camera() { return link().camera ? link().camera() : nullptr; }

bool workPosition(const TaskWork* work, float out[3]) {
    // Without a work block, a link function or a position the answer is false and out stays unset.
    const float* p = work != nullptr && link().workPosition ? link().workPosition(work) : nullptr;
    if (p == nullptr) return false;
    std::copy(p, p + 3, out);
    return true;
}

float distanceSquaredToCamera(const SoundCamera& c, float x, float y, float z) {
    const float dx = x - c.x, dy = y - c.y, dz = z - c.z;
    return dx * dx + dy * dy + dz * dz;
}

void clearLimiter() {
    for (LimiterPair& p : Limiter) p = {0, 0};
}

// The number -1 marks the slot as free for StopSoundsOfBank and the 3D pass. The channel itself is
// not stopped here.
void resetSlot(int32_t i) {
    SoundEffectSlot& s = SoundEffectSlots[i];
    s.framesLeft = 0;
    s.owner = nullptr;
    s.flags = 0;
    s.sound = -1;
    ChannelWork[i] = nullptr;
}

// A slot that has ended (its time ran out or it was stopped) but not yet
// been freed by the update: it holds nothing a request may carry on.
bool endedSlot(const SoundEffectSlot& s) { return s.framesLeft == 0 && !(s.flags & kSlotStartPending); }

// A slot for a request: the owner's live slot for the same sound (keeping its
// start-pending bit), or a new one (start pending). -1 when none is free. A
// sound its owner stopped and asks for again in the same frame starts anew:
// carried on in the stopped slot it would neither stop nor start.
int32_t takeSlot(int32_t sound, const void* owner, int32_t priority, bool reuse, uint32_t* pendingBit) {
    // Without reuse the search is skipped, and a repeated request takes a slot of its own, so the
    // same sound can overlap itself.
    for (int32_t i = kSoundSlotCount - 2; reuse && i >= 0; --i) {
        const SoundEffectSlot& s = SoundEffectSlots[i];
        if (s.owner == owner && s.sound == sound && !endedSlot(s)) {
            *pendingBit = s.flags & kSlotStartPending;
            return i;
        }
    }
    *pendingBit = kSlotStartPending;
    return FindFreeSoundSlot(priority);
}

struct Request {
    int32_t sound;
    const void* owner;
    int32_t priority;   // stored priority
    int32_t frames;
    uint32_t flags;     // without the start-pending bit
    int32_t volume;
    int32_t maxVolume;
    float x = 0, y = 0, z = 0;
};

int32_t post(const Request& r, int32_t searchPriority, bool reuse) {
    // For a slot carried on, pending stays 0 once it has started, so a request repeated each frame
    // renews the time and position without starting the sound again.
    uint32_t pending = 0;
    const int32_t i = takeSlot(r.sound, r.owner, searchPriority, reuse, &pending);
    if (i < 0) return -1;
    SoundEffectSlot& s = SoundEffectSlots[i];
    s.priority = r.priority;
    s.framesLeft = r.frames;
    s.owner = r.owner;
    // The flags are replaced, not merged: a pan or pitch change not yet applied is dropped, and a
    // level set by the owner gives way to what the request asks for.
    s.flags = r.flags | pending;
    s.sound = r.sound;
    s.pan = 0;
    s.pitch = 0;
    s.volume = r.volume;
    s.maxVolume = r.maxVolume;
    s.x = r.x;
    s.y = r.y;
    s.z = r.z;
    return i;
}

// Flags of a sound that follows a work block: 3D when 3D sound is on.
uint32_t followFlags() { return IsSound3DEnabled() ? kSlot3D : kSlotPositional2D; }

// 3D buffers are created without the volume capability but mute beyond their maximum distance.
// Moving one 5000 away, past the limit of 500, is therefore what silences it.
void silenceChannel(int32_t i) {
    SetChannelVolume(i, kSilence);
    if (SoundEffectSlots[i].flags & kSlot3D) SetChannel3DPosition(i, kSilentPosition[0], kSilentPosition[1], kSilentPosition[2]);
}

void startSlot(int32_t i) {
    SoundEffectSlot& s = SoundEffectSlots[i];
    // Voices play through PlayVoice, not on this channel. The slot is left with no time and no
    // stop flag, so the next update just frees it and leaves the channel alone.
    if (s.sound >= kFirstVoiceSound) {
        PlayVoice(s.sound + kVoiceSoundOffset);
        s.flags &= ~(kSlotStopAtEnd | kSlotStartPending);
        s.framesLeft = 0;
        return;
    }
    int32_t bank = 0, member = 0;
    SoundIdToBankMember(s.sound, &bank, &member);
    // For these sounds the member number stays and only the bank changes, 6 to 1 and 3 to 4. Sound
    // 1230, for example, is member 8 of bank 6 and is then taken from bank 1.
    if (IsVoiceLikeSoundId(s.sound)) bank = bank == 6 ? 1 : bank == 3 ? 4 : 0;
    // A start the limiter refuses is dropped, not put off: the pending bit is cleared below either
    // way, and the slot just runs out its time.
    if (AllowSoundStart(s.sound)) {
        uint32_t size = 0;
        const uint8_t* wave = FindBankSound(bank, member, &size);
        // Holds the bank really used, after the change above, so that StopSoundsOfBank finds the
        // sound when that bank goes.
        s.bankSlot = bank;
        const bool is3D = (s.flags & kSlot3D) != 0;
        int32_t prepared;
        if (is3D) {
            prepared = PrepareChannelSound(i, wave, size, kPlayLoopFromWave);
            SetChannel3DDistances(i, k3DMinDistance, k3DMaxDistance);
        } else {
            prepared = PrepareChannelSound2D(i, wave, size, kPlayLoopFromWave);
        }
        if (!is3D) {
            // With neither volume flag the sound starts at level 0, whatever s.volume holds. 3D
            // sounds skip this, as their loudness comes from distance.
            int32_t level = 0;
            if (s.flags & kSlotDistanceVolume) level = ComputeSlotVolume(&s);
            else if (s.flags & kSlotExplicitVolume) level = s.volume;
            AppliedLevel[i] = level;
            SetSlotVolume(level, i);
        }
        // A newly prepared buffer knows nothing of earlier settings, so pan and pitch are sent
        // now. The flags stay set until the first updatePlaying sends them once more.
        if (s.flags & kSlotPanChanged) SetSlotPan(s.pan, i);
        if (s.flags & kSlotPitchChanged) SetSlotPitch(s.pitch, i);
        // A missing member must not replay what the channel held before.
        if (prepared) StartSoundChannel(i);
        if (prepared) host::trace::event("sound", "start " + std::to_string(s.sound) + " B" + std::to_string(bank) + " member " + std::to_string(member));
    }
    s.flags &= ~kSlotStartPending;
}

void updatePlaying(int32_t i) {
    SoundEffectSlot& s = SoundEffectSlots[i];
    if (!(s.flags & kSlot3D)) {
        // Both flags are needed to follow the distance. A sound from PlaySoundAtPos lacks the
        // positional one, so it keeps the level computed at its start.
        if ((s.flags & kSlotPositional2D) && (s.flags & kSlotDistanceVolume)) {
            const int32_t level = ComputeSlotVolume(&s);
            if (level != AppliedLevel[i]) {
                AppliedLevel[i] = level;
                SetSlotVolume(level, i);
            }
        }
        if ((s.flags & kSlotExplicitVolume) && s.volume != AppliedLevel[i]) {
            AppliedLevel[i] = s.volume;
            SetSlotVolume(s.volume, i);
        }
    }
    if (s.flags & kSlotPanChanged) {
        SetSlotPan(s.pan, i);
        s.flags &= ~kSlotPanChanged;
    }
    if (s.flags & kSlotPitchChanged) {
        SetSlotPitch(s.pitch, i);
        s.flags &= ~kSlotPitchChanged;
    }
    --s.framesLeft;
}

template <typename Match, typename Apply>
void forEachSlot(Match match, Apply apply) {
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        if (match(SoundEffectSlots[i])) apply(SoundEffectSlots[i]);
    }
}

} // namespace

// ---- number space ----

void SoundIdToBankMember(int32_t sound, int32_t* slot, int32_t* member) {
    *slot = 0;
    *member = sound;
    // The table descends, so the first entry below the number is the right one: 762 passes 779 and
    // stops at 761, giving slot 3, member 0. Numbers up to 39 reach the end mark and keep slot 0
    // with the number as member.
    for (const SoundIdBankPair* p = SoundIdBankTable; p->first >= 0; ++p) {
        if (sound > p->first) {
            *slot = p->slot;
            *member = sound - p->first - 1;
            return;
        }
    }
}

int32_t IsVoiceLikeSoundId(int32_t s) {
    const int32_t set = link().sceneSequenceSet ? link().sceneSequenceSet() : -1;
    // Applies only when a sequence set is known and playerPresent(1) answers yes; a link function
    // that is not set counts as no.
    if (set < 0 || !(link().playerPresent && link().playerPresent(1))) return 0;
    auto in = [&](int32_t a, int32_t b) { return s >= a && s <= b; };
    switch (set) {
    case 0: return in(762, 778) || in(1222, 1253);
    case 3: return in(780, 794) || in(1255, 1277);
    case 6: return in(822, 839) || in(1297, 1308);
    default: return 0;
    }
}

int32_t AllowSoundStart(int32_t sound) {
    // Entries fill from the front, so the first zero count ends the used part and becomes the
    // entry of a new sound. The fourth start of a sound before the next clearing is refused; once
    // the table is full, sounds not in it are allowed.
    for (LimiterPair& p : Limiter) {
        if (p.count == 0) {
            p = {sound, 1};
            return 1;
        }
        if (p.sound == sound) return ++p.count <= kLimiterStarts ? 1 : 0;
    }
    return 1;
}

int32_t ComputeSlotVolume(const SoundEffectSlot* s) {
    int32_t level = 0;
    if (const SoundCamera* c = camera()) {
        const float d2 = distanceSquaredToCamera(*c, s->x, s->y, s->z);
        // Full level within 20 units, then a straight fall to -127 at 600. At 310 units (310 - 20)
        // / 580 is 0.5, and 0.5 * 127 cut to a whole number gives -63.
        if (d2 >= 400.0f) level = -static_cast<int32_t>(std::max(0.0f, (std::sqrt(d2) - 20.0f) / 580.0f) * 127.0f);
    }
    // The volume is added before the limits, so a positive one makes up for some distance, but
    // maxVolume still caps the sum. Without a camera only the volume counts.
    level += s->volume;
    level = std::max(level, kQuietestLevel);
    return std::min(level, s->maxVolume);
}

// ---- requests ----

int32_t FindFreeSoundSlot(int32_t priority) {
    // The search starts behind the slot given out last, which spreads requests over the channels.
    // A busy slot is taken when its priority is equal or lower, so the newer of two equal requests
    // wins.
    int32_t index = RotatingIndex;
    for (int n = 0; n < kSoundSlotCount - 1; ++n) {
        const SoundEffectSlot& s = SoundEffectSlots[index];
        if (s.framesLeft == 0 || s.priority <= priority) {
            RotatingIndex = index + 1 == kSoundSlotCount ? 0 : index + 1;
            return index;
        }
        index = index + 1 == kSoundSlotCount ? 0 : index + 1;
    }
    RotatingIndex = 0;
    return -1;
}

int32_t FindSoundSlot(const void* owner, int32_t sound) {
    for (int32_t i = kSoundSlotCount - 2; i >= 0; --i) {
        if (SoundEffectSlots[i].owner == owner && SoundEffectSlots[i].sound == sound) return i;
    }
    return -1;
}

int32_t PlaySound(int32_t sound, const void* owner, int32_t priority, int32_t volume) {
    // The search uses the caller's priority, but the slot stores -1, so once placed the sound
    // gives way to any later request of priority -1 or more.
    Request r{sound, owner, -1, kPlaySoundFrames, kSlotStopAtEnd, volume, 0};
    const bool alternating = sound == 7;
    // This replaces the stop flag: when the time is up the slot is freed, but the channel is not
    // stopped.
    if (alternating) r.flags = kSlotPanChanged;
    const int32_t i = post(r, priority, false);
    if (i < 0) return -1;
    if (alternating) {
        // Successive plays swing from side to side: pan 8 becomes 8 * 79 = 632, the next one -632.
        SoundEffectSlots[i].pan = Sound7Pan;
        Sound7Pan = -Sound7Pan;
    }
    return 1;
}

int32_t PlaySoundVolume(int32_t sound, const void* owner, int32_t priority, int32_t volume) {
    // With -1 frames UpdateSound neither counts the slot down nor updates it after the start. It
    // holds its channel until it is stopped or a request of equal or higher priority takes it.
    return post({sound, owner, priority, -1, kSlotStopAtEnd, volume, 0}, priority, false) < 0 ? -1 : 1;
}

int32_t PlaySound3D(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames) {
    // One frame is added so that a request repeated every frame does not run out in between:
    // frames = 1 stores 2, the starting update takes nothing off, and the next leaves 1 when the
    // renewal arrives.
    return post({sound, owner, priority, frames + 1, kSlotStopAtEnd, volume, 0}, priority, true) < 0 ? -1 : 1;
}

int32_t PlaySoundAt(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames, float x,
                    float y, float z) {
    const SoundCamera* c = camera();
    // Without a camera nothing is culled. A culled request leaves a slot that is already playing
    // untouched, so that one runs out its time.
    if (c != nullptr && distanceSquaredToCamera(*c, x, y, z) > kCullDistanceSquared) return -1;
    const uint32_t flags = kSlotStopAtEnd | kSlotPositional2D | kSlotDistanceVolume;
    // Success is 0 here, 1 in PlaySoundAtPointWithinRadius and the slot number in PlaySoundAtPos;
    // only a negative answer means failure in all three.
    return post({sound, owner, priority, frames + 1, flags, volume, volume, x, y, z}, priority, true) < 0 ? -1 : 0;
}

int32_t PlaySoundAtPointWithinRadius(int32_t sound, const void* owner, int32_t priority, int32_t volume,
                                     int32_t frames, float x, float y, float z, float radius) {
    const SoundCamera* c = camera();
    if (c != nullptr && distanceSquaredToCamera(*c, x, y, z) > radius * radius) return -1;
    const uint32_t flags = kSlotStopAtEnd | kSlotPositional2D | kSlotDistanceVolume;
    return post({sound, owner, priority, frames + 1, flags, volume, volume, x, y, z}, priority, true) < 0 ? -1 : 1;
}

int32_t PlaySoundAtPos(int32_t sound, const void* owner, int32_t priority, int32_t volume, float x, float y,
                       float z) {
    const SoundCamera* c = camera();
    if (c != nullptr && distanceSquaredToCamera(*c, x, y, z) > kCullDistanceSquared) return -1;
    const uint32_t flags = kSlotStopAtEnd | kSlotDistanceVolume;
    return post({sound, owner, -1, kPlaySoundFrames, flags, volume, volume, x, y, z}, priority, true);
}

namespace {

// The requests that follow a work block.
void postFollowing(const Request& base, int32_t searchPriority, bool reuse, const TaskWork* work) {
    float p[3];
    // No position, no sound: the request is dropped before it takes a slot.
    if (!workPosition(work, p)) return;
    Request r = base;
    r.x = p[0];
    r.y = p[1];
    r.z = p[2];
    const int32_t i = post(r, searchPriority, reuse);
    // Only 3D sounds move with the work block afterwards. A 2D one keeps the point copied here
    // until the request is repeated.
    if (i >= 0) ChannelWork[i] = work;
}

} // namespace

void PlaySoundEx(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames,
                 const TaskWork* work) {
    // Each call starts a new sound, since reuse is off below, and frames is stored as given,
    // without the extra one the renewable requests add.
    const uint32_t flags = kSlotStartPending | kSlotStopAtEnd | kSlotDistanceVolume | followFlags();
    postFollowing({sound, owner, -1, frames, flags, volume, volume}, priority, false, work);
}

void PlaySoundAtTask(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames,
                     const TaskWork* work) {
    const uint32_t flags = kSlotStopAtEnd | kSlotDistanceVolume | followFlags();
    postFollowing({sound, owner, priority, frames + 1, flags, volume, volume}, priority, true, work);
}

void PlaySoundWithinRadius(int32_t sound, const void* owner, int32_t priority, int32_t volume, int32_t frames,
                           float radius, const TaskWork* work) {
    float p[3];
    if (!workPosition(work, p)) return;
    const SoundCamera* c = camera();
    if (c != nullptr && distanceSquaredToCamera(*c, p[0], p[1], p[2]) > radius * radius) return;
    const uint32_t flags = kSlotStopAtEnd | kSlotPositional2D | kSlotDistanceVolume | followFlags();
    postFollowing({sound, owner, priority, frames + 1, flags, volume, volume}, priority, true, work);
}

// ---- control ----

int32_t IsSoundActiveByOwner(int32_t sound, const void* owner) {
    const int32_t i = FindSoundSlot(owner, sound);
    // Answers 1 only between the request and the update that starts it; a sound already playing
    // gives 0.
    return i >= 0 && (SoundEffectSlots[i].flags & kSlotStartPending) ? 1 : 0;
}

namespace {

// Only marks the slot; UpdateSound stops the channel and frees the slot. While effects are paused
// that has to wait for the resume.
void endSlot(SoundEffectSlot& s) {
    s.framesLeft = 0;
    s.flags |= kSlotStopAtEnd;
}

} // namespace

int32_t StopSoundById(int32_t sound) {
    forEachSlot([&](const SoundEffectSlot& s) { return s.sound == sound; }, endSlot);
    return 0;
}

int32_t StopSoundByOwner(const void* owner) {
    // A null owner matches every slot without an owner, the free ones included.
    forEachSlot([&](const SoundEffectSlot& s) { return s.owner == owner; }, endSlot);
    return 0;
}

int32_t SetSoundVolumeByOwner(const void* owner, int32_t level) {
    forEachSlot([&](const SoundEffectSlot& s) { return s.owner == owner; },
                [&](SoundEffectSlot& s) {
                    s.volume = level;
                    // The fixed level takes over from the distance level, so the sound no longer
                    // fades as the camera moves. It reaches 2D slots only.
                    s.flags = (s.flags | kSlotExplicitVolume) & ~kSlotDistanceVolume;
                });
    return 0;
}

int32_t SetSoundPanByOwner(const void* owner, int32_t pan) {
    forEachSlot([&](const SoundEffectSlot& s) { return s.owner == owner; },
                [&](SoundEffectSlot& s) {
                    s.pan = pan;
                    s.flags |= kSlotPanChanged;
                });
    return 0;
}

int32_t SetSoundPitchByOwner(const void* owner, int32_t pitch) {
    forEachSlot([&](const SoundEffectSlot& s) { return s.owner == owner; },
                [&](SoundEffectSlot& s) {
                    s.pitch = pitch;
                    s.flags |= kSlotPitchChanged;
                });
    return 0;
}

void StopAllSounds() {
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        endSlot(SoundEffectSlots[i]);
        // Silences the channel at once, unlike the stops by number or owner; the slot is left for
        // the next update to free.
        StopSoundChannel(i);
        ChannelWork[i] = nullptr;
    }
}

void StopAllSoundsForRestart() { StopAllSounds(); }

void StopSoundsBoundToWork(const TaskWork* work) {
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        // Unbound channels hold null, so a null work block would otherwise stop all of them.
        if (work != nullptr && ChannelWork[i] == work) {
            StopSoundChannel(i);
            ChannelWork[i] = nullptr;
        }
    }
}

// Channels that play a bank member directly, outside the slots: the bank
// slot plus one (0 none), so that a bank that goes stops them as well and
// no channel reads a released bank.
static int32_t DirectChannelBank[kSoundSlotCount];

void StopSoundsOfBank(int32_t bankSlot) {
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        SoundEffectSlot& s = SoundEffectSlots[i];
        if (s.sound == -1) {
            if (DirectChannelBank[i] == bankSlot + 1) {
                StopSoundChannel(i);
                DirectChannelBank[i] = 0;
            }
            continue;
        }
        DirectChannelBank[i] = 0; // a slot sound has taken the channel since
        if (s.bankSlot != bankSlot) continue;
        StopSoundChannel(i);
        // Freed at once, not marked as ended: the bank's data may go right after this call, and no
        // later update may count on it.
        resetSlot(i);
    }
}

void PauseAllSounds() {
    // The channels are silenced, not stopped, so they run on unheard, while the slots' frame
    // counts stand still because UpdateSound returns early.
    EffectsPaused = PositioningPaused = 1;
    for (int32_t i = 0; i < kSoundSlotCount; ++i) silenceChannel(i);
    PauseMusic();
}

void ResumeAllSounds() {
    EffectsPaused = PositioningPaused = 0;
    // Brings the 2D levels back. 3D channels return from their silent place when the next
    // UpdateSound sets their positions.
    for (int32_t i = 0; i < kSoundSlotCount; ++i) SetSlotVolume(AppliedLevel[i], i);
    ResumeMusic();
}

void SilenceGameSounds() {
    EffectsPaused = PositioningPaused = 1;
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        const int32_t sound = SoundEffectSlots[i].sound;
        // Sounds 1 to 3 stay audible, and unlike PauseAllSounds this leaves the music alone.
        if (sound < 1 || sound > 3) silenceChannel(i);
    }
}

// Lets the updates run again but restores no level: a silenced 2D channel stays quiet until its
// level changes or a new sound starts on it.
void ClearSoundPauseWords() { EffectsPaused = PositioningPaused = 0; }

// Slots are handled again while 3D moves stay held back, so silenced 3D channels remain at their
// silent place.
void ClearSoundEffectsPause() { EffectsPaused = 0; }

void SetSoundBankEntry16(int32_t value) { SoundBankEntry16 = value; }

// ---- channel helpers ----

void SetSlotVolume(int32_t level, int32_t channel) {
    if (level < kSilentBelow) {
        SetChannelVolume(channel, kSilence);
        if (channel >= 0 && channel < kSoundSlotCount && (SoundEffectSlots[channel].flags & kSlot3D))
            SetChannel3DPosition(channel, kSilentPosition[0], kSilentPosition[1], kSilentPosition[2]);
        return;
    }
    // Maps the level to hundredths of a decibel: 127 gives -10, 0 gives -1280 and -99 gives -2270.
    // Anything below -99 is cut to full silence above.
    SetChannelVolume(channel, (level * 5 - 640) * 2);
}

void SetSlotPan(int32_t pan, int32_t channel) {
    // Pan 126 gives 9954, but 127 gives 10033 and is held at 10000. The 64-bit product keeps large
    // values from overflowing before the clamp.
    const int64_t value = int64_t{pan} * kPanScale;
    SetChannelPan(channel, static_cast<int32_t>(std::clamp<int64_t>(value, -10000, 10000)));
}

void SetSlotPitch(int32_t pitch, int32_t channel) {
    // Pitch counts in steps of 1.5 Hz around 22050: 100 gives 22200, and -20000 would give -7950
    // and is raised to 100. The base is fixed and does not depend on the wave's own rate.
    const int64_t hz = 22050 + static_cast<int64_t>(1.5 * pitch);
    SetChannelFrequency(channel, static_cast<uint32_t>(std::clamp<int64_t>(hz, 100, 100000)));
}

void PlaySoundOnChannel(int32_t bankSlot, int32_t member, int32_t, int32_t channel) {
    uint32_t size = 0;
    const uint8_t* wave = FindBankSound(bankSlot, member, &size);
    // The bank is noted only when the sound really started, so that StopSoundsOfBank can end it
    // although no slot knows of it.
    if (PlayChannelWave(channel, wave, size, kPlayLoopFromWave) && channel >= 0 && channel < kSoundSlotCount)
        DirectChannelBank[channel] = bankSlot + 1;
}

void StopOutputChannel(int32_t channel) { StopSoundChannel(channel); }

int32_t PlayChannelWave(int32_t channel, const void* image, uint32_t size, int32_t loopMode) {
    if (!PrepareChannelSound2D(channel, image, size, loopMode)) return 0;
    return StartSoundChannel(channel);
}

int32_t GetChannelAppliedLevel(int32_t channel) {
    return channel >= 0 && channel < kSoundSlotCount ? AppliedLevel[channel] : 0;
}

// ---- life cycle ----

void InitSound() {
    ClearSoundPauseWords();
    // The result is not needed: without a device the channel calls do nothing and answer 0, and
    // the slots still run their course.
    InitSoundChannels();
    RotatingIndex = 0;
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        SoundEffectSlots[i].framesLeft = 0;
        SoundEffectSlots[i].sound = -1;
        DirectChannelBank[i] = 0;
    }
    LimiterFrame = (LimiterFrame + 1) % kLimiterPeriod;
    clearLimiter();
}

void UpdateSound() {
    if (EffectsPaused) return;
    // Every fifth update that is not paused empties the limiter, before the starts of this frame
    // are counted.
    LimiterFrame = (LimiterFrame + 1) % kLimiterPeriod;
    if (LimiterFrame == 0) clearLimiter();
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        SoundEffectSlot& s = SoundEffectSlots[i];
        // A pending start comes first and uses up none of the slot's time. A count of -1 matches
        // none of the three cases after that and is left alone.
        if (s.flags & kSlotStartPending) {
            startSlot(i);
        } else if (s.framesLeft > 0) {
            updatePlaying(i);
        } else if (s.framesLeft == 0) {
            if (s.flags & kSlotStopAtEnd) StopSoundChannel(i);
            resetSlot(i);
        }
    }
    if (!PositioningPaused) UpdateChannel3DPosition();
}

void UpdateChannel3DPosition() {
    const SoundCamera* c = camera();
    if (c == nullptr) return;
    float player[3] = {0, 0, 0};
    const bool havePlayer = link().player0Position && link().player0Position(player);
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        const SoundEffectSlot& s = SoundEffectSlots[i];
        float p[3];
        // Losing the player or the position ends the binding for good; the channel stays where it
        // was last put until a new following request. 2D slots lose theirs here too.
        if (s.sound == -1 || !(s.flags & kSlot3D) || !havePlayer || !workPosition(ChannelWork[i], p)) {
            ChannelWork[i] = nullptr;
            continue;
        }
        // The offset is measured from player 0, not from the camera, whose turn only decides what
        // counts as left and right.
        Vec3 v{player[0] - p[0], player[1] - p[1], player[2] - p[2]};
        if (c->rotY != 0) {
            Matrix m;
            kvLoadIdentity(&m);
            kvRotateY(&m, -c->rotY);
            Vec3 turned;
            kvTransformPoint(&m, &v, &turned);
            v = turned;
        }
        // One tenth scale, so the 3D limits of 10 and 500 stand for 100 and 5000 world units. With
        // no turn, a sound 100 units along x and 50 along z from the player is placed at x = 10, z
        // = -5.
        SetChannel3DPosition(i, -v.x * 0.1f, v.y * 0.1f, v.z * 0.1f);
    }
}
