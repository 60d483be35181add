/*
 * Shows the picture that names a stage before play. ShowStageTitleCard prepares the drawing state,
 * picks a picture name from the level, the character and the text language, and loads it into a
 * texture list with a single entry. DrawStageTitleCard is then called once per frame and returns 1
 * when the card's time is over and its texture released. The two share TitleCard and
 * TitleCardTexlist, so the draw calls belong after a successful show.
 */
#include "frontend/screens/title_card.h"

#include "core/draw/drawing.h"
#include "core/draw/sprites.h"
#include "core/draw/stage_fog.h"
#include "core/flow/game_state.h"
#include "core/ids.h"
#include "core/load/texture_packs.h"
#include "core/flow/main_loop.h"
#include "core/message/fonts.h"
#include "core/flow/save/save_file.h"
#include "platform/kv/texture_manager.h"
#include "platform/sound/music.h"

TitleCardState TitleCard;
uint32_t TitleCardDoneWord = 0;

namespace {

// Used when the caller passes 0 as the time.
constexpr uint16_t kDefaultCardTime = 180;
constexpr uint32_t kCentred = 4u << kTex2DAnchorShift;

// The single entry behind TitleCardTexlist. Each show overwrites it with the new picture's name,
// so only one card can be loaded at a time.
TexListEntry TitleCardEntry = {nullptr, 0, nullptr};

// Language 0, then the "_e" pictures of every other language.
constexpr TitleCardPicture kZibexCards[2][11] = {
    {{1, "z_stage01"}, {2, "z_stage02"}, {9, "z_stage03"}, {8, "z_stage04"}, {3, "z_stage05"}, {4, "z_stage06"},
     {5, "z_stage07"}, {6, "z_stage08"}, {7, "z_stage09"}, {10, "z_stage10"}, {0, nullptr}},
    {{1, "z_stage01_e"}, {2, "z_stage02_e"}, {9, "z_stage03_e"}, {8, "z_stage04_e"}, {3, "z_stage05_e"},
     {4, "z_stage06_e"}, {5, "z_stage07_e"}, {6, "z_stage08_e"}, {7, "z_stage09_e"}, {10, "z_stage10_e"}, {0, nullptr}},
};
constexpr TitleCardPicture kTorvyCards[2][6] = {
    {{2, "f_stage01"}, {9, "f_stage02"}, {8, "f_stage03"}, {6, "f_stage04"}, {4, "f_stage05"}, {0, nullptr}},
    {{2, "f_stage01_e"}, {9, "f_stage02_e"}, {8, "f_stage03_e"}, {6, "f_stage04_e"}, {4, "f_stage05_e"}, {0, nullptr}},
};
constexpr TitleCardPicture kBrakklodCards[2][6] = {
    {{4, "d_stage01"}, {9, "d_stage02"}, {5, "d_stage03"}, {7, "d_stage04"}, {6, "d_stage05"}, {0, nullptr}},
    {{4, "d_stage01_e"}, {9, "d_stage02_e"}, {5, "d_stage03_e"}, {7, "d_stage04_e"}, {6, "d_stage05_e"}, {0, nullptr}},
};
constexpr TitleCardPicture kRynCards[2][4] = {
    {{3, "r_stage01"}, {12, "r_stage02"}, {10, "r_stage03"}, {0, nullptr}},
    {{3, "r_stage01_e"}, {12, "r_stage02_e"}, {10, "r_stage03_e"}, {0, nullptr}},
};
constexpr TitleCardPicture kGubCards[2][5] = {
    {{3, "g_stage01"}, {8, "g_stage02"}, {1, "g_stage03"}, {12, "g_stage04"}, {0, nullptr}},
    {{3, "g_stage01_e"}, {8, "g_stage02_e"}, {1, "g_stage03_e"}, {12, "g_stage04_e"}, {0, nullptr}},
};
constexpr TitleCardPicture kQ702Cards[2][6] = {
    {{10, "q_stage01"}, {1, "q_stage02"}, {2, "q_stage03"}, {5, "q_stage04"}, {12, "q_stage05"}, {0, nullptr}},
    {{10, "q_stage01_e"}, {1, "q_stage02_e"}, {2, "q_stage03_e"}, {5, "q_stage04_e"}, {12, "q_stage05_e"}, {0, nullptr}},
};
constexpr TitleCardPicture kFieldCards[2][10] = {
    {{26, "t_vellgrove"}, {27, "t_vellgrove"}, {28, "t_vellgrove"}, {29, "t_skarnhold"}, {30, "t_skarnhold"},
     {31, "t_skarnhold"}, {32, "t_skarnhold"}, {33, "t_orlumbra"}, {34, "t_orlumbra"}, {0, nullptr}},
    {{26, "t_vellgrove_e"}, {27, "t_vellgrove_e"}, {28, "t_vellgrove_e"}, {29, "t_skarnhold_e"}, {30, "t_skarnhold_e"},
     {31, "t_skarnhold_e"}, {32, "t_skarnhold_e"}, {33, "t_orlumbra_e"}, {34, "t_orlumbra_e"}, {0, nullptr}},
};
// Level 0 is a real row here, which is why the lists end at a null picture and not at a level
// number.
constexpr TitleCardPicture kMiniGameCards[2][6] = {
    {{35, "st_stage03"}, {36, "st_stage01"}, {37, "st_stage02"}, {38, "st_stage04"}, {0, "st_stage05"}, {0, nullptr}},
    {{35, "st_stage03_e"}, {36, "st_stage01_e"}, {37, "st_stage02_e"}, {38, "st_stage04_e"}, {0, "st_stage05_e"},
     {0, nullptr}},
};

// The same level has a different card in each story: level 9 is z_stage03 for Zibex but f_stage02
// for Torvy. Characters without a list give null, which FindTitleCardPicture accepts as no card.
const TitleCardPicture* CharacterCards(uint32_t character, int set) {
    switch (character) {
    case Character::Zibex: return kZibexCards[set];
    case Character::Torvy: return kTorvyCards[set];
    case Character::Brakklod: return kBrakklodCards[set];
    case Character::Ryn: return kRynCards[set];
    case Character::Gub: return kGubCards[set];
    case Character::Q702: return kQ702Cards[set];
    default: return nullptr;
    }
}

// Besides returning the name, this sets the layout that DrawStageTitleCard later uses to place the
// picture. A level outside the three groups returns null and leaves the layout as it was.
const char* ChooseCard(int32_t level, int set) {
    if (level == Level::HammerGame || (level >= Level::Lumitrack && level <= Level::Dunmarro)) {
        TitleCard.layout = TitleCardLayout::MiniGame;
        return FindTitleCardPicture(static_cast<uint8_t>(level), kMiniGameCards[set]);
    }
    if (level >= Level::Tidemarl && level <= Level::Steamvault) {
        TitleCard.layout = TitleCardLayout::Stage;
        return FindTitleCardPicture(static_cast<uint8_t>(level), CharacterCards(CurrentCharacter, set));
    }
    if (level >= Level::VellgroveFirst && level <= Level::Past) {
        TitleCard.layout = TitleCardLayout::Field;
        return FindTitleCardPicture(static_cast<uint8_t>(level), kFieldCards[set]);
    }
    return nullptr;
}

} // namespace

