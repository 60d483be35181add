// The note where a movie that was never made would play.
#include "events/scripts/movie_note.h"

#include "events/event_api.h"

void PlayMovieNote(int32_t mode, const char* note) {
    if (mode == EventMode::Play) {
        EV_MsgShowTimed(kMovieNoteFrames, note);
    } else if (mode == EventMode::CleanUp) {
        // Nothing else would: a story step that starts the note leaves its
        // player standing with no controls for good.
        EV_EnableControl();
    }
}
