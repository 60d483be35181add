/*
 * Builds a cartridge selection menu and a companion controls screen from textured quads that share
 * one texture list. The TAdvertiseCtrl constructor derives the number of offered cartridges from
 * the save data, then creates the background, footer, header, button rows and cursor. The cursor's
 * Exec reads the buttons, clamps HxSelectedCartridge and passes the result on through HxCursorRow
 * and the explanation list. The five rows scroll over twelve cartridges by working out their first
 * entry from the same selection. The controls screen reads that selection once, when it is
 * constructed.
 */
#include "emulator/screens/cartridge_menu.h"

#include <algorithm>

#include "core/load/texture_packs.h"
#include "core/flow/save/save_file.h"
#include "emulator/shell/mode_ctrl.h"
#include "frontend/progress/emblems.h"
#include "platform/kv/device.h"

static TexList MenuTexlist;
// Written when TAdvertiseCtrl is constructed, so emblems or missions gained later count only once
// the menu is built again.
int32_t HxOfferedCount;

namespace {

TexListEntry menuEntries[kMenuTexCount];

constexpr const char* kMenuPacks[5] = {"hx_texlist.pvm", "hx_texlist_us.pvm", "hx_texlist_fr.pvm",
                                       "hx_texlist_sp.pvm", "hx_texlist_ge.pvm"};

// Values are indices into MenuTexlist. A title texture stacks four titles, and quarter picks the
// strip: cartridge 6 uses texture 13, quarter 2, so V runs from 0.5 to 0.75.
struct CartridgeTextures {
    int32_t title, quarter;
    int32_t explain[2];
    int32_t controls[2];
};
constexpr CartridgeTextures kCartridgeTextures[12] = {
    {12, 0, {39, 40}, {17, 18}}, {12, 1, {45, 46}, {23, 24}}, {12, 2, {54, 55}, {31, 32}},
    {12, 3, {52, 53}, {29, 30}}, {13, 0, {50, 51}, {27, 28}}, {13, 1, {41, 42}, {19, 20}},
    {13, 2, {5, 6}, {15, 16}},   {13, 3, {56, 57}, {33, 34}}, {64, 0, {47, 48}, {25, 26}},
    {64, 1, {61, 62}, {37, 38}}, {64, 2, {43, 44}, {21, 22}}, {64, 3, {58, 59}, {35, 36}},
};

// Shared by buttons, titles and cursor, which must move together; it also equals the cursor quad's
// height.
constexpr float kRowStep = 47.0f;

HxLayout Textured(int32_t texture, float x, float y, float w, float h, float depth, float u0 = 0, float v0 = 0,
                  float u1 = 1, float v1 = 1) {
    return {&MenuTexlist, texture, x, y, w, h, depth, 0xFFFFFFFF, u0, v0, u1, v1};
}

// The eight full-screen background tiles and column pieces.
void CreateBackground(TObject* parent) {
    // Tiles are 256 wide but placed 255 apart, so neighbours overlap by one unit and leave no
    // seam.
    const float tiles[4][2] = {{0, 0}, {0, 255}, {255, 0}, {255, 255}};
    for (int i = 0; i < 4; ++i) {
        new TAdvertiseBase(parent, Textured(7 + i, tiles[i][0], tiles[i][1], 256, 256, 0.3f),
                           TAdvertiseBase::Scaled{});
    }
    const float column[4] = {0, 127, 255, 383};
    for (int i = 0; i < 4; ++i) {
        new TAdvertiseBase(parent, Textured(1 + i, 511, column[i], 128, 128, 0.3f), TAdvertiseBase::Scaled{});
    }
}

// Lays one texture out as a wide strip: its top half goes at x0 and its bottom half at x1.
void CreatePair(TObject* parent, int32_t texture, float x0, float x1, float y, float w, float h, float depth,
                TAdvertiseBase** out = nullptr) {
    auto* a = new TAdvertiseBase(parent, Textured(texture, x0, y, w, h, depth, 0, 0, 1, 0.5f));
    auto* b = new TAdvertiseBase(parent, Textured(texture, x1, y, w, h, depth, 0, 0.5f, 1, 1));
    if (out) {
        out[0] = a;
        out[1] = b;
    }
}

void CreatePictures(TObject* parent, const int32_t (&textures)[2], float x0, float x1, float y,
                    TAdvertiseBase** out) {
    const float xs[2] = {x0, x1};
    for (int i = 0; i < 2; ++i) {
        auto* w = new TAdvertiseBase(parent, Textured(textures[i], xs[i], y, 256, 256, 0.85f));
        w->blend = 1;
        if (out) out[i] = w;
    }
}

int32_t CountSaveEmblems() { return static_cast<int32_t>(CountEmblems(&SaveBuffer)); }

bool Offered(int32_t cartridge) { return cartridge >= 0 && cartridge < HxOfferedCount; }

} // namespace

void LoadMenuTexlist() {
    // The list must point at its entry storage before LoadPvm receives it.
    MenuTexlist = {menuEntries, kMenuTexCount};
    // A language index of 5 or more falls back to pack 1 instead of reading past the table.
    LoadPvm(kMenuPacks[HxLanguage < 5 ? HxLanguage : 1], &MenuTexlist);
}

