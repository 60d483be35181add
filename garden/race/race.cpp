/*
 * Runs one garden race from line-up to results as a stage machine held in a single RaceRecord,
 * which CurrentRace points at. Building the stage creates and prepares that record; after that
 * each frame goes through AL_RaceStep, AL_RaceExec and AL_RaceMain, which counts the frame and
 * hands it to the current stage's handler. Handlers steer the racers by writing lane states, and
 * the lane, camera and drawing calls run after them in the same frame. The end travels by flags: a
 * handler raises kRaceLeaveRequest, AL_RaceLeave answers it with kRaceDone, and the step's true
 * result sends the game to the entrance. Best times pass through TopTable, which outlives the
 * race.
 */
#include "garden/race/race.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/flow/save/save_file.h"
#include "core/game_random.h"
#include "core/heap.h"
#include "core/ids.h"
#include "core/load/files.h"
#include "core/level_state.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "frontend/progress/emblem_displays.h"
#include "frontend/progress/emblems.h"
#include "garden/core/main_task.h"
#include "garden/core/save_file.h"
#include "garden/creature/mopi_record.h"
#include "garden/objects/race_effects.h"
#include "garden/objects/race_objects.h"
#include "host/trace.h"
#include "objects/set_manager.h"
#include "platform/sound/music.h"
#include "platform/sound/sound_effects.h"
#include "player/land/ground_cache.h"
#include "player/land/land_table.h"
#include "player/player_slots.h"

// The one race in existence, or null. AL_RaceCreate sets it once the record is filled in, and
// AL_RaceFree clears it.
RaceRecord* CurrentRace = nullptr;

