#include "platform/file_name_case.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <vector>

#include "platform/ascii.h"
#include "platform/lead_bytes.h"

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

// Calls `each` with every character of `s`.
template <class Each>
void ForEachChar(std::string_view s, Each each) {
  if (HasLeadBytes()) {
    for (size_t i = 0; i < s.size();) {
      size_t next = NextCharIndex(s, i);
      if (next == i + 1)
        each(Char{static_cast<unsigned char>(s[i]), 1}, i);
      else  // a pair: one value that no case rule touches
        each(Char{kRawByte + 0x100 + (static_cast<unsigned char>(s[i]) << 8) +
                      static_cast<unsigned char>(s[i + 1]),
                  2},
             i);
      i = next;
    }
    return;
  }
  for (size_t i = 0; i < s.size();) {
    Char c = DecodeUtf8(s, i);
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

std::vector<char32_t> Folded(std::string_view name) {
  bool doubleByte = HasLeadBytes();
  std::vector<char32_t> out;
  ForEachChar(name, [&](Char c, size_t) {
    if (doubleByte && c.value < 0x80)
      out.push_back(static_cast<unsigned char>(LowerAscii(static_cast<char>(c.value))));
    else if (doubleByte)
      out.push_back(c.value);
    else  // lower of upper, so that "ſ", "s" and "S" are one letter
      out.push_back(ToCase(ToCase(c.value, Case::Upper), Case::Lower));
  });
  return out;
}

}  // namespace

std::string UpperFileName(std::string_view name) {
  return ChangeCase(name, Case::Upper);
}

std::string LowerFileName(std::string_view name) {
  return ChangeCase(name, Case::Lower);
}

int CompareFileNamesIgnoringCase(std::string_view a, std::string_view b) {
  std::vector<char32_t> x = Folded(a), y = Folded(b);
  if (x == y) return 0;
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()) ? -1 : 1;
}

int CompareFileNames(std::string_view a, std::string_view b) {
  if (int c = CompareFileNamesIgnoringCase(a, b); c != 0) return c;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

}  // namespace trimwell::platform
