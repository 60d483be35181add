#pragma once
// The first table's bonus announcement: when the slot reels stop, a short
// flash of the screen, the bonus mode's name flying in letter by letter as
// screen sprites and then standing as 3D letters in front of the camera,
// underlined, before it all fades. The reels create the task with the mode
// 0-5 in its mode byte and InitBonusAnnouncement as its exec.
#include <cstdint>

struct Task;
struct TaskWork;
struct ObjectNode;
struct SpriteFrame;
struct TexList;

constexpr uint8_t kAnnouncementPasses = 75;
constexpr int kBonusModeCount = 6;
constexpr int kMaxWordLength = 11;
// The six names' lengths, and where each letter stands (in letter units)
// and how large its flying sprite is.
struct BonusLetter {
    char letter;
    float x, y;
    float spriteScale;
};
struct BonusWord {
    int length;
    BonusLetter letters[kMaxWordLength];
};
extern const BonusWord BonusWords[kBonusModeCount];

// The 3D letters (one per letter A-Z and '!'), the underline and the
// letters' flying sprite frames; the stage data builds them.
struct BonusLetterModels {
    ObjectNode* letters[27];
    ObjectNode* underline;
    const SpriteFrame* flyingFrames; // eight frames a letter
    TexList* flyingTexlist;          // their pictures, and the flash's
};
extern BonusLetterModels BonusLetterModelSet;

// The announcement's work: its flags and the values it fades.
namespace AnnouncementFlag {
enum : uint16_t { Flash = 0x0100, Letters = 0x0200, Underline = 0x0400 };
}
float& AnnouncementAlpha(TaskWork* tw);
float& AnnouncementGrey(TaskWork* tw);

void InitBonusAnnouncement(Task* task);
void BonusAnnouncementExec(Task* task);
void BonusAnnouncementDisplay(Task* task);
void BonusLetterExec(Task* task);
