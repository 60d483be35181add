/*
 * Places, animates and draws the rectangles and triangles that the screens are built from. A
 * constructor converts a 640 x 480 layout to screen coordinates, Exec advances the pop animation
 * and recomputes the centre, and Draw builds its vertices from that centre and the current scale.
 * A change to position or offset therefore shows only after the next Exec. The file also supplies
 * two colour pulses driven by a frame counter and a builder for framed panels.
 */
#include "emulator/screens/widgets.h"

#include <cmath>

#include "core/draw/drawing.h"
#include "platform/kv/math.h"
#include "platform/kv/primitives.h"
#include "platform/kv/texture_manager.h"

namespace {

constexpr uint32_t kShapeAttributes = 0x60;

float SinDegrees(float degrees) { return kvSin(static_cast<Angle>(degrees * 65536.0f / 360.0f)); }

// Sine of twice the frame counter in degrees, through the 16-bit angle.
float PulseSine(uint32_t frameCounter) {
    // Frame 45 gives 90 degrees, or 16384, so a full wave takes 180 frames. The 64-bit step is
    // needed because a large counter gives a product beyond 32 bits.
    return kvSin(static_cast<Angle>(static_cast<int64_t>(2.0 * frameCounter * 65536.0 / 360.0)));
}

} // namespace

// Moves the layout but keeps its size. With a horizontal scale of 2, x 216 becomes 216 - 320 + 640
// = 536. The centre is set here too, so a Draw before the first Exec is already in place.
TAdvertiseBase::TAdvertiseBase(TObject* parentIn, const HxLayout& layout) : TObject(parentIn) {
    name = "TAdvertiseBase";
    Copy(layout);
    x = ToScreenX(x);
    y = ToScreenY(y);
    centreX = x + width / 2;
    centreY = y + height / 2;
}

// Position and size both grow: with a scale of 2, x 100 and width 50 become 200 and 100.
TAdvertiseBase::TAdvertiseBase(TObject* parentIn, const HxLayout& layout, Scaled) : TObject(parentIn) {
    name = "TAdvertiseBase";
    Copy(layout);
    x *= ScreenScaleX;
    width *= ScreenScaleX;
    y *= ScreenScaleY;
    height *= ScreenScaleY;
    centreX = x + width / 2;
    centreY = y + height / 2;
}

void TAdvertiseBase::Copy(const HxLayout& l) {
    texlist = l.texlist;
    texture = l.texture;
    x = l.x;
    y = l.y;
    width = l.width;
    height = l.height;
    depth = l.depth;
    colour = l.colour;
    leftU = l.leftU;
    topV = l.topV;
    rightU = l.rightU;
    bottomV = l.bottomV;
}

float TAdvertiseBase::ToScreenX(float v) { return v - 320.0f + 320.0f * ScreenScaleX; }
float TAdvertiseBase::ToScreenY(float v) { return v - 240.0f + 240.0f * ScreenScaleY; }

void TAdvertiseBase::Exec() {
    Animate();
    ++frameCounter;
    // The offsets are added to a freshly computed centre, so they don't build up from frame to
    // frame and x and y stay unchanged.
    centreX = x + width / 2 + offsetX;
    centreY = y + height / 2 + offsetY;
}

void TAdvertiseBase::Disp() { Draw(); }

void TAdvertiseBase::Draw() {
    // The triangle flag wins over a texture list, so such a widget is drawn in plain colour.
    if (triangle) {
        DrawShape(3);
    } else if (texlist == nullptr) {
        DrawShape(4);
    } else {
        DrawQuad();
    }
}

void TAdvertiseBase::StartPop() {
    popAngle = 0;
    // At 25 degrees per Animate call the angle reaches 180 on the eighth call. The widget swells
    // to about 1.5 times its width and 1.2 times its height near the middle, then returns to
    // normal size.
    popSpeed = 25;
}

void TAdvertiseBase::DrawStrip(const ScreenVertexTex* vertices, int32_t count, int32_t textureHandle,
                               uint32_t blendOn) {
    kvDrawTexturedStrip2D(vertices, count, textureHandle, blendOn);
}

void TAdvertiseBase::BindTexlist() { kvSetTexlist(texlist); }

void TAdvertiseBase::Animate() {
    popAngle += popSpeed;
    // Holding the angle at 180, where the sine is zero, ends the pop at normal scale although
    // popSpeed stays set.
    if (popAngle > 180.0f) popAngle = 180.0f;
    const float s = SinDegrees(popAngle);
    scaleX = 1.0f + 0.5f * s;
    scaleY = 1.0f + 0.2f * s;
}