namespace {

// The finish is a distance in the same measure as a lane's progress. The start line picks a branch
// in AL_RaceStartPosition.
struct CourseRow {
    float finish;
    int32_t startLine;  // 0 A, 1 B, 2 C
};
// Indexed by course number. Courses 2, 3 and 4 share one finish distance and differ in their start
// line.
constexpr CourseRow kCourses[kRaceCourses] = {{325.0f, 0}, {1390.0f, 0}, {2780.0f, 1}, {2780.0f, 2}, {2780.0f, 0}};

// Start line A varies only in z from lane to lane; AL_RaceStartPosition supplies the fixed x and
// y.
constexpr float kStartAZ[kRaceLanes] = {-3.7f, -13.7f, -24.1f, -33.4f, -44.0f, -54.0f, -64.0f, -74.1f};
constexpr Vec3 kStartC[kRaceLanes] = {{290.3f, 10.7f, 248.2f}, {289.4f, 10.7f, 243.4f}, {288.5f, 10.7f, 238.6f},
                                      {287.6f, 10.7f, 233.9f}, {286.7f, 10.7f, 229.1f}, {285.9f, 10.7f, 224.3f},
                                      {285.0f, 10.7f, 219.6f}, {284.1f, 10.7f, 214.8f}};
constexpr Vec3 kPodium[3] = {{-84.0f, 22.5f, 366.0f}, {-73.0f, 18.4f, 354.0f}, {-68.0f, 15.0f, 369.0f}};
// Places 4 to 8, in that order; the first three places have full points in kPodium.
constexpr float kPodiumRestZ[5] = {370.0f, 362.5f, 355.0f, 347.5f, 340.0f};
constexpr Vec3 kPodiumLook{-70.0f, 23.5f, 366.0f};
constexpr Vec3 kTrophyPoint{-84.0f, 32.5f, 366.0f};

// The top table's marker and default names (the garden's name code): ours.
constexpr char kTopMarker[8] = {'Z', 'X', 'R', 'A', 'C', 'E', '0', '1'};
// The first row is used when TextLanguage is 0 and the second for any other language.
constexpr uint8_t kDefaultNames[2][3][8] = {
    {{41, 48, 51, 95, 95, 95, 95, 0}, {41, 48, 51, 95, 95, 95, 95, 0}, {41, 48, 51, 95, 95, 95, 95, 0}},
    {{51, 47, 48, 95, 95, 95, 95, 0}, {51, 47, 48, 95, 95, 95, 95, 0}, {51, 47, 48, 95, 95, 95, 95, 0}}};
// Starts zeroed, so the marker test in SetUpTopTable fails the first time and the defaults are
// written.
RaceTopTable TopTable{};

constexpr int32_t kSoundStart = 690, kSoundStartVoice = 1378, kSoundGoal = 1379, kSoundWin = 1380,
                  kSoundRankedLoss = 1381;
constexpr int32_t kSignStart = 20, kSignGoal = 21, kSignResult = 22, kSignLevelUp = 23;
constexpr int32_t kResultMusic = 17;

bool RaceStageReady = false;

void Sound(int32_t n) { PlaySound(n, nullptr, 0, 0); }

// Defaults go in only when the marker is missing, so times already in the table survive into later
// races. Each time is stored as frames, seconds, minutes, which makes the default places 8, 9 and
// 10 minutes.
void SetUpTopTable(RaceRecord* race) {
    if (std::memcmp(TopTable.marker, kTopMarker, sizeof kTopMarker) != 0) {
        std::memcpy(TopTable.marker, kTopMarker, sizeof kTopMarker);
        TopTable.word = 0;
        for (int c = 0; c < kRaceCourses; ++c) {
            for (int p = 0; p < 3; ++p) {
                TopTable.times[c][p][0] = 0;
                TopTable.times[c][p][1] = 0;
                TopTable.times[c][p][2] = static_cast<uint8_t>(8 + p);
                std::memcpy(TopTable.names[c][p], kDefaultNames[TextLanguage == 0 ? 0 : 1][p], 8);
            }
        }
    }
    race->topTable = &TopTable;
}

// The clock's best time: the course record's, through the top table.
void PointClockAtRecord(RaceRecord* race) {
    const int32_t course = AL_GetRaceCourse();
    if (course < 0 || course >= kRaceCourses) return;
    RaceCourseRecord record{};
    AL_GetCourseRecord(course, &record);
    // First place of this course. Without a valid course record it keeps what the table already
    // holds, such as the 8 minute default.
    uint8_t* best = TopTable.times[course][0];
    if (record.valid != 0) {
        best[0] = record.frames;
        best[1] = record.seconds;
        best[2] = record.minutes;
    }
    // The clock keeps a pointer into TopTable, not a copy, so this must come after AL_RacePrepare
    // has reset the timer.
    race->timer.best = best;
    const int32_t held = record.valid != 0 ? AL_RaceTimeValue(record.minutes, record.seconds, record.frames) : 0;
    host::trace::event("garden", "race record " + std::to_string(course) + " " + std::to_string(held));
}

// Kind 4 marks a computer racer. Such lanes can take first place, but they store no records and do
// not end the race.
bool IsComputerLane(const RaceRecord* race, int32_t lane) { return race->laneKinds[lane].kind == 4; }

// Can come back null, which the callers test before using it.
MopiRecord* LaneCreatureRecord(const RaceRecord* race, int32_t lane) {
    return AL_GetRecordSlot(race->entrantDescs[lane].recordSlot);
}

void TraceState(const RaceRecord* race) { host::trace::event("garden", "race " + std::to_string(race->stage)); }

// Called once the intro has shown every lane. The view goes back to lane 0 and all lanes are
// released together.
void StartRace(RaceRecord* race) {
    race->viewedLane = 0;
    AL_RaceSetCameraState(race, kRaceCamStart);
    for (RaceLane& lane : race->lanes) lane.state = kLaneToldToResume;
    AL_RaceShowSign(kSignStart);
    Sound(kSoundStart);
    Sound(kSoundStartVoice);
    AL_RaceSignSetMode(0, 9);
    race->flags |= kRaceStartGiven;
    AL_RaceSetStage(race, kRaceRunning);
}

// The order matters: the clock ticks before the goal check, so a finishing time includes the
// current frame. The rubber band works with the average left by the previous running frame,
// because the new one is computed further down.
void RunningFrame(RaceRecord* race) {
    AL_RaceClockTick(&race->timer);
    AL_RaceDirector(&race->director, race);
    AL_RaceRubberBand(race);
    AL_RaceGoalCheck(race);
    // The goal check may have ended the running stage. The hook, the average and the ranking are
    // then skipped for this frame.
    if (race->stage != kRaceRunning) return;
    if (race->runningHook != nullptr) race->runningHook(race);
    float sum = 0.0f;
    for (const RaceLane& lane : race->lanes) sum += lane.progress;
    race->averageProgress = sum / kRaceLanes;
    AL_RaceRankingUpdate(&race->ranking, race->lanes, race);
    // stageFrames restarted at zero when the race began, so this limit counts from the start
    // signal and not from the intro.
    if (race->stageFrames >= kRaceTimeLimit) AL_RaceSetStage(race, kRaceFinish);
}

// A lane at the goal keeps the race clock's time it got there at.
void ReachGoal(RaceRecord* race, RaceLane& lane) {
    lane.state = kLaneReachedGoal;
    race->finishTimes[lane.laneNumber] = AL_RaceTimeValue(race->timer.minutes, race->timer.seconds, race->timer.frames);
}

// Lets the remaining lanes come in while the picture and music go out. Arrivals here get a finish
// time but no sign, sound or record, which belong to AL_RaceGoalCheck. The fade starts on frame
// 100, the music stops on 110, and frame 169 sends everyone to the podium.
void FinishFrame(RaceRecord* race) {
    const float finish = AL_RaceFinishDistance(AL_GetRaceCourse());
    for (RaceLane& lane : race->lanes) {
        if (!(lane.flags & kLaneLive)) continue;
        // Finishing takes two steps: progress must pass the finish distance, then the racer must
        // stand in the goal area. The state remembers the first step, and both can happen in one
        // frame.
        if (AL_RaceIsRacing(&lane) && lane.state != kLanePastFinish && lane.progress > finish)
            lane.state = kLanePastFinish;
        if (lane.state == kLanePastFinish && AL_RaceInGoalArea(&race->course, AL_RaceParticipantPosition(&lane)))
            ReachGoal(race, lane);
    }
    if (race->stageFrames == 100) AL_RaceFadeOut(36);
    if (race->stageFrames == 110) StopMusic();
    if (race->stageFrames > 168) {
        for (RaceLane& lane : race->lanes) {
            AL_SetHoldState(&lane, 0, lane.requestObject, lane.requestKind);
            lane.state = kLaneToPodium;
        }
        AL_RaceSetStage(race, kRaceResultsStart);
    }
}

void ResultsStart(RaceRecord* race) {
    InitMusic();
    SetMusic(kResultMusic);
    AL_StartCrackers();
    // AL_RaceStoreRecords raises this flag when a racer that is not a computer wins in mode 1.
    // Mode 1 without it means the ranked race was lost.
    if (race->flags & kRaceRankedWin) {
        Sound(kSoundWin);
        AL_RaceShowTrophy(AL_GetRaceCourse(), kTrophyPoint);
    } else if (AL_GetRaceMode() == 1) {
        Sound(kSoundRankedLoss);
    }
    // A negative answer means the place is empty, so it must be tested before it is used as a lane
    // index.
    const int32_t first = AL_RaceRankingGet(&race->ranking, 0);
    if (first >= 0 && !IsComputerLane(race, first)) {
        AL_RaceShowSign((race->flags & kRaceLevelRaised) ? kSignLevelUp : kSignResult);
        AL_RaceSignSetMode(0, 11);
    }
    AL_RaceFadeIn(48);
    if ((race->flags & kRaceRankedWin) && first >= 0) {
        // The medal goes to the record of the creature in first place, and only after a ranked
        // win.
        if (MopiRecord* r = LaneCreatureRecord(race, first)) r->medal = AL_RaceMedalOfCourse(AL_GetRaceCourse());
    }
    for (int32_t place = 0; place < kRaceLanes; ++place) {
        const int32_t lane = AL_RaceRankingGet(&race->ranking, place);
        if (lane < 0) continue;
        // Each lane's own time at the goal; "-" for one that never got there.
        const int32_t time = race->finishTimes[lane];
        host::trace::event("garden", "race result " + std::to_string(lane) + " " + std::to_string(place + 1) + " " +
                                         (time >= 0 ? std::to_string(time) : std::string("-")));
    }
    AL_RaceSetStage(race, kRaceResultPass);
}

// Gathers the one-shot flags of the lanes into one race flag, clearing each so it counts once,
// then moves straight on to the results.
void ResultPass(RaceRecord* race) {
    for (RaceLane& lane : race->lanes) {
        if (!(lane.flags & kLaneResultPass)) continue;
        lane.flags &= ~kLaneResultPass;
        race->flags |= kRaceResultPassFlag;
    }
    AL_RaceSetStage(race, kRaceResults);
}

// Reached only after a ranked win; the course number picks the emblem. If it is already held, the
// race asks to leave and the stage stays as it was. Otherwise the emblem is set and shown, and
// kRaceEmblem does the waiting.
void TheEmblem(RaceRecord* race) {
    SaveRecord* save = &SaveBuffer;
    const int32_t course = AL_GetRaceCourse();
    if (TestEmblem(save, race->playerCharacter, CurrentLevel, course)) {
        race->flags |= kRaceLeaveRequest;
        return;
    }
    SetEmblem(save, race->playerCharacter, CurrentLevel, course);
    CreateEmblemGetDisplay();
    race->stageFrames = 0;
    AL_RaceSetStage(race, kRaceEmblem);
    if (CheckEmblemUnlockThreshold()) StartUnlockMessage();
}

void Results(RaceRecord* race) {
    // The counter is raised before the handlers run, so this covers the first two frames of the
    // stage.
    if (race->stageFrames <= 2) {
        for (RaceLane& lane : race->lanes) AL_RaceResetFace(&lane);
    }
    // The results stay up for 540 frames, nine seconds at 60 frames a second.
    if (race->stageFrames <= 540) return;
    AL_RaceSignsClear();
    if (!(race->flags & kRaceRankedWin)) {
        race->flags |= kRaceLeaveRequest;
        AL_RaceSetStage(race, kRaceOver);
        return;
    }
    TheEmblem(race);
    // TheEmblem moves the stage to kRaceEmblem when it awards one. The stage is unchanged only
    // when the emblem was already held, and then the race is over.
    if (race->stage == kRaceResults) AL_RaceSetStage(race, kRaceOver);
}

// Runs for a single frame, as it moves on to the intro itself. The course objects are made here,
// after AL_RacePrepare has freed the earlier ones.
void SetUpStage(RaceRecord* race) {
    AL_RaceSetCameraState(race, kRaceCamIntro);
    race->viewedLane = 0;
    AL_RaceCreateCourseObjects();
    AL_CreateConfettiPool();
    AL_CreateCrackers();
    AL_FreezePlayer();
    race->flags |= kRacePlayerFrozen;
    for (RaceLane& lane : race->lanes) lane.state = kLaneWaitingAtStart;
    AL_RaceSetStage(race, kRaceIntro);
}

// Shows the lanes one after another, changing on frames 47, 95, 143 and so on. On frame 383 the
// view would reach 8, past the last lane, and StartRace puts it back to 0 before anything reads
// it.
void IntroFrame(RaceRecord* race) {
    if (race->stageFrames % 48 != 47) return;
    ++race->viewedLane;
    race->cameraFrames = 0;
    if (race->viewedLane > 7) StartRace(race);
}

} // namespace

