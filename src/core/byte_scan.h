// Byte scans of the compactor's inner loop, 16 bytes at a time where SSE2 is
// available (every x86-64), one at a time elsewhere.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trimwell {

// The first CR or LF in [p, end), or end.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; p < end; ++p)
    if (*p == '\r' || *p == '\n') return p;
  return end;
}

// The first byte above 32 (space) in [p, end), or end.
inline const char* SkipBlank(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(32);
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // v <= 32 unsigned exactly when max(v, 32) == 32.
    int blank = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, space), space));
    if (blank != 0xFFFF) return p + __builtin_ctz(static_cast<unsigned>(~blank & 0xFFFF));
  }
#endif
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) > 32) return p;
  return end;
}

// CR bytes plus LF bytes, less the LF bytes that directly follow a CR.
inline int64_t CountLineEnds(const char* p, const char* end) {
  int64_t count = 0;
  bool prevCr = false;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
    unsigned lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    unsigned lfAfterCr = lfs & ((crs << 1) | (prevCr ? 1u : 0u));
    count += __builtin_popcount(crs) + __builtin_popcount(lfs & ~lfAfterCr);
    prevCr = (crs >> 15) & 1;
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\r') {
      ++count;
      prevCr = true;
    } else {
      if (*p == '\n' && !prevCr) ++count;
      prevCr = false;
    }
  }
  return count;
}

}  // namespace trimwell
