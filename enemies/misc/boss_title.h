#pragma once
// The boss title: the boss's name typed letter by letter in a 32-pixel font
// near the screen's centre when a fight starts, a short sound for every
// letter that is not a space, held two seconds and faded out in half a
// second. One sprite record and one material colour serve every title, so
// one title shows at a time.
#include <cstdint>

struct Task;
struct TexList;
struct SpriteFrame;

// The title's font: one 256 x 256 texture, "b32ascii", of 8 x 8 glyphs.
extern TexList BossTitleTexlist;

struct BossTitleWork {
    char* name;             // a heap copy
    int8_t letterCount;
    int8_t lettersShown;
    SpriteFrame* frames;    // one per letter
};

// The glyph cell of a character: '0'-'9' 0-9, 'A'-'Z' 10-35, 'a' to '|'
// 36-63, anything else 63.
int32_t BossTitleGlyph(char c);

// x < 0 centres the title; its first letter shows delay + 1 passes later.
Task* CreateBossTitle(const char* name, int32_t x, int32_t y, int32_t delay);
void BossTitleExec(Task* task);
// The title's record, hung in its small work.
BossTitleWork* BossTitleWorkOf(Task* task);
