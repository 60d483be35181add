/*
 * Turns requests for music, jingles and voices into calls on the two WMA players. Callers merely
 * set the request variables; MusicTask, run by the game's task system, compares them with what was
 * last started, starts the files and publishes the status words. A jingle borrows the music
 * player: it changes RequestedTrack but leaves CurrentTrack as the track to come back to, and a
 * child task watches for its end. SetMusicTaskLink has to supply the task functions before
 * InitMusic, or no music task is created and requests stay unserved.
 */
#include "platform/sound/music.h"

#include <array>
#include <cstdio>
#include <string>

#include "host/os/clock.h"
#include "host/trace.h"
#include "platform/sound/music_player.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_game_link.h"

// Defined further down; declared here for the code above them.
namespace {
extern int32_t VoiceLength;
extern uint32_t VoiceStartTime;
} // namespace

namespace {

// Tracks that play once; makeTrackTable clears their loop flag, and the remaining tracks repeat.
constexpr int32_t kOnceTracks[] = {6,  7,  17, 26, 27, 39, 40, 41,  44,  46,  49,  55,  56,  62,  66,  68,
                                   69, 70, 71, 75, 83, 84, 85, 87,  88,  96,  97,  98,  99,  100, 101, 102,
                                   110, 111, 112, 116, 117, 118, 119, 120, 121, 122, 123};

// Our own names of the tracks: "TRACK" and the number in three digits
// (track 28 is SoundData\BGM\WMA\TRACK028.wma).
constexpr std::array<std::array<char, 9>, kMusicTrackCount> kTrackStems = [] {
    std::array<std::array<char, 9>, kMusicTrackCount> names{};
    for (int32_t n = 0; n < kMusicTrackCount; ++n) {
        auto& name = names[static_cast<size_t>(n)];
        const char prefix[] = "TRACK";
        for (size_t i = 0; i < 5; ++i) name[i] = prefix[i];
        // Track 28 gives 28 / 100 = 0, 28 / 10 % 10 = 2 and 28 % 10 = 8, so the name ends in 028.
        // Three digits limit this scheme to numbers below 1000.
        name[5] = static_cast<char>('0' + n / 100);
        name[6] = static_cast<char>('0' + n / 10 % 10);
        name[7] = static_cast<char>('0' + n % 10);
        name[8] = '\0';
    }
    return names;
}();

constexpr std::array<MusicTrack, kMusicTrackCount> makeTrackTable() {
    std::array<MusicTrack, kMusicTrackCount> t{};
    // The stems are pointers into kTrackStems, which has static storage, so they stay valid for
    // the life of the program.
    for (size_t n = 0; n < t.size(); ++n) t[n] = {kTrackStems[n].data(), 1};
    for (int32_t n : kOnceTracks) t[static_cast<size_t>(n)].loop = 0;
    // The mission start and clear jingles.
    t[110].stem = "MSTART_44";
    t[111].stem = "MCLEAR_44";
    return t;
}

// Only the lengths known so far are filled in; every other voice counts
// as having no recording until the data set brings its table.
constexpr std::array<std::array<uint16_t, kVoiceCount>, 2> makeVoiceLengths() {
    // Entries left at 0 set no minimum playing time in MusicTask.
    std::array<std::array<uint16_t, kVoiceCount>, 2> t{};
    t[0][12] = 1433;
    t[1][12] = 1297;
    return t;
}

// Voice lengths in milliseconds, Japanese then English.
constexpr std::array<std::array<uint16_t, kVoiceCount>, 2> VoiceLengthTable = makeVoiceLengths();

MusicTaskLink TaskLink;

// Jingle tasks remember the jingle and the track to return to.
struct JingleRecord {
    // Null marks a free slot, so a record is released by resetting it to {}.
    Task* task;
    int32_t jingle;
    int32_t returnTrack;
};
constexpr int kJingleRecords = 8;
JingleRecord JingleRecords[kJingleRecords];

JingleRecord* findJingle(Task* t) {
    for (JingleRecord& r : JingleRecords)
        if (r.task == t) return &r;
    return nullptr;
}

const SoundGameLink& game() { return GetSoundGameLink(); }
// A query the game has not supplied counts as switched on.
bool settingOn(int32_t (*query)()) { return query == nullptr || query() != 0; }
const char* soundDataRoot() { return game().soundDataRoot != nullptr ? game().soundDataRoot() : ""; }
int32_t speechLanguage() { return game().speechLanguage != nullptr ? game().speechLanguage() : 0; }

void trace(const char* topic, const std::string& text) {
    if (!host::trace::enabled()) return;
    const uint64_t frame = game().frameCount != nullptr ? game().frameCount() : 0;
    host::trace::write(frame, topic, text);
}

// "SYSTEM\" first, then the sound-data drive.
template <class Play>
int32_t playFromDataFolders(const char* relative, Play play) {
    char path[300];
    std::snprintf(path, sizeof path, "SYSTEM\\%s", relative);
    // A file under SYSTEM hides one of the same name in the sound data; the second folder is tried
    // just when the first attempt returns 0.
    if (play(path)) return 1;
    std::snprintf(path, sizeof path, "%s%s", soundDataRoot(), relative);
    return play(path);
}

void startRequestedTrack() {
    const int32_t n = RequestedTrack;
    // Only the upper bound needs a test here, since MusicTask calls this for requests of 0 or
    // more. A null stem makes a track silent.
    if (IsSoundReady() && settingOn(game().musicSetting) && n < kMusicTrackCount &&
        MusicTrackTable[static_cast<size_t>(n)].stem != nullptr) {
        char relative[200];
        std::snprintf(relative, sizeof relative, "SoundData\\BGM\\WMA\\%s.wma", MusicTrackTable[static_cast<size_t>(n)].stem);
        const int32_t loop = static_cast<int32_t>(MusicTrackTable[static_cast<size_t>(n)].loop);
        const int32_t ok = playFromDataFolders(relative, [&](const char* p) { return PlayMusicFile(p, loop); });
        trace("music", "track " + std::to_string(n) + " " + relative + (ok ? " playing" : " not found"));
    } else {
        trace("music", "track " + std::to_string(n) + " silent");
    }
    // A track that could not start is not tried again until another is asked for.
    StartedTrack = n;
}

void startRequestedVoice() {
    const int32_t n = RequestedVoice;
    // Any language other than 0 selects the second folder and the second row of lengths.
    const int32_t language = speechLanguage() == 0 ? 0 : 1;
    if (IsSoundReady() && settingOn(game().seVoiceSetting)) {
        char relative[200];
        std::snprintf(relative, sizeof relative, "SoundData\\%s\\WMA\\%04d.wma", language == 0 ? "VOICE_JP" : "VOICE_US",
                      n);
        const int32_t ok = playFromDataFolders(relative, [](const char* p) { return PlayVoiceFile(p); });
        trace("voice", std::to_string(n) + " " + relative + (ok ? " playing" : " not found"));
    } else {
        trace("voice", std::to_string(n) + " silent");
    }
    // Length and start time are set even if no file was played, so a voice with a known length can
    // still hold its status for that long. Numbers beyond the table get length 0.
    VoiceLength = n < kVoiceCount ? VoiceLengthTable[static_cast<size_t>(language)][static_cast<size_t>(n)] : 0;
    VoiceStartTime = MusicMilliseconds();
    // Clearing the request makes it one-shot: the same voice can be asked for again straight away,
    // whereas a track number is compared with StartedTrack.
    RequestedVoice = -1;
}

} // namespace

