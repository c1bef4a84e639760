#pragma once
// Finding a character in UTF-16 text, eight characters a step where the processor allows it
// (the last step may look again at characters already looked at, and leaves them out).
// A statement is searched character by character several times over (line ends, tags, comment
// starts): most of its lines are a tag or two long, too short for a library call to pay.
#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vb {

#if defined(__SSE2__)
// The rest of a text at least eight characters long, from i on, is searched in one step: the
// last eight characters are looked at, those before i left out. found has two bits for each
// of them, as _mm_movemask_epi8 gives them.
inline qsizetype LastBlockPlace(int found, qsizetype i, qsizetype n) {
    const unsigned rest = unsigned(found) & (0xFFFFu << (2 * (i - (n - 8))));
    return rest != 0 ? n - 8 + (__builtin_ctz(rest) >> 1) : -1;
}
#endif

// The first place from `from` on (before n) where chars holds c; -1 for none.
inline qsizetype FindChar16(const char16_t* chars, qsizetype from, qsizetype n, char16_t c) {
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted));
        if (found != 0) return i + (__builtin_ctz(unsigned(found)) >> 1);
    }
    if (n >= 8) {
        if (i >= n) return -1;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + n - 8));
        return LastBlockPlace(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)), i, n);
    }
#endif
    for (; i < n; ++i)
        if (chars[i] == c) return i;
    return -1;
}

// The first place from `from` on (before n) where chars holds a or b; -1 for neither.
inline qsizetype FindEither16(const char16_t* chars, qsizetype from, qsizetype n, char16_t a, char16_t b) {
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i wantedA = _mm_set1_epi16(short(a));
    const __m128i wantedB = _mm_set1_epi16(short(b));
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(block, wantedA), _mm_cmpeq_epi16(block, wantedB)));
        if (found != 0) return i + (__builtin_ctz(unsigned(found)) >> 1);
    }
    if (n >= 8) {
        if (i >= n) return -1;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + n - 8));
        return LastBlockPlace(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(block, wantedA), _mm_cmpeq_epi16(block, wantedB))),
            i, n);
    }
#endif
    for (; i < n; ++i)
        if (chars[i] == a || chars[i] == b) return i;
    return -1;
}

} // namespace vb
