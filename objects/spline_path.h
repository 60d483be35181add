#pragma once
// Smooth closed curves built at run time from a few control records of any
// simple layout, described by a field-format string ("FFF": three floats),
// and the walk of a value list by distance.
#include <cstdint>

// The most fields a format may name.
constexpr int kSplineMaxFields = 32;

struct SplineRequest {
    const void* controls;   // count records of the format's layout
    int32_t count;
    const char* format;
    float step;             // parameter step per output record within a span; above 0
    void* output;
    int32_t capacity;       // output records the buffer holds
    uint32_t kind;          // nonzero: uniform cubic B-spline; 0: cubic through the controls
};

// Writes one offset per field and then the record size into offsets (room for
// kSplineMaxFields + 1); returns the number of fields, or -1 for an unknown
// letter, an empty format or more than kSplineMaxFields fields.
int32_t ParseFieldFormat(const char* format, int32_t* offsets);
// Returns the number of records written (0 for a refused request).
int32_t GenerateSplinePath(const SplineRequest* request);
// values end at the first negative entry after the first.
float InterpolateTable(const float* values, float distance);