void ReleaseMenuTexlist() {
    if (MenuTexlist.entries) ReleaseTexlistSafe(&MenuTexlist);
}

// Up to 100 emblems, every 20 give a cartridge; beyond that, every 10 do. Every 20 missions add
// another. With e = 130 and m = 60 this is 8 + 3 = 11, and the bonus for that exact pair makes 12.
int32_t CountOfferedCartridges(int32_t e, int32_t m) {
    int32_t n = e <= 100 ? e / 20 : (e - 100) / 10 + 5;
    n += m / 20;
    if (e == 130 && m == 60) n += 1;
    return std::min(n, 12);
}

int32_t HxCountClearedMissions() {
    int32_t n = 0;
    for (uint32_t i = 0; i < 60; ++i) {
        if (SaveBuffer.bytes[SaveOffset::MissionBytes + i] & 0x80) ++n;
    }
    return n;
}

// Keeps the selection on the middle of five rows except near the ends, where the window stops at 0
// or 7. For s from 0 to 11, this result plus CursorRowFor(s) equals s, so change both together: s
// = 10 gives 7 + 3.
int32_t FirstVisibleCartridge(int32_t s) {
    if (s <= 1) return 0;
    if (s >= 10) return 7;
    return s - 2;
}

int32_t CursorRowFor(int32_t s) {
    if (s >= 0 && s <= 2) return s;
    if (s >= 9 && s <= 11) return s - 7;
    return 2;
}

// ---- menu ----

TAdvertiseCtrl::TAdvertiseCtrl(TObject* parentIn) : TObject(parentIn) {
    name = "TAdvertiseCtrl";
    // Must come before the children, because the cursor's constructor reads the count for its
    // markers and its first clamp.
    HxOfferedCount = CountOfferedCartridges(CountSaveEmblems(), HxCountClearedMissions());
    new TAdvertiseBG(this);
    new TAdvertiseFooter(this);
    new TAdvertiseHeader(this);
    new TAdvertiseSelectButtonParts(this);
    new TAdvertiseSelectCursor(this);
}

TAdvertiseBG::TAdvertiseBG(TObject* parentIn) : TObject(parentIn) {
    name = "TAdvertiseBG";
    CreateBackground(this);
    CreatePanel(this, {&MenuTexlist, 63, 30, 235, 127, 387, 0.81f, 0xB20050FF}, nullptr);
}

TAdvertiseHeader::TAdvertiseHeader(TObject* parentIn) : TObject(parentIn) {
    name = "TAdvertiseHeader";
    CreatePair(this, 60, 64, 320, 64, 256, 128, 0.4f);
}

TAdvertiseFooter::TAdvertiseFooter(TObject* parentIn) : TObject(parentIn) {
    name = "TAdvertiseFooter";
    CreatePair(this, 49, 64, 320, 400, 256, 128, 0.4f);
}

TAdvertiseSelectButton::TAdvertiseSelectButton(TObject* parentIn, int32_t row, int32_t cartridge)
    : TAdvertiseBase(parentIn, HxLayout{&MenuTexlist, 11, 34, 136 + kRowStep * static_cast<float>(row), 256, 64,
                                        0.79f, 0xFF0000FF, 0, 0, 1, 0.25f}) {
    name = "TAdvertiseSelectButton";
    title = new TAdvertiseBase(
        this, HxLayout{&MenuTexlist, 12, 34, 139 + kRowStep * static_cast<float>(row), 256, 64, 0.8f, 0xFFFFFFFF,
                       0, 0, 1, 0.25f});
    ShowCartridge(cartridge);
}

void TAdvertiseSelectButton::ShowCartridge(int32_t cartridge) {
    // Stored even when out of range, so that Exec can hide the title through Offered.
    cartridgeIndex = cartridge;
    if (cartridge < 0 || cartridge >= 12) return;
    const CartridgeTextures& t = kCartridgeTextures[cartridge];
    title->texture = t.title;
    title->topV = 0.25f * static_cast<float>(t.quarter);
    title->bottomV = title->topV + 0.25f;
}

void TAdvertiseSelectButton::Exec() {
    TAdvertiseBase::Exec();
    if (Offered(cartridgeIndex)) {
        title->Show();
    } else {
        title->Hide();
    }
}

void TAdvertiseSelectButton::Disp() {
    // Mode 7 is set just for this draw; mode 1 is put back afterwards so it does not carry over to
    // later ones.
    kvSetZCompare(7);
    TAdvertiseBase::Disp();
    kvSetZCompare(1);
}

TAdvertiseSelectButtonParts::TAdvertiseSelectButtonParts(TObject* parentIn) : TObject(parentIn) {
    name = "TAdvertiseSelectButtonParts";
    for (int k = 0; k < 5; ++k) rows[k] = new TAdvertiseSelectButton(this, k, k);
}

void TAdvertiseSelectButtonParts::Exec() {
    const int32_t first = FirstVisibleCartridge(HxSelectedCartridge);
    for (int k = 0; k < 5; ++k) {
        rows[k]->ShowCartridge(first + k);
        rows[k]->colour = k == HxCursorRow ? FramePulseColour(rows[k]->frameCounter) : 0xFF0000FF;
    }
}

