#pragma once
// The video chip's line renderer: background tiles, sprites and the colour
// conversion into 16-bit rows.

#include <cstdint>

class HxRenderer {
public:
    virtual void RenderBackgroundLine(int n) = 0;
    virtual uint32_t RenderSpriteLine(int n) = 0;
    virtual void DrawTileSheet() = 0;
    virtual ~HxRenderer();
    virtual void Setup(uint32_t colourMode, uint32_t blendOn) = 0;
    virtual int SetPaletteBuffer(uint16_t* buffer, uint16_t** outEnd) = 0;
    virtual void FreePaletteBuffer() = 0;
    virtual void UpdatePalette(int n) = 0;
    virtual void ClearPalette() = 0;
    virtual void SetSurface(uint16_t* pixels, uint32_t pitchBytes) = 0;

    void SetSources(const uint8_t* vramIn, const uint8_t* cramIn, const uint8_t* regsIn);
    void SetBlend(uint32_t flags, uint8_t hold, uint8_t thresholdIn);
    // 0x1000 and above latches the vertical scroll, 0x500 and above the
    // horizontal scroll; 0..143 renders that visible line and returns its
    // flags (bit 0 sprite collision); a negative code draws the tile sheet.
    uint32_t RenderEvent(int code);
    virtual void EvaluateSprites(int n) = 0;

protected:
    const uint8_t* vram = nullptr;
    const uint8_t* cram = nullptr;
    const uint8_t* regs = nullptr;
    uint32_t hLatch = 0;
    uint32_t vLatch = 0;
    uint32_t blendFlags = 0;
    uint8_t holdFrames = 5;
    uint8_t threshold = 8;
    uint32_t spriteMask[32] = {};
};

class HxRenderer16 final : public HxRenderer {
public:
    HxRenderer16(uint32_t colourMode, uint32_t blendOn);
    ~HxRenderer16() override;

    void RenderBackgroundLine(int n) override;
    uint32_t RenderSpriteLine(int n) override;
    void DrawTileSheet() override;
    void Setup(uint32_t colourMode, uint32_t blendOn) override;
    int SetPaletteBuffer(uint16_t* buffer, uint16_t** outEnd) override;
    void FreePaletteBuffer() override;
    void UpdatePalette(int n) override;
    void ClearPalette() override;
    void SetSurface(uint16_t* pixels, uint32_t pitchBytesIn) override;
    void EvaluateSprites(int n) override;

    void BlendPalette();
    const uint16_t* Palette() const { return palette; }
    uint8_t SpriteCount() const { return spriteCount; }

    // The colour conversions: X1R5G5B5 (mode 0) and R5G6B5 (otherwise).
    static uint16_t Convert(uint32_t colourMode, uint8_t lo, uint8_t hi);

private:
    uint32_t ownsPalette = 0;
    uint32_t pitchBytes = 0;
    uint32_t bgPriority[32] = {};
    uint32_t pitchPixels = 0;
    uint8_t spriteCount = 0;
    int16_t spriteX[64] = {};
    int16_t spriteY[64] = {};
    int16_t spriteTile[64] = {};
    uint32_t colourMode = 1;
    uint32_t blendOn = 0;
    uint16_t* surface = nullptr;
    uint16_t* palette = nullptr;
    uint8_t holdCount[64] = {};
    uint8_t prevColour[64] = {};
    uint8_t shownColour[64] = {};

    uint16_t* Row(int n) const { return surface + static_cast<uint32_t>(n) * pitchPixels; }
};