// A course number out of range gets course 0's distance.
float AL_RaceFinishDistance(int32_t course) {
    return course >= 0 && course < kRaceCourses ? kCourses[course].finish : kCourses[0].finish;
}

// The mask wraps the lane into 0 to 7, so the tables cannot be overrun. An unknown course uses
// line A. On line B the lanes are 4 apart in z: lane 3 stands at 124 + 12 = 136.
Vec3 AL_RaceStartPosition(int32_t course, int32_t lane) {
    lane &= 7;
    switch (course >= 0 && course < kRaceCourses ? kCourses[course].startLine : 0) {
    case 1: return {-343.0f, 87.7f, 124.0f + 4.0f * static_cast<float>(lane)};
    case 2: return kStartC[lane];
    default: return {160.0f, 60.5f, kStartAZ[lane]};
    }
}

// Ranks count from 1. Rank 5 gives k = 1 and z = 362.5; ranks above 8 share the last spot, and
// ranks below 1 share the spot of rank 4.
Vec3 AL_RacePodiumPosition(int32_t rank) {
    if (rank >= 1 && rank <= 3) return kPodium[rank - 1];
    const int32_t k = rank < 4 ? 0 : rank > 8 ? 4 : rank - 4;
    return {-47.0f, 12.5f, kPodiumRestZ[k]};
}

