/*
 * Turns the current level, character, form and speech language into set numbers and passes each
 * set's table entry to the sound layer. A set fills only some slots, so an ordinary level takes
 * three loads: its area set, a slot 3 set for the character and a slot 6 voice set. The garden and
 * the boss level use their own combinations. The scene and field sets name slots 1 and 4, which
 * area sets also name, so their place after the level load matters.
 */
#include "core/flow/sound_sets.h"

#include "core/flow/game_state.h"
#include "core/flow/story/story_state.h"
#include "core/ids.h"
#include "frontend/menus/menus.h"
#include "objects/level_rows.h"
#include "platform/sound/sound_effects.h"

namespace {

// A voice set in the speech language: the Japanese set, the English one next.
int32_t voiceSet(int32_t japanese) { return SpeechLanguage == 0 ? japanese : japanese + 1; }

int32_t characterVoiceSet(int32_t character) {
    switch (character) {
    case Character::Brakklod: return voiceSet(69);
    case Character::Ryn: return voiceSet(63);
    case Character::Q702: return voiceSet(67);
    // Gub gives 65 in Japanese and 66 otherwise; the table must keep each such pair adjacent.
    case Character::Gub: return voiceSet(65);
    default: return voiceSet(71);
    }
}

int32_t levelSoundSet(int32_t level) {
    const LevelRow* row = LevelRowFor(level);
    // A level without a row falls back to the common set.
    return row != nullptr ? row->soundSet : kCommonSoundSet;
}

int32_t characterSet(int32_t character, bool secondForm) {
    switch (character) {
    case Character::Brakklod: return 49;
    case Character::Ryn: return 46;
    case Character::Q702: return 48;
    case Character::Gub: return 47;
    // Torvy keeps set 1 whatever the form flag says; only the default case reads it.
    case Character::Torvy: return 1;
    default: return secondForm ? 62 : 1;
    }
}

// The boss level has its own sets.
void loadJackorraSets(int32_t character, bool secondForm) {
    LoadSoundBank(24);
    switch (character) {
    case Character::Zibex:
        LoadSoundBank(1);
        LoadSoundBank(secondForm ? 62 : voiceSet(59));
        break;
    case Character::Torvy:
        LoadSoundBank(secondForm ? 62 : 1);
        LoadSoundBank(voiceSet(59));
        break;
    case Character::Brakklod:
        LoadSoundBank(49);
        LoadSoundBank(voiceSet(69));
        // This set and the one before both name slot 6, so their order matters.
        LoadSoundBank(voiceSet(57));
        break;
    case Character::Ryn: case Character::Q702: case Character::Gub:
        break;
    default:
        LoadSoundBank(26);
        LoadSoundBank(secondForm ? 62 : voiceSet(59));
        break;
    }
}

int32_t currentCharacter() { return static_cast<int32_t>(GetCurrentCharacter()); }

} // namespace

void LoadSoundBank(int32_t set) {
    // Valid numbers are 0 to 122; the check keeps -1 or 123 from indexing outside the table.
    if (set < 0 || set >= kSoundSetCount) return;
    LoadSoundBankSet(SeBankTable[set]);
}

void LoadLevelSoundBanks() {
    ClearSoundPauseWords();
    const int32_t level = CurrentLevel;
    const int32_t character = currentCharacter();
    const bool secondForm = ZibexSecondFormFlag != 0;
    if (level == Level::Jackorra) {
        loadJackorraSets(character, secondForm);
    } else if (level >= Level::GardenFirst && level <= Level::GardenLast) {
        LoadSoundBank(61); // the garden
        LoadCharacterSoundBank();
    } else {
        // Ryn in English on a level whose row says 27 loads 27, 46 and 64.
        LoadSoundBank(levelSoundSet(level));
        LoadSoundBank(characterSet(character, secondForm));
        LoadSoundBank(characterVoiceSet(character));
    }
    StopAllSounds();
}

void LoadCharacterSoundBank() { LoadSoundBank(characterVoiceSet(currentCharacter())); }

void LoadGameKindSoundBank() {
    // The voice base is 21 minus the sequence number: sequence 3 gives 18, or 19 in English.
    switch (SceneSequenceSet) {
    case 0: LoadSoundBank(voiceSet(21)); break;
    case 3: LoadSoundBank(voiceSet(18)); break;
    case 6: LoadSoundBank(voiceSet(15)); break;
    default: break;
    }
}

void LoadFieldSoundBank() {
    const int32_t level = CurrentLevel;
    if (level >= Level::SkarnholdOut && level <= Level::SkarnholdIn) LoadSoundBank(17);
    else if (level >= Level::Orlumbra && level <= Level::Past) LoadSoundBank(20);
}
