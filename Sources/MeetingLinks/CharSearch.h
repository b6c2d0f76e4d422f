#pragma once

#include <QStringView>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel::charsearch {

// The first position at or after `from` holding `a` or `b`, or -1. Scanners stop at a few
// characters of interest in long texts; looking for two at once, eight code units a step,
// keeps them near the speed of copying the text.
inline qsizetype findEither(QStringView text, qsizetype from, char16_t a, char16_t b) {
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    qsizetype index = from < 0 ? 0 : from;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    for (; index + 8 <= size; index += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        const __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi16(chunk, wantA), _mm_cmpeq_epi16(chunk, wantB));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            return index + std::countr_zero(mask) / 2;
        }
    }
#endif
    for (; index < size; ++index) {
        if (data[index] == a || data[index] == b) {
            return index;
        }
    }
    return -1;
}

} // namespace orvel::charsearch