// The medal numbers do not follow course order: course 2 gives 15 and course 4 gives 13. An
// unknown course gives 0.
uint8_t AL_RaceMedalOfCourse(int32_t course) {
    static constexpr uint8_t kMedals[kRaceCourses] = {11, 12, 15, 14, 13};
    return course >= 0 && course < kRaceCourses ? kMedals[course] : 0;
}

// Turns a clock reading into frames at 60 a second, so times compare as plain numbers. 1 minute, 2
// seconds and 30 frames give 3600 + 120 + 30 = 3750.
int32_t AL_RaceTimeValue(int32_t minutes, int32_t seconds, int32_t frames) {
    return minutes * 3600 + seconds * 60 + frames;
}

// Setting the current stage again does nothing, so it does not restart the counter. After a real
// change the counter is 0, and AL_RaceMain raises it before the handler runs, so a handler called
// from there on the next frame first sees 1.
void AL_RaceSetStage(RaceRecord* race, uint8_t stage) {
    if (race->stage == stage) return;
    race->stage = stage;
    race->stageFrames = 0;
    TraceState(race);
}

// Returns null when a race already exists or memory runs out. The record is zeroed, so whatever is
// not set here starts at 0. The caller still has to run AL_RacePrepare before stepping it.
RaceRecord* AL_RaceCreate() {
    if (CurrentRace != nullptr) return nullptr;
    auto* race = static_cast<RaceRecord*>(AllocMemoryZero(1, sizeof(RaceRecord)));
    if (race == nullptr) return nullptr;
    race->finishersNeeded = static_cast<uint8_t>(AL_GetRaceFinisherCount());
    race->viewedLane = 0;
    race->runningHook = AL_RaceWaypointHook;
    const TaskWork* player = PlayerTaskWorks[0];
    // With no player task the character falls back to 0; TheEmblem later uses it to choose whose
    // emblem is tested and set.
    race->playerCharacter = player != nullptr ? player->objectBytes[1] : 0;
    AL_RaceCoursePathsInit(&race->course, AL_GetRaceCourse(), AL_RaceFinishDistance(AL_GetRaceCourse()));
    SetUpTopTable(race);
    std::memcpy(race->entrantDescs, RaceEntrantDescs, sizeof race->entrantDescs);
    AL_RaceRankingReset(&race->ranking);
    AL_RaceSignsCreate();
    CurrentRace = race;
    return race;
}

