#pragma once
// The game's own small text formatter for texts shown on screen: flags
// "-", "+" and "0", a decimal width and the letters c, d, u, x, X and s.
// There is no precision and no length modifier; every conversion, also an
// unknown one, takes one argument.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Writes at most size - 1 characters and a terminating zero (nothing when
// size is 0); returns the number of characters written.
size_t FormatText(char* out, size_t size, const char* format, ...);
size_t FormatTextArgs(char* out, size_t size, const char* format, va_list args);

// The decimal digits of v written backwards before end; returns the first.
char* UnsignedToDecimal(uint32_t v, char* end);
