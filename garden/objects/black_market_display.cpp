// What the shop draws while it is open: its frames, the window it talks
// in, the menu, the stock list with its icons, the yes/no panels and the
// turning view of the item under the cursor or in hand.
#include <algorithm>
#include <cstring>

#include "core/draw/drawing.h"
#include "core/frame.h"
#include "core/message/fonts.h"
#include "core/task.h"
#include "core/task_display.h"
#include "garden/core/save_file.h"
#include "garden/creature/stand_ins.h"
#include "garden/objects/black_market.h"
#include "garden/objects/entrance.h"
#include "garden/ui/draw_2d.h"
#include "garden/ui/panels.h"
#include "garden/ui/ring_counter.h"
#include "garden/ui/text.h"
#include "platform/kv/device.h"
#include "platform/kv/math.h"
#include "platform/kv/matrix_stack.h"

namespace {

constexpr int8_t kEggCategory = 1, kOldEggCategory = 0, kAnimalCategory = 2, kFruitCategory = 3, kHatCategory = 9;
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kFrameColour = 0xFF99282F;
constexpr uint32_t kCursorRowRgba = 0xFF6AFFFF, kRowRgba = 0xCECECEFF;
constexpr float kDepth = -1.0f;
// The list: four rows 46 apart, names no wider than 208; it slides in
// from the left by the shop's slide value.
constexpr float kListX = 80.0f, kListY = 120.0f, kRowStep = 46.0f, kRowWidest = 208.0f;
constexpr float kIconX = 56.0f;
constexpr float kMenuLabelCentre = 504.0f, kMenuLabelWidest = 176.0f;
constexpr float kMenuItemY[3] = {128, 170, 212};
constexpr float kAnswerCentre = 525.0f, kAnswerY[2] = {371, 404};
constexpr int32_t kBuyLabels[2] = {11, 13}, kSellLabels[2] = {12, 13};
// The viewer: the name and the price text on the 640 x 480 layout, and
// the box the model turns in.
constexpr float kNameX = 336.0f, kNameY = 132.0f, kPriceRight = 580.0f, kPriceY = 198.0f;
constexpr float kViewX = 456.0f, kViewY = 300.0f, kViewDepth = -12.0f, kIconDepth = -30.0f;
constexpr float kZoomPerTrigger = 0.00013f;

// Drawing over everything (no depth test or write) or as the scene does.
void Overlay(bool on) {
    kvSetZCompare(on ? 7 : 1);
    kvSetZWrite(on ? 0 : 1);
}

float Sx(float x) { return x - 320.0f + 320.0f * ScreenScaleX; }
float Sy(float y) { return y - 240.0f + 240.0f * ScreenScaleY; }

// One line of text at (x, y), shrunk to `widest` when wider; centred on x
// when `centred`, right-aligned on it when `right`.
void DrawLine(const char* s, float x, float y, uint32_t argb, float widest, bool centred, bool right = false) {
    if (s == nullptr || s[0] == '\0') return;
    // A text takes its colour when it is laid out.
    AL_SetTextColor(0, argb);
    GardenText text{};
    const bool made = AL_MakeTextFromString(&text, s, static_cast<int32_t>(std::strlen(s)), 9999);
    AL_SetTextColor(0, kWhite);
    if (!made) return;
    const float width = static_cast<float>(text.width);
    const float scale = widest > 0.0f && width > widest ? widest / width : 1.0f;
    float left = Sx(x);
    if (centred) left -= width * scale / 2.0f;
    if (right) left -= width * scale;
    AL_DrawTextScaled(&text, left, Sy(y), kDepth, scale);
    AL_FreeText(&text);
}

// An item's model by its category, at the current matrix.
void DrawItemModel(ItemId id) {
    if (id.category == kEggCategory || id.category == kOldEggCategory) {
        AL_DrawEggSurface(AL_GetEggModel().whole, id.index);
    } else if (id.category == kFruitCategory) {
        if (Model* m = AL_GetFruitModel(id.index)) DrawModelDirect(m);
    } else if (id.category == kHatCategory) {
        if (id.index > kMopiFixedHats) AL_DrawEggSurface(AL_GetEggModel().whole, id.index - (kMopiFixedHats + 1));
        else if (Model* m = AL_GetMopiHatModel(id.index)) DrawModelDirect(m);
    }
    // A small animal in hand has no price: it is only named.
    (void)kAnimalCategory;
}

void DrawModelAt(ItemId id, float x, float y, float depth, int32_t turnX, int32_t turnY, float scale) {
    // The point of the scene seen there at this depth (no per-resolution nudge).
    const Vec3 at = AL_EntranceScreenToWorld(Sx(x), Sy(y), depth, -1);
    ResetMaterial();
    kvPushMatrixDup();
    kvTranslate(nullptr, at.x, at.y, at.z);
    kvRotateX(nullptr, turnX);
    kvRotateY(nullptr, turnY);
    kvScale(nullptr, scale, scale, scale);
    DrawItemModel(id);
    kvPopMatrix1();
}

void DrawPlates(const BlackMarketWork& m) {
    AL_SetMaterialARGB(kFrameColour);
    if (m.greetingPlate || m.secondPlate) {
        const GardenPanel frame{Sx(32), Sy(360), kDepth + 0.02f, kFrameColour, 398, 66, 0, 0, 0, 0, {}, {}, 0, nullptr};
        AL_DrawFrameBox(nullptr, &frame, 0.0f, frame.depth);
    }
    const GardenPanel title{Sx(40), Sy(40), kDepth + 0.02f, kFrameColour, 260, 28, 0, 0, 0, 0, {}, {}, 0, nullptr};
    AL_DrawFrameBox(nullptr, &title, 0.0f, title.depth);
}

void DrawMenu(const BlackMarketWork& m) {
    if (!m.menuShown) return;
    DisplayTask(m.menuBack);
    for (int32_t k = 0; k < 3; ++k) {
        DisplayTask(m.menuItems[k]);
        DrawLine(AL_GetMessage(m.messages, k), kMenuLabelCentre, kMenuItemY[k] + 4.0f,
                 m.selection == k ? kWhite : kBlack, kMenuLabelWidest, true);
    }
}

void DrawAnswers(const BlackMarketWork& m, Task* const (&answers)[2], uint8_t choice, const int32_t (&labels)[2]) {
    for (int32_t k = 0; k < 2; ++k) {
        if (answers[k] == nullptr) continue;
        DisplayTask(answers[k]);
        DrawLine(AL_GetMessage(m.messages, labels[k]), kAnswerCentre, kAnswerY[k] + 1.0f,
                 choice == k ? kWhite : kBlack, 0.0f, true);
    }
}

void DrawList(const BlackMarketWork& m) {
    const ShopStockList& l = m.list;
    if (!l.active) return;
    const float dx = static_cast<float>(m.slide - kShopSlideIn);
    for (int32_t row = 0; row < kShopListRows; ++row) {
        const int32_t i = l.top + row;
        if (i >= GardenShop.count) break;
        const ShopStockEntry& e = GardenShop.stock[i];
        const ItemInfo* info = AL_GetItemInfo({e.category, e.index});
        const uint32_t rgba = i == l.cursor ? kCursorRowRgba : kRowRgba;
        const float y = kListY + kRowStep * static_cast<float>(row);
        DrawLine(info != nullptr ? AL_GetMessage(m.items, info->nameMessage) : nullptr, kListX + dx, y,
                 AL_RgbaToArgb(rgba), kRowWidest, false);
        const int32_t bob = i == l.cursor ? l.bob : 0;
        DrawModelAt({e.category, e.index}, kIconX + dx, y + 12.0f, kIconDepth, 0, bob, 1.0f);
    }
    const float arrowX = Sx(kListX + 100.0f + dx);
    if (l.top > 0) AL_DrawFlatTriangle(arrowX - 8, Sy(kListY - 10), arrowX + 8, Sy(kListY - 10), arrowX,
                                       Sy(kListY - 20), kDepth, kRowRgba);
    if (l.top + kShopListRows < GardenShop.count) {
        const float y = kListY + kRowStep * kShopListRows;
        AL_DrawFlatTriangle(arrowX - 8, Sy(y - 12), arrowX + 8, Sy(y - 12), arrowX, Sy(y - 2), kDepth, kRowRgba);
    }
}

void DrawViewer(const BlackMarketWork& m) {
    const ShopItemViewer& v = m.viewer;
    if (!v.shown) return;
    DrawModelAt(v.id, kViewX, kViewY, kViewDepth, v.turnX, v.turnY, v.zoom);
    if (v.info == nullptr) return;
    DrawLine(AL_GetMessage(m.items, v.info->nameMessage), kNameX, kNameY, kWhite, 0.0f, false);
    DrawLine(m.priceText, kPriceRight, kPriceY, kWhite, 0.0f, false, true);
}

} // namespace