void AL_RacePrepare(RaceRecord* race) {
    if (race == nullptr) return;
    race->stageFrames = 0;
    AL_RaceRankingReset(&race->ranking);
    race->timer = RaceTimer{};
    // Zero would look like a real time, so -1 stands for a lane that has not reached the goal.
    std::fill(std::begin(race->finishTimes), std::end(race->finishTimes), -1);
    PointClockAtRecord(race);
    AL_RaceSetCameraState(race, kRaceCamSection);
    AL_RaceGoalPointUpdate(&race->course, AL_RaceFinishDistance(AL_GetRaceCourse()));
    AL_RaceDirectorInit(&race->director);
    AL_RaceCreateEntrants(race);
    for (RaceLane& lane : race->lanes) lane.state = kLanePlacing;
    AL_RaceFreeCourseObjects();
    // Written directly because AL_RaceSetStage returns early, without a trace, when the stage is
    // already this one. stageFrames was reset above.
    race->stage = kRaceSetUp;
    TraceState(race);
}

// Returns true once at the end of a race: the done flag is cleared as it is reported, so the
// caller changes stage a single time. A null race gives false.
bool AL_RaceStep(RaceRecord* race) {
    if (race == nullptr) return false;
    AL_RaceExec(race);
    ++race->totalFrames;
    if (race->flags & kRaceDone) {
        race->flags &= ~kRaceDone;
        return true;
    }
    return false;
}

