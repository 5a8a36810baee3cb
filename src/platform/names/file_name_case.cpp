#include "platform/names/file_name_case.h"

#include <locale.h>
#include <wctype.h>

#include "platform/base/ascii.h"
#include "platform/names/lead_bytes.h"

namespace trimwell::platform {
namespace {

// A byte that begins no UTF-8 character is kept as a value above Unicode, so
// that it neither changes case nor equals any character.
constexpr char32_t kRawByte = 0x110000;

locale_t Utf8Locale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

// The characters of a name: code points, or raw bytes marked by kRawByte, or,
// under a double-byte code page, single bytes and byte pairs as they stand.
struct Char {
  char32_t value;
  size_t length;  // bytes in the name
};

Char DecodeUtf8(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return {b, 1};
  size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) return {kRawByte + b, 1};
  char32_t c = b & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {kRawByte + b, 1};
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
  if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {kRawByte + b, 1};
  return {c, len};
}

void EncodeUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

enum class Case { Upper, Lower };

char32_t ToCase(char32_t c, Case to) {
  if (c >= kRawByte) return c;
  locale_t locale = Utf8Locale();
  if (locale == locale_t{})
    return static_cast<char32_t>(to == Case::Upper ? UpperAscii(c) : LowerAscii(c));
  wint_t w = static_cast<wint_t>(c);
  return static_cast<char32_t>(to == Case::Upper ? towupper_l(w, locale) : towlower_l(w, locale));
}

// The character that begins at `i` of `s`.
Char CharAt(std::string_view s, size_t i, bool doubleByte) {
  if (!doubleByte) return DecodeUtf8(s, i);
  if (NextCharIndex(s, i) == i + 1) return {static_cast<unsigned char>(s[i]), 1};
  // A pair: one value that no case rule touches.
  return {kRawByte + 0x100 + (static_cast<unsigned char>(s[i]) << 8) +
              static_cast<unsigned char>(s[i + 1]),
          2};
}

// Calls `each` with every character of `s`.
template <class Each>
void ForEachChar(std::string_view s, Each each) {
  const bool doubleByte = HasLeadBytes();
  for (size_t i = 0; i < s.size();) {
    Char c = CharAt(s, i, doubleByte);
    each(c, i);
    i += c.length;
  }
}

std::string ChangeCase(std::string_view name, Case to) {
  bool doubleByte = HasLeadBytes();
  std::string out;
  out.reserve(name.size());
  ForEachChar(name, [&](Char c, size_t at) {
    bool ascii = c.value < 0x80;
    if (c.value >= kRawByte || (doubleByte && !ascii)) {
      out.append(name.substr(at, c.length));
    } else if (doubleByte) {
      char b = static_cast<char>(c.value);
      out += to == Case::Upper ? UpperAscii(b) : LowerAscii(b);
    } else {
      EncodeUtf8(ToCase(c.value, to), out);
    }
  });
  return out;
}

// A character as names are compared without case.
char32_t Folded(char32_t c, bool doubleByte) {
  if (doubleByte)
    return c < 0x80 ? static_cast<unsigned char>(LowerAscii(static_cast<char>(c))) : c;
  // Lower of upper, so that "ſ", "s" and "S" are one letter.
  return ToCase(ToCase(c, Case::Upper), Case::Lower);
}

// Whether the byte is a character of its own that folds to its ASCII lower
// case, as every ASCII byte does unless a code page makes it a lead byte.
bool PlainAscii(char c, bool doubleByte) {
  return static_cast<unsigned char>(c) < 0x80 && !(doubleByte && IsLeadByte(c));
}

}  // namespace

std::string UpperFileName(std::string_view name) {
  return ChangeCase(name, Case::Upper);
}

std::string LowerFileName(std::string_view name) {
  return ChangeCase(name, Case::Lower);
}

int CompareFileNamesIgnoringCase(std::string_view a, std::string_view b) {
  // The folded characters compared one pair at a time, without building the
  // folded names: sorting a folder of thousands of names compares often.
  const bool doubleByte = HasLeadBytes();
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x, y;
    if (PlainAscii(a[i], doubleByte) && PlainAscii(b[j], doubleByte)) {
      x = static_cast<unsigned char>(LowerAscii(a[i++]));
      y = static_cast<unsigned char>(LowerAscii(b[j++]));
    } else {
      const Char c = CharAt(a, i, doubleByte), d = CharAt(b, j, doubleByte);
      x = Folded(c.value, doubleByte);
      y = Folded(d.value, doubleByte);
      i += c.length;
      j += d.length;
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int CompareFileNames(std::string_view a, std::string_view b) {
  if (int c = CompareFileNamesIgnoringCase(a, b); c != 0) return c;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

}  // namespace trimwell::platform
