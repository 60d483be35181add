#pragma once
// The ice stage's music starter, which the jungle ruin uses too: a task that
// starts its music (the number in its mode byte) after a delay (frames in
// its spare byte B), then ends itself.
struct Task;

void GlacimorMusicStarter(Task* task);