std::array<MusicTrack, kMusicTrackCount> MusicTrackTable = makeTrackTable();

int32_t RequestedTrack = -1;
int32_t CurrentTrack = -1;
int32_t StartedTrack = -1;
static int32_t MusicStatusWord = 0;
int32_t RequestedVoice = -1;
int32_t VoiceStatusWord = 0;
namespace {
int32_t VoiceLength = 0;
} // namespace
namespace {
uint32_t VoiceStartTime = 0;
} // namespace
Task* MusicTaskPointer = nullptr;
int32_t JingleFlag = 0;

void SetMusicTaskLink(const MusicTaskLink& link) { TaskLink = link; }

void SetMusicTrackStem(int32_t track, const char* stem) {
    // Numbers outside the table are ignored. The pointer itself is stored, so the text must
    // outlive its use in the table.
    if (track >= 0 && track < kMusicTrackCount) MusicTrackTable[static_cast<size_t>(track)].stem = stem;
}

uint32_t MusicMilliseconds() {
    uint64_t frequency = 0, counter = 0;
    if (!QueryPerformanceFrequency(&frequency) || frequency == 0 || !QueryPerformanceCounter(&counter)) return 0;
    // Whole seconds and the remainder are scaled separately, so the full counter is never
    // multiplied by 1000. With 25,000,000 counts at 10,000,000 per second this is 2000 + 500 =
    // 2500. The result wraps after about 49.7 days, which unsigned differences tolerate.
    return static_cast<uint32_t>(counter / frequency * 1000 + counter % frequency * 1000 / frequency);
}

