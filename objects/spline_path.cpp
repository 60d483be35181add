/*
 * Resamples a closed ring of control records into a denser run of records with the same layout. A
 * format string gives the field types, from which ParseFieldFormat works out offsets and record
 * size. GenerateSplinePath then blends each field of four neighbouring records as floats and
 * writes it back in its own type. InterpolateTable stands apart and walks a plain list of values.
 */
#include "objects/spline_path.h"

#include <cmath>
#include <cstring>

namespace {

struct FieldKind {
    char letter;
    int32_t size;
    bool isFloat;
    bool isSigned;
};

constexpr FieldKind kFieldKinds[] = {
    {'F', 4, true, true},   {'f', 4, true, true},   {'I', 4, false, true}, {'i', 4, false, true},
    {'A', 4, false, true},  {'a', 4, false, true},  {'L', 4, false, true}, {'l', 4, false, false},
    {'S', 2, false, true},  {'s', 2, false, false}, {'C', 1, false, true}, {'c', 1, false, false},
};

const FieldKind* findKind(char c) {
    for (const FieldKind& k : kFieldKinds) {
        if (k.letter == c) return &k;
    }
    return nullptr;
}

float readField(const unsigned char* p, const FieldKind& k) {
    switch (k.size) {
    case 4:
        if (k.isFloat) {
            float f;
            // Copying the bytes avoids any alignment demand on the caller's buffer.
            std::memcpy(&f, p, 4);
            return f;
        } else if (k.isSigned) {
            int32_t v;
            std::memcpy(&v, p, 4);
            // A float holds whole numbers exactly only up to 2^24, so larger 32-bit values may
            // come back rounded.
            return static_cast<float>(v);
        } else {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<float>(v);
        }
    case 2:
        if (k.isSigned) {
            int16_t v;
            std::memcpy(&v, p, 2);
            return v;
        } else {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
    default:
        return k.isSigned ? static_cast<float>(static_cast<int8_t>(*p)) : static_cast<float>(*p);
    }
}

// Integer fields are truncated toward zero into their type.
void writeField(unsigned char* p, const FieldKind& k, float v) {
    if (k.isFloat) {
        std::memcpy(p, &v, 4);
        return;
    }
    if (k.isSigned) {
        const int32_t i = static_cast<int32_t>(v);
        if (k.size == 4) std::memcpy(p, &i, 4);
        else if (k.size == 2) {
            // Values too large for the field keep their low bits and do not clamp: 70000 in a
            // signed 16-bit field becomes 4464.
            const int16_t s = static_cast<int16_t>(i);
            std::memcpy(p, &s, 2);
        } else *p = static_cast<unsigned char>(static_cast<int8_t>(i));
    } else {
        // Negative results become 0, because converting a negative float to unsigned is undefined.
        // The interpolating weights can dip below zero even when all controls are positive.
        const uint32_t u = v <= 0.0f ? 0u : static_cast<uint32_t>(v);
        if (k.size == 4) std::memcpy(p, &u, 4);
        else if (k.size == 2) {
            const uint16_t s = static_cast<uint16_t>(u);
            std::memcpy(p, &s, 2);
        } else *p = static_cast<unsigned char>(u);
    }
}

// Fills four weights that sum to 1 for the span between the second and third record. At t = 0 the
// B-spline gives 1/6, 2/3, 1/6, 0, so the curve only passes near its controls. The other cubic
// gives 0, 1, 0, 0 and goes through them.
void weights(float t, bool bspline, float* w) {
    const float t2 = t * t, t3 = t2 * t;
    if (bspline) {
        const float u = 1.0f - t;
        w[0] = u * u * u / 6.0f;
        w[1] = t3 / 2.0f - t2 + 2.0f / 3.0f;
        w[2] = -t3 / 2.0f + t2 / 2.0f + t / 2.0f + 1.0f / 6.0f;
        w[3] = t3 / 6.0f;
    } else {
        w[0] = -t * (t - 1.0f) * (t - 2.0f) / 6.0f;
        w[1] = (t + 1.0f) * (t - 1.0f) * (t - 2.0f) / 2.0f;
        w[2] = -(t + 1.0f) * t * (t - 2.0f) / 2.0f;
        w[3] = (t + 1.0f) * t * (t - 1.0f) / 6.0f;
    }
}

} // namespace

// Aligns each field to its own size and returns the field count, or -1 for an empty format, an
// unknown letter or too many fields. "CFC" gives offsets 0, 4 and 8; the end at 9 is rounded up to
// a record size of 12, stored after the last offset. The array therefore needs one element more
// than the field limit.
int32_t ParseFieldFormat(const char* format, int32_t* offsets) {
    if (!format || !*format) return -1;
    int32_t offset = 0, align = 1, n = 0;
    for (const char* c = format; *c; ++c) {
        const FieldKind* k = findKind(*c);
        if (!k || n >= kSplineMaxFields) return -1;
        offset = (offset + k->size - 1) / k->size * k->size;
        offsets[n++] = offset;
        offset += k->size;
        if (k->size > align) align = k->size;
    }
    offsets[n] = (offset + align - 1) / align * align;
    return n;
}

int32_t GenerateSplinePath(const SplineRequest* request) {
    int32_t offsets[kSplineMaxFields + 1];
    const int32_t fields = ParseFieldFormat(request->format, offsets);
    // A step of 0 or less would never end a span.
    if (fields <= 0 || !(request->step > 0.0f) || request->count <= 0 || !request->controls || !request->output) return 0;
    const int32_t size = offsets[fields];
    const int32_t count = request->count;
    const auto* in = static_cast<const unsigned char*>(request->controls);
    auto* out = static_cast<unsigned char*>(request->output);
    const bool bspline = request->kind != 0;
    int32_t written = 0;
    // The small addition stops a quotient just under a whole number from losing a sample. A step
    // of 0.25 gives 4 samples per span; a step well above 1 gives none.
    const auto perSpan = static_cast<int32_t>(std::floor(1.0f / request->step + 1e-4f));
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char* rec[4];
        // Takes the records before, at and after i, wrapping at both ends. With 5 controls, span 0
        // uses 4, 0, 1, 2 and span 4 uses 3, 4, 0, 1. Adding count keeps the remainder from going
        // negative.
        for (int32_t k = 0; k < 4; ++k) rec[k] = in + static_cast<size_t>((i - 1 + k + count) % count) * size;
        // t = 0, step, 2 step ... up to 1 - step, each a multiple of the
        // step: a sum of float steps would lose the last point of a span.
        for (int32_t n = 0; n < perSpan; ++n) {
            const float t = static_cast<float>(n) * request->step;
            // A full output buffer ends the work early, and the result tells how many records are
            // valid.
            if (written >= request->capacity) return written;
            float w[4];
            weights(t, bspline, w);
            unsigned char* o = out + static_cast<size_t>(written) * size;
            for (int32_t f = 0; f < fields; ++f) {
                const FieldKind& k = *findKind(request->format[f]);
                float v = 0.0f;
                for (int32_t j = 0; j < 4; ++j) v += w[j] * readField(rec[j] + offsets[f], k);
                writeField(o + offsets[f], k, v);
            }
            ++written;
        }
    }
    return written;
}

// Walks the values as a path whose length is the sum of the absolute differences, and returns the
// value at that distance. A negative value ends the list; past the end the last value is returned.
// For 0, 10, 4, -1 and distance 13, the first leg uses 10 and the remaining 3 go down from 10,
// giving 7.
float InterpolateTable(const float* values, float distance) {
    float acc = 0.0f, prev = 0.0f;
    int32_t i = 0;
    for (;;) {
        if (values[i + 1] < 0.0f) return values[i];
        prev = acc;
        acc += values[i + 1] > values[i] ? values[i + 1] - values[i] : values[i] - values[i + 1];
        ++i;
        if (acc > distance) break;
    }
    const int32_t j = i - 1;
    const float r = distance - prev;
    return values[j + 1] > values[j] ? values[j] + r : values[j] - r;
}
