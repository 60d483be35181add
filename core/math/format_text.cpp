/*
 * Expands a printf-like format into a buffer that it never overruns. FormatTextArgs walks the
 * format once: plain characters go straight out, and each conversion yields a prefix and a body,
 * which are then padded to the width and written through Out. Out goes on counting after the
 * buffer is full, so the text is cut at the end and the return value is worked out from that
 * count.
 */
#include "core/math/format_text.h"

#include <cstring>

namespace {

// Bounded writer: keeps the last byte of the buffer for the terminator.
struct Out {
    char* p;
    size_t room;
    size_t written = 0;
    void put(char c) {
        if (written + 1 < room) p[written] = c;
        ++written;
    }
    void fill(char c, int n) {
        for (; n > 0; --n) put(c);
    }
    void terminate() {
        if (room == 0) return;
        p[written < room ? written : room - 1] = '\0';
    }
};

// Writes the lowest nibble first, moving down from end, and adds no terminator. The do-while gives
// a single "0" for zero; a full 32-bit value needs eight bytes before end.
char* toHex(uint32_t v, char* end, const char* digits) {
    do {
        *--end = digits[v & 0xF];
        v >>= 4;
    } while (v);
    return end;
}

} // namespace

char* UnsignedToDecimal(uint32_t v, char* end) {
    do {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    return end;
}

size_t FormatText(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    size_t n = FormatTextArgs(out, size, format, args);
    va_end(args);
    return n;
}

size_t FormatTextArgs(char* out, size_t size, const char* format, va_list args) {
    Out o{out, size};
    if (!format) format = "";
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            o.put(*f);
            continue;
        }
        bool left = false, sign = false, zero = false;
        // Flags may come in any order and repeat. A leading 0 is taken here, so a width starts
        // with a nonzero digit.
        for (++f;; ++f) {
            if (*f == '-') left = true;
            else if (*f == '+') sign = true;
            else if (*f == '0') zero = true;
            else break;
        }
        int width = 0;
        // Further digits are consumed but ignored once the width reaches 1000, which keeps it from
        // overflowing: 12345 gives 1234.
        for (; *f >= '0' && *f <= '9'; ++f) width = width < 1000 ? width * 10 + (*f - '0') : width;
        // A format that ends inside a conversion prints nothing for it and takes no argument.
        if (!*f) break;

        char digits[16];
        char* end = digits + sizeof digits;
        const char* text = end;
        const char* prefix = "";
        bool numeric = true;
        switch (*f) {
        case 'c': {
            digits[0] = static_cast<char>(va_arg(args, uint32_t) & 0xFF);
            text = digits;
            end = digits + 1;
            numeric = false;
            break;
        }
        case 'd': {
            int32_t v = static_cast<int32_t>(va_arg(args, uint32_t));
            // Negating as unsigned keeps the lowest int32_t valid: its magnitude comes out as
            // 2147483648.
            uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
            text = UnsignedToDecimal(mag, end);
            prefix = v < 0 ? "-" : (sign ? "+" : "");
            break;
        }
        case 'u':
            text = UnsignedToDecimal(va_arg(args, uint32_t), end);
            prefix = sign ? "+" : "";
            break;
        case 'x':
            text = toHex(va_arg(args, uint32_t), end, "0123456789abcdef");
            break;
        case 'X':
            text = toHex(va_arg(args, uint32_t), end, "0123456789ABCDEF");
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            text = s ? s : "";
            end = const_cast<char*>(text) + std::strlen(text);
            numeric = false;
            break;
        }
        default:
            // Unknown letters (and "%%") print nothing but still take an argument.
            (void)va_arg(args, uint32_t);
            continue;
        }
        int body = static_cast<int>(end - text) + static_cast<int>(std::strlen(prefix));
        // Zeros go between the sign and the digits: "%+05d" with 42 has a body of 3, so two zeros
        // give "+0042". Text and characters are padded with spaces only.
        int zeros = numeric && zero && width > body ? width - body : 0;
        int pad = width > body + zeros ? width - body - zeros : 0;
        if (!left) o.fill(' ', pad);
        for (const char* p = prefix; *p; ++p) o.put(*p);
        o.fill('0', zeros);
        for (const char* p = text; p < end; ++p) o.put(*p);
        if (left) o.fill(' ', pad);
    }
    o.terminate();
    return o.written < size ? o.written : (size ? size - 1 : 0);
}
