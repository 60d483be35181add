/*
 * Ticks a byte delay down once a call, so 0 and 1 both start the music at once.
 */
#include "stages/glacimor/music_starter.h"

#include <cstdint>

#include "core/task.h"
#include "platform/sound/music.h"

void GlacimorMusicStarter(Task* task) {
    TaskWork* tw = task->work;
    if (tw->spareByteB != 0 && --tw->spareByteB != 0) return;
    InitMusic();
    SetMusic(static_cast<uint8_t>(tw->mode));
    DestroyTask(task);
}
