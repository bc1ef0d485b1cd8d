/*
 * Builds one 45-byte real-time frame: start byte 0x02, the two status bytes, then four arrays of
 * four 16-bit words each (current, reference, minimum, maximum) from offsets 7, 15, 23 and 31,
 * five single bytes at 39 to 43, and the end byte 0x03 at 44. Tests change the public fields and
 * call build().
 */
#pragma once

// Builds real-time frames byte by byte for the tests, apart from both the program's decoder and
// the simulator's encoder.

#include <QByteArray>
#include <array>
#include <cstdint>

namespace kavex_test {

struct FrameBuilder {
    uint8_t statusA = 0x80;
    uint8_t statusB = 0x00;
    std::array<int16_t, 4> current{250, 250, 250, 250};
    std::array<int16_t, 4> reference{250, 250, 250, 250};
    std::array<int16_t, 4> minimum{250, 250, 250, 250};
    std::array<int16_t, 4> maximum{250, 250, 250, 250};
    uint8_t olCurrent = 0, olReference = 0, olMaximum = 0, olMinimum = 0, whole = 0;

    QByteArray build() const {
        // Bytes 3 to 6 are never written and stay zero.
        QByteArray f(45, '\0');
        f[0] = 0x02;
        f[1] = char(statusA);
        f[2] = char(statusB);
        auto put = [&f](int first, const std::array<int16_t, 4>& v) {
            for (int n = 0; n < 4; ++n) {
                // Each word goes high byte first, negatives as two's complement: -5 becomes
                // 0xFFFB, written as 0xFF then 0xFB.
                const auto word = uint16_t(v[std::size_t(n)]);
                f[first + 2 * n] = char(word >> 8);
                f[first + 2 * n + 1] = char(word & 0xFF);
            }
        };
        put(7, current);
        put(15, reference);
        put(23, minimum);
        put(31, maximum);
        f[39] = char(olCurrent);
        f[40] = char(olReference);
        f[41] = char(olMaximum);
        f[42] = char(olMinimum);
        f[43] = char(whole);
        f[44] = 0x03;
        return f;
    }
};

} // namespace kavex_test