void TAdvertiseBase::DrawQuad() {
    BindTexlist();
    const ManagedTexture* t = nullptr;
    // An index outside the list, including -1, leaves t null; the quad is then drawn with handle
    // -1 and blending on.
    if (texlist != nullptr && texture >= 0 && static_cast<uint32_t>(texture) < texlist->count && texlist->entries)
        t = texlist->entries[texture].texture;
    const int32_t handle = t ? t->globalIndex : -1;
    const uint32_t cls = t ? (t->pixelClass & 0x18000000) : 0;
    // Classes 0 and 0x10000000 blend by themselves; the other two values of these bits blend only
    // when the widget asks for it.
    const uint32_t blendOn = (cls == 0 || cls == 0x10000000 || blend) ? 1 : 0;
    const float hw = scaleX * width / 2;
    const float hh = scaleY * height / 2;
    // Strip order: top left, bottom left, top right, bottom right. Going round the rectangle
    // instead would make the two triangles overlap.
    const ScreenVertexTex v[4] = {
        {centreX - hw, centreY - hh, depth, leftU, topV, colour},
        {centreX - hw, centreY + hh, depth, leftU, bottomV, colour},
        {centreX + hw, centreY - hh, depth, rightU, topV, colour},
        {centreX + hw, centreY + hh, depth, rightU, bottomV, colour},
    };
    DrawStrip(v, 4, handle, blendOn);
}

void TAdvertiseBase::DrawShape(int corners) {
    const float hw = scaleX * width / 2;
    const float hh = scaleY * height / 2;
    const float cx = centreX;
    const float cy = centreY;
    float points[8];
    if (corners == 3) {
        const float up[6] = {cx, cy - hh, cx - hw, cy + hh, cx + hw, cy + hh};
        const float down[6] = {cx - hw, cy - hh, cx, cy + hh, cx + hw, cy - hh};
        for (int i = 0; i < 6; ++i) points[i] = triangleUp ? up[i] : down[i];
    } else {
        // Around the rectangle, so the fan covers it.
        const float quad[8] = {cx - hw, cy - hh, cx - hw, cy + hh, cx + hw, cy + hh, cx + hw, cy - hh};
        for (int i = 0; i < 8; ++i) points[i] = quad[i];
    }
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const PolygonRecord record{points, colours, nullptr, corners};
    // A depth of 0.8 is passed as -1.25; zero is replaced by -1 to avoid the division.
    kvDrawFan2D(&record, corners, depth != 0 ? -1.0f / depth : -1.0f, kShapeAttributes);
}

uint32_t FramePulseColour(uint32_t frameCounter) {
    const auto x = static_cast<int32_t>(255.0f * PulseSine(frameCounter));
    uint32_t red, blue;
    // The colour swings between blue at 0 and red at either peak: x 255 gives red 255 and blue 0,
    // x -255 gives red 254 and blue 1. Both x 0 and x -1 give pure blue, so the sign change causes
    // no jump.
    if (x >= 0) {
        red = static_cast<uint32_t>(x);
        blue = static_cast<uint32_t>(255 - x);
    } else {
        red = static_cast<uint32_t>(-x - 1);
        blue = static_cast<uint32_t>(256 + x);
    }
    return 0xFF000000u | (red << 16) | blue;
}

uint32_t AlphaPulseColour(uint32_t frameCounter) {
    // The absolute value turns both halves of the wave into a pulse, so white fades in and out
    // once every 90 frames.
    const auto a = static_cast<uint32_t>(std::fabs(255.0f * PulseSine(frameCounter)));
    return (a << 24) | 0x00FFFFFFu;
}

void CreatePanel(TObject* parent, const HxPanel& p, TAdvertiseBase** pieces) {
    const float cornerX[4] = {p.x0, p.x1, p.x0, p.x1};
    const float cornerY[4] = {p.y0, p.y0, p.y1, p.y1};
    // Swapping left and right U, or top and bottom V, mirrors the one corner texture for the other
    // three corners.
    const float uv[4][4] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}};
    int k = 0;
    for (int i = 0; i < 4; ++i) {
        const HxLayout l{p.texlist, p.cornerTexture, cornerX[i], cornerY[i], 8, 8, p.depth, p.colour,
                         uv[i][0], uv[i][1], uv[i][2], uv[i][3]};
        auto* w = new TAdvertiseBase(parent, l);
        w->blend = 1;
        if (pieces) pieces[k] = w;
        ++k;
    }
    // A bar above, the body, a bar below.
    const float bodyTop = p.y0 + 8;
    // The bars meet the corners without overlapping, so a translucent colour is not blended twice.
    // For corners at x 191 and 419 and y 132 and 307, the top bar covers x 199 to 419 and the body
    // covers x 191 to 427, y 140 to 307.
    const HxLayout bars[3] = {
        {nullptr, -1, p.x0 + 8, p.y0, p.x1 - p.x0 - 8, 8, p.depth, p.colour, 0, 0, 0, 0},
        {nullptr, -1, p.x0, bodyTop, p.x1 - p.x0 + 8, p.y1 - bodyTop, p.depth, p.colour, 0, 0, 0, 0},
        {nullptr, -1, p.x0 + 8, p.y1, p.x1 - p.x0 - 8, 8, p.depth, p.colour, 0, 0, 0, 0},
    };
    for (const HxLayout& l : bars) {
        auto* w = new TAdvertiseBase(parent, l);
        w->blend = 1;
        if (pieces) pieces[k] = w;
        ++k;
    }
}
