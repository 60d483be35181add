#pragma once
// The 2D widget every screen of the emulator is made of: a rectangle in the
// 640 x 480 layout space with a texture or a plain colour, a depth and a
// small pop animation.
#include <cstdint>

#include "emulator/shell/shell.h"

struct TexList;
struct ScreenVertexTex;

// One widget of a screen's layout table.
struct HxLayout {
    TexList* texlist;
    int32_t texture; // -1: untextured
    float x, y, width, height;
    float depth;
    uint32_t colour;
    float leftU, topV, rightU, bottomV;
};

class TAdvertiseBase : public TObject {
public:
    // Centres the layout on screens larger than 640 x 480.
    TAdvertiseBase(TObject* parent, const HxLayout& layout);
    // Scales the layout to the whole screen (full-screen backgrounds).
    struct Scaled {};
    TAdvertiseBase(TObject* parent, const HxLayout& layout, Scaled);
    ~TAdvertiseBase() override = default;

    void Exec() override;
    void Disp() override;
    virtual void Draw();
    virtual void StartPop();
    virtual void DrawStrip(const ScreenVertexTex* vertices, int32_t count, int32_t textureHandle, uint32_t blend);
    virtual void BindTexlist();
    virtual void Animate();

    void Show() { flags &= ~kObjHidden; }
    void Hide() { flags |= kObjHidden; }
    // The layout's y as the constructor converts it.
    static float ToScreenY(float y);
    static float ToScreenX(float x);

    TexList* texlist = nullptr;
    int32_t texture = -1;
    float x = 0, y = 0, width = 0, height = 0;
    float depth = 0;
    uint32_t colour = 0;
    float leftU = 0, topV = 0, rightU = 0, bottomV = 0;
    float centreX = 0, centreY = 0;
    float popSpeed = 0;
    float popAngle = 0;
    float scaleX = 1, scaleY = 1;
    uint16_t triangle = 0;
    uint16_t triangleUp = 0;
    uint32_t blend = 0;
    float offsetX = 0, offsetY = 0;
    uint32_t frameCounter = 0;

private:
    void Copy(const HxLayout& layout);
    void DrawQuad();
    void DrawShape(int corners);
};

// The pulses the screens colour widgets with, from a frame counter.
uint32_t FramePulseColour(uint32_t frameCounter);
uint32_t AlphaPulseColour(uint32_t frameCounter);

// A framed panel: four mirrored corners of one corner texture and three bars.
struct HxPanel {
    TexList* texlist;
    int32_t cornerTexture;
    float x0, x1, y0, y1; // corner positions: left, right, top, bottom
    float depth;
    uint32_t colour;
};
// Creates the seven pieces under parent (corners first, then the bars, each
// blending) and stores them in pieces when given.
void CreatePanel(TObject* parent, const HxPanel& panel, TAdvertiseBase** pieces);