// The stage handler runs first, so lane states it sets are acted on by the lane updates of the
// same frame, and the camera and drawing follow those.
void AL_RaceExec(RaceRecord* race) {
    if (race == nullptr) return;
    SetGroundCacheDirty();
    AL_RaceMain(race);
    if (race->flags & kRaceLeaveRequest) {
        race->flags &= ~kRaceLeaveRequest;
        // The rest of this frame still uses the record, and AL_RaceStep reads its flags
        // afterwards, so leaving must not free it.
        AL_RaceLeave(race);
    }
    AL_RaceViewControl(race);
    for (RaceLane& lane : race->lanes) AL_RaceLaneUpdate(race, &lane, &race->course, AL_GetRaceCourse());
    AL_RaceCameraExec(&race->camera, race);
    AL_RaceClockDraw(&race->timer);
    AL_RaceRankingDraw(&race->ranking, race->lanes, race->viewedLane);
    if (!AL_RaceIsShowingResults(race)) {
        // Keeps the index inside the eight lanes. The marker is drawn with the lane number counted
        // from 1.
        const int32_t lane = race->viewedLane & 7;
        const Vec3 at = AL_RaceParticipantPosition(&race->lanes[lane]);
        AL_RaceUpdateMarker(&race->ranking, lane, at);
        AL_RaceMarkerDraw(&race->ranking, lane + 1, at);
    }
    AL_RaceDrawNameLabels(race);
}

void AL_RaceMain(RaceRecord* race) {
    ++race->stageFrames;
    // While the results are up, every lane is given the same point to look at on every frame.
    if (AL_RaceIsShowingResults(race)) {
        for (RaceLane& lane : race->lanes) AL_RaceSetTargetNoTurn(&lane, kPodiumLook);
    }
    switch (race->stage) {
    case kRaceSetUp: SetUpStage(race); break;
    case kRaceSpare1: AL_RaceSetStage(race, kRaceIntro); break;
    case kRaceIntro: IntroFrame(race); break;
    case kRaceRunning: RunningFrame(race); break;
    case kRaceFinish: FinishFrame(race); break;
    case kRaceResultsStart:
        ResultsStart(race);
        // Called directly so that both steps fall in one frame; the stage is kRaceResults by the
        // end of it.
        ResultPass(race);
        break;
    case kRaceResultPass: ResultPass(race); break;
    case kRaceSpare7: AL_RaceSetStage(race, kRaceResultPass); break;
    case kRaceResults: Results(race); break;
    case kRaceEmblem:
        // Holds the emblem for more than 300 frames, and longer if an unlock message is still
        // open.
        if (race->stageFrames > 300 && !IsUnlockMessageActive()) {
            race->flags |= kRaceLeaveRequest;
            AL_RaceSetStage(race, kRaceOver);
        }
        break;
    default: break;
    }
}

// Holds back live racers that are more than kRubberBand ahead of the average progress, and lets
// them go once they are back inside it. While the director is busy nobody is held, however far
// ahead.
void AL_RaceRubberBand(RaceRecord* race) {
    const bool cheering = AL_RaceDirectorBusy(&race->director);
    for (RaceLane& lane : race->lanes) {
        if (!(lane.flags & kLaneLive) || !AL_RaceIsRacing(&lane)) continue;
        const float d = lane.progress - race->averageProgress;
        if (d <= kRubberBand || cheering) {
            // A lane that has just started is also told to resume, except the one in first place,
            // whose place is 0.
            if (lane.state == kLaneWaitingAhead || (lane.state == kLaneJustStarted && lane.place != 0))
                lane.state = kLaneToldToResume;
        } else if (lane.state != kLaneWaitingAhead && lane.state != kLaneJustStarted) {
            lane.state = kLaneToldToWait;
        }
    }
}

// Takes the race clock's current time, so it must be called on the frame the winner reaches the
// goal. The creature's own best and the course record are judged separately, and a missing
// creature record skips only the first.
void AL_RaceStoreRecords(RaceRecord* race, int32_t laneNumber) {
    const int32_t course = AL_GetRaceCourse();
    if (course < 0 || course >= kRaceCourses) return;
    const RaceTimer& t = race->timer;
    const int32_t now = AL_RaceTimeValue(t.minutes, t.seconds, t.frames);
    if (MopiRecord* r = LaneCreatureRecord(race, laneNumber)) {
        MopiRaceTime& best = r->raceTimes[course];
        const int32_t old = AL_RaceTimeValue(best.minutes, best.seconds, best.frames);
        // A stored total of 0 means no time yet. An equal time does not replace the old one.
        if (old == 0 || now < old) best = {t.minutes, t.seconds, t.frames};
    }
    RaceCourseRecord record{};
    AL_GetCourseRecord(course, &record);
    const int32_t held = AL_RaceTimeValue(record.minutes, record.seconds, record.frames);
    if (record.valid == 0 || held == 0 || now < held) {
        RaceCourseRecord fresh{};
        fresh.valid = 1;
        fresh.minutes = t.minutes;
        fresh.seconds = t.seconds;
        fresh.frames = t.frames;
        AL_SetCourseRecord(course, &fresh);
    }
    if (AL_GetRaceMode() == 0) {
        // A win in mode 0 raises the course level only from below 0, and a win in mode 1 only from
        // below 1, so repeated wins at the same mode do not keep raising it.
        if (AL_GetCourseLevel(course) < 0) AL_RaiseCourseLevel(course);
        if (course == 4) AL_MarkRaceUnlock(1);
    } else if (AL_GetRaceMode() == 1) {
        race->flags |= kRaceRankedWin;
        if (AL_GetCourseLevel(course) < 1) {
            AL_RaiseCourseLevel(course);
            // Makes ResultsStart show the level-up sign in place of the plain result sign.
            race->flags |= kRaceLevelRaised;
        }
    }
}