TAdvertiseExplain::TAdvertiseExplain(TObject* parentIn, int32_t cartridge) : TObject(parentIn) {
    name = "TAdvertiseExplain";
    CreatePanel(this, {&MenuTexlist, 63, 254, 597, 127, 387, 0.81f, 0xFF001E96}, nullptr);
    CreatePictures(this, kCartridgeTextures[cartridge].explain, 257, 513, 134, pictures);
}

TAdvertiseExplainList::TAdvertiseExplainList(TObject* parentIn) : TObject(parentIn) {
    name = "TAdvertiseExplainList";
    for (int i = 0; i < 12; ++i) pages[i] = new TAdvertiseExplain(this, i);
}

void TAdvertiseExplainList::Exec() {
    // Hiding everything first leaves at most one page visible, and none when current is -1.
    for (TAdvertiseExplain* p : pages) p->flags |= kObjHidden;
    if (current >= 0 && current < 12) pages[current]->flags &= ~kObjHidden;
}

TAdvertiseSelectCursor::TAdvertiseSelectCursor(TObject* parentIn)
    : TAdvertiseBase(parentIn, HxLayout{&MenuTexlist, 0, 34, 136, 206, 47, 0.85f, 0xFFFFFFFF, 0, 0, 0.804688f,
                                        0.183594f}) {
    name = "TAdvertiseSelectCursor";
    // Five or fewer cartridges fit the rows without scrolling, so the markers stay null and Exec
    // has to test them.
    if (HxOfferedCount > 5) {
        upMarker = new TAdvertiseBase(this, HxLayout{nullptr, -1, 131, 129, 10, 8, 0.85f, 0xFFFF0000, 0, 0, 0, 0});
        upMarker->triangle = 1;
        upMarker->triangleUp = 1;
        downMarker =
            new TAdvertiseBase(this, HxLayout{nullptr, -1, 131, 385, 10, 8, 0.85f, 0xFFFF0000, 0, 0, 0, 0});
        downMarker->triangle = 1;
        downMarker->triangleUp = 0;
    }
    explanations = new TAdvertiseExplainList(this);
    // Clamps a selection left from earlier and places the cursor at once. The explanation list
    // must already exist, since Exec writes to it.
    Exec();
}

void TAdvertiseSelectCursor::Exec() {
    if (upMarker) upMarker->Show();
    if (downMarker) downMarker->Show();
    int32_t s = HxSelectedCartridge;
    bool moved = false;
    // Input is ignored while a fade callback is set, but the clamping below still runs.
    if (FadeCallback == nullptr) {
        if (ShellButtonPressed(0, 16)) {
            ++s;
            moved = true;
        }
        if (ShellButtonPressed(0, 14)) {
            --s;
            moved = true;
        }
    }
    // Both clamps apply in turn, so that with nothing offered the selection
    // stays at -1 (no cursor, confirm refused) instead of alternating.
    bool clamped = false;
    if (s < 0) {
        s = 0;
        clamped = true;
    }
    if (s >= HxOfferedCount) {
        s = HxOfferedCount - 1;
        clamped = true;
    }
    // A press past either end is clamped and stays silent: with 6 offered, stepping from 5 gives
    // 6, which returns to 5 without sound or pop.
    if (!clamped && moved) {
        HxPlaySound(1);
        StartPop();
        if (upMarker) upMarker->StartPop();
        if (downMarker) downMarker->StartPop();
    }
    HxSelectedCartridge = s;
    explanations->current = s;
    TAdvertiseBase::Exec();
    const int32_t row = CursorRowFor(s);
    // Undoes the Show above where the window has reached its end: first entry 0 for s up to 2, 7
    // from s = 9.
    if (s >= 0 && s <= 2 && upMarker) upMarker->Hide();
    if (s >= 9 && s <= 11 && downMarker) downMarker->Hide();
    HxCursorRow = row;
    centreY = ToScreenY(136 + kRowStep * static_cast<float>(row)) + height / 2;
}

void TAdvertiseSelectCursor::Disp() {
    if (HxSelectedCartridge >= 0) TAdvertiseBase::Disp();
}

// ---- controls screen ----

TAdvertisePadMenuCtrl::TAdvertisePadMenuCtrl(TObject* parentIn) : TObject(parentIn) {
    name = "TAdvertisePadMenuCtrl";
    CreateBackground(this);
    new TAdvertiseHeader(this);
    CreatePair(this, 14, 200, 328, 412, 128, 64, 0.85f);
    CreatePanel(this, {&MenuTexlist, 63, 34, 600, 127, 387, 0.81f, 0xFFFFF8DE}, nullptr);
    // The selection can be -1 when nothing is offered, so entry 0 stands in to keep the table
    // index valid.
    const int32_t s = HxSelectedCartridge >= 0 && HxSelectedCartridge < 12 ? HxSelectedCartridge : 0;
    CreatePictures(this, kCartridgeTextures[s].controls, 76, 332, 136, nullptr);
}