void InitMusic() {
    // The requests are cleared before the task is created, so that it cannot start with one left
    // from an earlier session.
    RequestedTrack = CurrentTrack = StartedTrack = -1;
    MusicStatusWord = 0;
    RequestedVoice = -1;
    VoiceStatusWord = 0;
    if (TaskLink.createTask != nullptr) TaskLink.createTask(1, MusicTaskStart);
}

void MusicTaskStart(Task* task) {
    if (MusicTaskPointer != nullptr) {
        // One music task at a time.
        TaskLink.freeTask(task);
        return;
    }
    MusicTaskPointer = task;
    // From the next run on, MusicTask takes the place of this start routine. A surplus task is
    // freed above without receiving the destructor.
    TaskLink.setExec(task, MusicTask);
    TaskLink.setDestructor(task, MusicTaskDestructor);
}

void MusicTask(Task* task) {
    // A track already started is not started again while its number stays requested; a negative
    // request means no music.
    if (RequestedTrack >= 0 && RequestedTrack != StartedTrack) startRequestedTrack();
    PollMusicEnd();
    MusicStatusWord = MusicPlayerStatus;
    // A new voice is started before the poll, so the status published in this run already takes it
    // into account.
    if (RequestedVoice >= 0) startRequestedVoice();
    VoiceStatusWord = PollVoiceStatus();
    // A voice counts as playing for at least its recorded length.
    if (VoiceStatusWord == kMusicFinished && MusicMilliseconds() - VoiceStartTime < static_cast<uint32_t>(VoiceLength))
        VoiceStatusWord = kMusicPlaying;
    // Children run last so that jingle tasks see the music status of this run, not the previous
    // one.
    TaskLink.runChildTasks(task);
}

namespace {
// Silences both players and forgets what was asked of them.
void StopAndForgetMusic() {
    // Player 0 carries the music and player 1 the voices. Both are stopped before the reset
    // functions, which change variables without touching the players.
    StopWmaPlayer(0);
    StopWmaPlayer(1);
    ResetMusicState();
    ResetVoiceState();
    JingleFlag = 0;
}
} // namespace

void MusicTaskDestructor(Task* task) {
    // A freed task dies at its next run, which can come after a new music
    // task has started and been asked for a voice: only the current task's
    // end may clear the requests.
    if (MusicTaskPointer != task) return;
    StopAndForgetMusic();
    MusicTaskPointer = nullptr;
}

void DestroyMusicTask() {
    if (MusicTaskPointer == nullptr) return;
    TaskLink.freeTask(MusicTaskPointer);
    // Clearing the pointer here makes the freed task's destructor return early, since it no longer
    // matches the current task.
    MusicTaskPointer = nullptr;
    // The music stops now, not when the freed task next comes to run.
    StopAndForgetMusic();
}

