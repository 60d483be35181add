/*
 * Holds the one shared link; setting it replaces every query.
 */
#include "platform/sound/sound_game_link.h"

namespace {
SoundGameLink Link;
}

void SetSoundGameLink(const SoundGameLink& link) { Link = link; }

const SoundGameLink& GetSoundGameLink() { return Link; }