// Handles arrivals while the race is running. The loop carries on after the stage changes, so
// lanes arriving on the same frame still get their finish times.
void AL_RaceGoalCheck(RaceRecord* race) {
    const float finish = AL_RaceFinishDistance(AL_GetRaceCourse());
    const int32_t mode = AL_GetRaceMode();
    for (RaceLane& lane : race->lanes) {
        if (!(lane.flags & kLaneLive)) continue;
        if (AL_RaceIsRacing(&lane) && lane.state != kLanePastFinish && lane.progress > finish) {
            lane.state = kLanePastFinish;
        }
        if (lane.state != kLanePastFinish ||
            !AL_RaceInGoalArea(&race->course, AL_RaceParticipantPosition(&lane))) {
            continue;
        }
        ReachGoal(race, lane);
        // Place 0 is the leader. RunningFrame updates the ranking after this check, so this place
        // was settled before the current frame's update.
        const bool first = lane.place == 0;
        if (first) {
            AL_RaceShowSign(kSignGoal);
            AL_RaceSignSetMode(0, 10);
            Sound(kSoundGoal);
            race->previousViewedLane = race->viewedLane;
            race->viewedLane = static_cast<int8_t>(lane.laneNumber);
            AL_RaceSetCameraState(race, kRaceCamGoal);
        }
        // Computer lanes get their time, and the goal sign if first, but nothing below applies to
        // them.
        if (IsComputerLane(race, lane.laneNumber)) continue;
        // In modes 0 and 1 the first arrival that is not a computer ends the running stage,
        // whatever its place. Other modes rely on the count below.
        if (mode == 0 || mode == 1) AL_RaceSetStage(race, kRaceFinish);
        if (first) AL_RaceStoreRecords(race, lane.laneNumber);
    }
    // The count starts ahead by the finishers not needed. With finishersNeeded at 2 it starts at
    // 6, and two finished lanes that are not computers bring it to 8.
    int32_t count = kRaceLanes - race->finishersNeeded;
    for (int32_t i = 0; i < kRaceLanes; ++i) {
        if (!IsComputerLane(race, i) && AL_RaceIsFinished(&race->lanes[i])) ++count;
    }
    if (count >= kRaceLanes && race->stage == kRaceRunning) AL_RaceSetStage(race, kRaceFinish);
}

// Takes the racers and course objects away and gives the player back control, but keeps the record
// itself for AL_RaceFree.
void AL_RaceLeave(RaceRecord* race) {
    race->stageFrames = 0;
    AL_RaceRankingReset(&race->ranking);
    AL_RaceGoalPointUpdate(&race->course, AL_RaceFinishDistance(AL_GetRaceCourse()));
    AL_RaceFreeCourseObjects();
    for (RaceLane& lane : race->lanes) AL_RaceLaneDestroyTask(&lane);
    AL_UnfreezePlayer();
    race->flags &= ~kRacePlayerFrozen;
    race->flags |= kRaceDone;
    host::trace::event("garden", "race leave");
}

// The course set is dropped even for a null race, since it can have been brought in without one.
// The paths hang from the record, so they go before its memory does.
void AL_RaceFree(RaceRecord* race) {
    AL_RaceDropCourseSet();
    if (race == nullptr) return;
    if (CurrentRace == race) CurrentRace = nullptr;
    AL_RaceCoursePathsFree(&race->course);
    // Repeated from AL_RaceLeave to cover a race that is freed without having left first.
    AL_UnfreezePlayer();
    AL_RaceSignsFree();
    AL_RaceTrophyFree();
    AL_RaceFadeForget();
    FreeMemory(race);
}

