#pragma once
// How the fortress moves on to its next act: the "NEXT ACT" trigger, the
// delayed act steps the big cannons leave when they fall, and the engine
// sound source "SND_ENG".
struct Task;

void AdvanceAct();
void NextActMain(Task* task);
void ActAdvanceTask(Task* task);
void ActAdvanceTaskUnlessMiss(Task* task);
void EngineSoundMain(Task* task);
