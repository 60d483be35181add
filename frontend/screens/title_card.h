#pragma once
// The title card: the still picture with the stage's name shown on black
// before a stage, hub field or mini-game starts.
#include <cstdint>

struct TexList;

struct TitleCardPicture {
    uint8_t level;
    const char* picture; // null ends a list
};

// Layouts: an action stage, a hub field, a mini-game.
enum class TitleCardLayout : uint8_t { Stage = 0, Field = 1, MiniGame = 2 };

struct TitleCardState {
    TitleCardLayout layout;
    uint8_t counter;
    uint8_t level;
    uint16_t time; // frames; must stay below 255
};
extern TitleCardState TitleCard;

// Exported for tests.
extern uint32_t TitleCardDoneWord; // 1 once the card has ended
extern TexList TitleCardTexlist;

const char* FindTitleCardPicture(uint8_t level, const TitleCardPicture* list);
// 0 when a card was loaded, -1 when the level has none.
int32_t ShowStageTitleCard(int32_t time);
// 1 once the card has ended (its picture released), else 0 after drawing it.
uint32_t DrawStageTitleCard();