void SetMusic(int32_t n) { RequestedTrack = CurrentTrack = n; }

void SetMusicIfChanged(int32_t n) {
    // Compares with the request, not with CurrentTrack; the two differ while a jingle is playing.
    if (RequestedTrack != n) RequestedTrack = CurrentTrack = n;
}

void StopMusic() {
    StopWmaPlayer(0);
    // RequestedTrack keeps its value. If that track had been started it still equals StartedTrack,
    // so MusicTask does not start it again.
    CurrentTrack = -1;
}

int32_t RestartMusic() {
    // After StopMusic there is no current track, so the request is left alone and 0 is returned.
    if (CurrentTrack == -1) return 0;
    RequestedTrack = CurrentTrack;
    return 1;
}

int32_t GetMusicStatus() { return MusicStatusWord; }

void PlayJingle(int32_t n) {
    // CurrentTrack is deliberately left out. With track 28 playing, PlayJingle(111) requests 111
    // and records 28 as the return track. Without a music task or a way to create children, the
    // request stands but nothing will bring 28 back.
    RequestedTrack = n;
    if (MusicTaskPointer == nullptr || TaskLink.createChildTask == nullptr) return;
    Task* t = TaskLink.createChildTask(JingleTask, MusicTaskPointer);
    if (t == nullptr) return;
    // If the eight slots are taken, the task gets no record and JingleTaskRun ends it without
    // asking for the old track.
    for (JingleRecord& r : JingleRecords) {
        if (r.task == nullptr) {
            r = {t, n, CurrentTrack};
            break;
        }
    }
    JingleFlag = 1;
}

namespace {

void endJingle(Task* task) {
    // The record is cleared before the task is freed, so a later task at the same address cannot
    // find stale data.
    if (JingleRecord* r = findJingle(task)) *r = {};
    JingleFlag = 0;
    TaskLink.freeTask(task);
}

void JingleTaskRun(Task* task) {
    const JingleRecord* r = findJingle(task);
    if (r == nullptr) {
        endJingle(task);
        return;
    }
    // Ends the jingle when it has finished, when the player is idle, or when someone has changed
    // the current track meanwhile.
    if (CurrentTrack != r->returnTrack || MusicStatusWord == kMusicIdle || MusicStatusWord == kMusicFinished) {
        // Uses CurrentTrack rather than the recorded track so that a newer choice wins. After
        // jingle 111 over track 28, the request becomes 28, differs from StartedTrack 111, and
        // MusicTask starts 28 on its next run. After StopMusic it becomes -1 and nothing starts.
        RequestedTrack = CurrentTrack;
        endJingle(task);
    }
}

} // namespace

// The first run just installs the handlers. Checking the status is left to a later run, because an
// idle or finished status from before the jingle would end it at once.
void JingleTask(Task* task) {
    TaskLink.setDestructor(task, JingleTaskDestructor);
    TaskLink.setExec(task, JingleTaskRun);
}

void JingleTaskDestructor(Task* task) {
    // Covers a jingle task freed from outside; after endJingle the record is already gone and the
    // search finds nothing.
    if (JingleRecord* r = findJingle(task)) *r = {};
    JingleFlag = 0;
}

// There is one request slot, so a second call before the next MusicTask run replaces the first.
void PlayVoice(int32_t n) { RequestedVoice = n; }

// Affects the player alone: a voice requested but not yet started will still start.
void StopVoice() { StopWmaPlayer(1); }

int32_t GetVoiceStatus() { return VoiceStatusWord; }

void ResetMusicState() {
    RequestedTrack = CurrentTrack = StartedTrack = -1;
    MusicStatusWord = 0;
}

// Leaves VoiceLength and VoiceStartTime alone; startRequestedVoice sets both again with the next
// voice.
void ResetVoiceState() {
    RequestedVoice = -1;
    VoiceStatusWord = 0;
}

int32_t GetGlobalStopFlags() { return 0; }
