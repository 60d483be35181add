/*
 * Gives the tests a processor bus with no banking, packed streams to feed the decoder and loader,
 * and a check of the picture a test program draws. The bus and the encoder keep their state to
 * themselves, while CartridgeBufferScope sets the loader's global buffer pointer and must outlive
 * each use of a loaded image.
 */
#pragma once
// Shared helpers of the emulator tests: a flat 64 KB bus and a small PRS
// encoder (greedy, using all three command kinds).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "emulator/core/z80.h"
#include "emulator/shell/cartridge_image.h"

struct FlatBus : Z80Bus {
    uint8_t memory[0x10000] = {};
    uint8_t portValue[256] = {};
    std::vector<std::pair<uint8_t, uint8_t>> outs;

    FlatBus() {
        // Eight pages of 0x2000 bytes cover the 64 KB in order, the same for reads and writes, so
        // a program can write anywhere.
        for (int i = 0; i < 8; ++i) readPage[i] = writePage[i] = memory + i * 0x2000;
        portIn = [](Z80Bus* b, uint8_t port, int32_t) { return static_cast<FlatBus*>(b)->portValue[port]; };
        portOut = [](Z80Bus* b, uint8_t port, uint8_t v, uint32_t, int32_t) {
            static_cast<FlatBus*>(b)->outs.emplace_back(port, v);
        };
    }

    void Load(uint16_t at, std::initializer_list<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), memory + at);
    }
};

class PrsEncoder {
public:
    std::vector<uint8_t> Encode(const std::vector<uint8_t>& in) {
        out_.clear();
        bits_ = 8;
        size_t pos = 0;
        while (pos < in.size()) {
            size_t bestLen = 0;
            size_t bestOff = 0;
            // Offset 8192 is left out because it would make w 0 for lengths above 9, and that is
            // the end command.
            size_t window = std::min<size_t>(pos, 8191);
            // Near offsets come first and only a longer match replaces one, so ties keep the
            // offset that the one-byte form is likelier to reach.
            for (size_t off = 1; off <= window; ++off) {
                size_t len = 0;
                while (len < 256 && pos + len < in.size() && in[pos + len] == in[pos + len - off]) ++len;
                if (len > bestLen) {
                    bestLen = len;
                    bestOff = off;
                }
            }
            if (bestLen >= 2 && bestLen <= 5 && bestOff <= 256) {
                Bit(0);
                Bit(0);
                Bit(((bestLen - 2) >> 1) & 1);
                Bit((bestLen - 2) & 1);
                out_.push_back(static_cast<uint8_t>(256 - bestOff));
            } else if (bestLen >= 3) {
                Bit(0);
                Bit(1);
                // w holds 8192 - offset above three length bits: offset 1 with length 9 gives
                // 0xFFF8 | 7 = 0xFFFF. Above 9 those bits stay 0 and a byte with length - 1
                // follows.
                uint32_t w = static_cast<uint32_t>(8192 - bestOff) << 3;
                if (bestLen <= 9) w |= static_cast<uint32_t>(bestLen - 2);
                out_.push_back(static_cast<uint8_t>(w));
                out_.push_back(static_cast<uint8_t>(w >> 8));
                if (bestLen > 9) out_.push_back(static_cast<uint8_t>(bestLen - 1));
            } else {
                // Also taken for a two-byte match more than 256 back, which neither copy branch
                // accepts; bestLen becomes 1 so that pos moves by one.
                bestLen = 1;
                Bit(1);
                out_.push_back(in[pos]);
            }
            pos += bestLen;
        }
        Bit(0);
        Bit(1);
        out_.push_back(0);
        out_.push_back(0);
        return out_;
    }

private:
    void Bit(int b) {
        // A control byte is reserved only when a bit is needed, so the data of the command that
        // used the eighth bit comes before it. control_ is an index because out_ may reallocate.
        if (bits_ == 8) {
            control_ = out_.size();
            out_.push_back(0);
            bits_ = 0;
        }
        if (b) out_[control_] |= static_cast<uint8_t>(1u << bits_);
        ++bits_;
    }

    std::vector<uint8_t> out_;
    size_t control_ = 0;
    int bits_ = 8;
};

// Gives the loader a cartridge buffer while a test runs, as the open shell does.
struct CartridgeBufferScope {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kCartridgeBufferSize);
    CartridgeBufferScope() { CartridgeBuffer = bytes.data(); }
    // Clears the pointer rather than restoring an earlier one, so scopes must not be nested.
    ~CartridgeBufferScope() { CartridgeBuffer = nullptr; }
    CartridgeBufferScope(const CartridgeBufferScope&) = delete;
    CartridgeBufferScope& operator=(const CartridgeBufferScope&) = delete;
};

// Pixels of the test program's picture that differ from what it draws: a red
// stripe at x 16-23 on every line, one green 8 x 8 sprite at x 80-87 on lines
// 25-32, black elsewhere (rows of 256 pixels).
inline int TestPictureMismatches(const uint16_t* surface) {
    constexpr uint16_t kRed = 0xF000;
    constexpr uint16_t kGreen = 0x0780;
    int mismatches = 0;
    for (int y = 0; y < 144; ++y) {
        for (int x = 0; x < 160; ++x) {
            uint16_t expected = 0;
            if (x >= 16 && x < 24) expected = kRed;
            if (x >= 80 && x < 88 && y >= 25 && y < 33) expected = kGreen;
            // Columns 160 to 255 of each row are not compared.
            mismatches += surface[y * 256 + x] != expected;
        }
    }
    return mismatches;
}