float AL_ShopCounterX(int32_t slide) {
    const float s = ScreenScaleX * static_cast<float>(slide);
    return Sx(608.0f) + s * s / 4.0f;
}

void AL_StepShopViewer(ShopItemViewer& v, uint32_t held, int32_t stickX, int32_t stickY, int32_t triggers) {
    if (held & 0x200) {
        v.turnX += stickX;
        v.turnY += stickY;
        v.zoom = std::clamp(v.zoom + static_cast<float>(triggers) * kZoomPerTrigger, 1.0f, 3.0f);
    } else {
        v.turnX -= v.turnX / 8;
        if (v.turnX > -8 && v.turnX < 8) v.turnX = 0;
        v.turnY += 256;
        v.zoom = 1.0f;
    }
}

void AL_BlackMarketDisp(Task* shop) {
    const BlackMarketWork* m = AL_GetBlackMarketWork(shop);
    if (m == nullptr || !m->open || LogicPassesLeft != 0) return;
    // The frames and panels lie over the room whatever their depth, as the
    // texts do; the models of the list and the viewer keep the depth test.
    Overlay(true);
    DrawPlates(*m);
    Overlay(false);
    AL_MsgWinDisp(m->window);
    Overlay(true);
    DrawMenu(*m);
    Overlay(false);
    DrawList(*m);
    Overlay(true);
    if (m->list.active && m->list.subState == kListAsk) DrawAnswers(*m, m->list.answers, m->list.choice, kBuyLabels);
    if (m->sell.active) DrawAnswers(*m, m->sell.answers, m->sell.choice, kSellLabels);
    Overlay(false);
    DrawViewer(*m);
}