TexList TitleCardTexlist = {&TitleCardEntry, 1};

// Returns the first row that matches, or null when the level isn't listed or there is no list.
const char* FindTitleCardPicture(uint8_t level, const TitleCardPicture* list) {
    if (!list) return nullptr;
    for (; list->picture; ++list)
        if (list->level == level) return list->picture;
    return nullptr;
}

// Returns 0 when the card is loaded and -1 when the level has no picture or loading failed.
int32_t ShowStageTitleCard(int32_t time) {
    DestroyMusicTask();
    TitleCardDoneWord = 0;
    ResetDrawColor();
    SetFrameSkipMode(1, 1);
    SetBlendMode(BlendSlot::Source, BlendFactor::SrcAlpha);
    SetBlendMode(BlendSlot::Destination, BlendFactor::InvSrcAlpha);
    FogOff();
    SetClearColor(0, 0, 0);
    FogEmulationRangeB[0] = -1.0f;
    FogEmulationRangeB[1] = -3000.0f;
    // A starting value, so that the layout is defined even when ChooseCard finds no group for the
    // level.
    TitleCard.layout = TitleCardLayout::MiniGame;
    TitleCard.counter = 0;
    TitleCard.level = static_cast<uint8_t>(CurrentLevel);
    TitleCard.time = time != 0 ? static_cast<uint16_t>(time) : kDefaultCardTime;
    // Only two picture sets exist: language 0 uses the first and every other language shares the
    // second.
    const char* picture = ChooseCard(CurrentLevel, TextLanguage == 0 ? 0 : 1);
    if (!picture) return -1;
    // The texture pointer is cleared with the new name, so finding it set after the load shows
    // that this picture arrived and isn't left over from an earlier card.
    TitleCardEntry = {picture, 0, nullptr};
    // A picture missing from the data is a card that did not load.
    return LoadTexlist(&TitleCardTexlist) > 0 && TitleCardEntry.texture ? 0 : -1;
}

uint32_t DrawStageTitleCard() {
    const uint8_t before = TitleCard.counter++;
    // With a time of 180 the card is drawn for old counter values 0 to 180 and ends on the call
    // that sees 181. A pending save request keeps it on screen beyond that.
    if (before > TitleCard.time && SaveFiles.saveRequest == 0) {
        ReleaseTexlistSafe(&TitleCardTexlist);
        TitleCardDoneWord = 1;
        return 1;
    }
    SetTexlist(&TitleCardTexlist);
    // The middle of the 640 x 480 layout in real screen pixels. The offsets added below for two of
    // the layouts are not scaled.
    const float cx = 320.0f * ScreenScaleX, cy = 240.0f * ScreenScaleY;
    switch (TitleCard.layout) {
    case TitleCardLayout::Stage: DrawTexture2D(kCentred, cx + 32.0f, cy, 1.0f); break;
    case TitleCardLayout::Field: DrawTexture2D(kCentred, cx, cy, 1.0f); break;
    case TitleCardLayout::MiniGame: DrawTexture2D(kCentred, cx + 8.0f, cy, 1000.0f); break;
    }
    return 0;
}
