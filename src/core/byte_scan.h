// Byte scans of the line model and the compactor, 16 bytes at a time with
// SSE2 (every x86-64), one at a time elsewhere. No instruction beyond SSE2 is
// used, so the program runs on any x86-64 processor.
#pragma once

#include <cstdint>
#include <cstring>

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

// Bytes that keep a file from being compacted, as ScanHeldBytes finds them.
enum HeldBytes : unsigned {
  kHoldsNul = 1,    // NUL: binary data or 16-bit text
  kHoldsShift = 2,  // ESC, SO or SI: may switch an ISO-2022 text's character set
};

// Whether `c` is ESC, SO or SI.
inline bool IsShiftByte(char c) {
  return c == 0x1B || c == 0x0E || c == 0x0F;
}

// The HeldBytes among [p, end), or'ed together.
inline unsigned ScanHeldBytes(const char* p, const char* end) {
  unsigned found = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), esc = _mm_set1_epi8(0x1B), si = _mm_set1_epi8(0x0F),
                one = _mm_set1_epi8(1);
  __m128i nuls = zero, shifts = zero;
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    nuls = _mm_or_si128(nuls, _mm_cmpeq_epi8(v, zero));
    // SO (0x0E) and SI (0x0F) both become SI with their lowest bit set.
    shifts = _mm_or_si128(
        shifts, _mm_or_si128(_mm_cmpeq_epi8(v, esc), _mm_cmpeq_epi8(_mm_or_si128(v, one), si)));
  }
  if (_mm_movemask_epi8(nuls)) found |= kHoldsNul;
  if (_mm_movemask_epi8(shifts)) found |= kHoldsShift;
#endif
  for (; p < end; ++p) {
    if (*p == '\0') found |= kHoldsNul;
    if (IsShiftByte(*p)) found |= kHoldsShift;
  }
  return found;
}

// 64 bytes of text seen at once: bit i stands for byte i.
struct Window {
  uint64_t lineEnds;  // CR or LF
  uint64_t visible;   // above 32
};

// The line ends and the visible bytes among the 64 bytes at `p`.
inline Window ScanWindow(const char* p) {
  Window w{0, 0};
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), space = _mm_set1_epi8(32);
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    auto ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    // v <= 32 unsigned exactly when max(v, 32) == 32.
    auto blank =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, space), space)));
    w.lineEnds |= static_cast<uint64_t>(ends) << (16 * i);
    w.visible |= static_cast<uint64_t>(~blank & 0xFFFFu) << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i) {
    if (p[i] == '\r' || p[i] == '\n') w.lineEnds |= uint64_t{1} << i;
    if (static_cast<unsigned char>(p[i]) > 32) w.visible |= uint64_t{1} << i;
  }
#endif
  return w;
}

// Copies 64 bytes; a fixed size the compiler turns into a few vector moves.
inline void Copy64(char* o, const char* p) {
  std::memcpy(o, p, 64);
}

// The lowest set bit's index; `bits` must not be 0.
inline unsigned LowestBit(uint64_t bits) {
  return static_cast<unsigned>(__builtin_ctzll(bits));
}

// Whether the four bytes at `p` may open a block kept by the compaction of
// core/preformatted.h: "<pre", "<tex", "<scr" (letter case ignored), "<<<"
// or "<?" (PHP, whose strings may span lines). Bytes
// are folded by setting their 0x20 bit, which leaves "<" and maps a few
// control bytes onto it: such a text is merely looked at closer.
inline bool MayOpenBlockAt(const char* p) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  uint32_t w;
  std::memcpy(&w, p, 4);
  w |= 0x20202020u;
  return w == 0x6572703Cu /* "<pre" */ || w == 0x7865743Cu /* "<tex" */ ||
         w == 0x7263733Cu /* "<scr" */ || (w & 0xFFFFFFu) == 0x3C3C3Cu /* "<<<" */ ||
         (w & 0xFFFFu) == 0x3F3Cu /* "<?" */;
}

// Whether one of the 64 positions at `p` may open a block (MayOpenBlockAt);
// reads 67 bytes. The "<" bytes are found at once, then each is looked at.
inline bool MayOpenBlockIn64(const char* p) {
  uint64_t opens = 0;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    opens |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lt))))
             << (16 * i);
  }
#else
  for (int i = 0; i < 64; ++i)
    if (p[i] == '<') opens |= uint64_t{1} << i;
#endif
  for (; opens; opens &= opens - 1)
    if (MayOpenBlockAt(p + LowestBit(opens))) return true;
  return false;
}

// CR bytes plus LF bytes, less the LF bytes that directly follow a CR.
inline int64_t CountLineEnds(const char* p, const char* end) {
  int64_t count = 0;
  bool prevCr = false;
#if defined(__SSE2__)
  if (end - p > 16) {
    // The first byte has nothing before it; each later block is compared with
    // itself shifted back by one byte to find the LF bytes that follow a CR.
    if (*p == '\r' || *p == '\n') ++count;
    ++p;
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (end - p >= 16) {
      // Per-byte counters, summed before any of them can pass 255.
      __m128i counters = zero;
      for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
        __m128i ends =
            _mm_or_si128(_mm_cmpeq_epi8(v, cr),
                         _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf)));
        counters = _mm_sub_epi8(counters, ends);  // a match is -1
      }
      __m128i sums = _mm_sad_epu8(counters, zero);
      count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
    prevCr = p[-1] == '\r';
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