// Matches by the task's work pointer among live lanes. Returns -1 with no race, no task, no work
// or no match.
int32_t AL_RaceFindLaneOfTask(Task* task) {
    if (CurrentRace == nullptr || task == nullptr || task->work == nullptr) return -1;
    for (int32_t i = 0; i < kRaceLanes; ++i) {
        const RaceLane& lane = CurrentRace->lanes[i];
        if ((lane.flags & kLaneLive) && lane.taskWork == task->work) return i;
    }
    return -1;
}

void AL_RaceStagePrepare() {
    // The spectator lists are never filled by the race; nothing to clear
    // beyond remembering the stage was prepared once.
    RaceStageReady = true;
}

// Depends on the stage values being in order, with the results stages lying together between these
// two.
bool AL_RaceIsShowingResults(const RaceRecord* race) {
    return race != nullptr && race->stage >= kRaceResultsStart && race->stage <= kRaceResults;
}

// Answers 0 while a race exists and -1 without one: the callers test it
// that way round.
int32_t AL_RaceExists() { return CurrentRace != nullptr ? 0 : -1; }

// 0 means no race; otherwise the stage falls into class 1 or 2. The stages are compared as bare
// numbers, so renumbering the stage constants would change the answer.
int32_t AL_RaceGetPhaseClass() {
    if (CurrentRace == nullptr) return 0;
    const uint8_t s = CurrentRace->stage;
    return s == 3 || s == 4 || s == 9 || s == 10 ? 1 : 2;
}

// Returns 1 with a race and 0 without. out may be null when only that matters, and it is left
// untouched on failure.
int32_t AL_RaceGetCurrentLane(int32_t* out) {
    if (CurrentRace == nullptr) return 0;
    if (out != nullptr) *out = CurrentRace->viewedLane;
    return 1;
}

// Fails for a bad lane or a kind above 4, leaving out as it was.
int32_t AL_RaceGetLaneKind(int32_t* out, int32_t lane) {
    if (CurrentRace == nullptr || lane < 0 || lane >= kRaceLanes) return 0;
    const uint8_t kind = CurrentRace->laneKinds[lane].kind;
    if (kind > 4) return 0;
    if (out != nullptr) *out = kind;
    return 1;
}

// The race course's placements belong to the race's own level. A race
// entered from the entrance keeps the garden's level (a stage change
// restarts the level it is in), whose list places nothing and which loads
// no set file: the race brings its level's file and list in itself, and
// the set manager changes over to them as on an act change.
namespace {
// Remembers that the race loaded the set file itself, so that dropping it releases the file once
// and never one belonging to the level.
bool CourseSetBroughtIn = false;
}

void AL_RacePlaceCourseSet() {
    // In the race's own level the set is already the level's, so nothing is loaded and the drop
    // later does nothing.
    if (CurrentLevel == Level::GardenRace) return;
    LoadSetFile("4200", 0);
    MapActSetFiles(Level::GardenRace);
    SetManagerLevel = Level::GardenRace;
    SetActChangeRequest = 1;
    CourseSetBroughtIn = true;
}

// The stage after the race is the garden level's own again: the file goes,
// and the manager changes back to the level's (empty) list.
void AL_RaceDropCourseSet() {
    if (!CourseSetBroughtIn) return;
    CourseSetBroughtIn = false;
    ReleaseSetFile();
    SetManagerLevel = static_cast<int8_t>(CurrentLevel);
    SetActChangeRequest = 1;
}

// If AL_RaceCreate returns null, the land is still changed over and AL_RacePrepare does nothing
// with the null race.
void AL_BuildRaceStage(Task*) {
    AL_RaceStagePrepare();
    AL_RacePlaceCourseSet();
    RaceRecord* race = AL_RaceCreate();
    // The course takes the place of the stage's own land, whose buffers
    // would otherwise stay prepared for good.
    ReleaseLandTable(LandManager.level, LandManager.act);
    SetCurrentLandTable(AL_RaceCourseLand());
    AL_RacePrepare(race);
}

void AL_RaceStageFrame() {
    if (AL_RaceStep(CurrentRace)) AL_ChangeStage(kStageEntrance);
}
