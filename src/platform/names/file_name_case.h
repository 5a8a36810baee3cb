// Letter case of file names, and comparison of names with and without case.
// Whole UTF-8 characters change case ("é" and "É") by the Unicode tables of
// the UTF-8 locale, the same for every user, as a volume's case rules do not
// depend on who looks at it (a Turkish locale does not turn "i" into "İ" in
// a file name). Bytes that are no UTF-8 are kept as they are. Under a
// double-byte code page (lead_bytes.h) only ASCII letters change case, and
// the second byte of a pair never does.
#pragma once

#include <string>
#include <string_view>

namespace trimwell::platform {

std::string UpperFileName(std::string_view name);
std::string LowerFileName(std::string_view name);

// Negative, zero or positive. Zero only for names equal but for case.
int CompareFileNamesIgnoringCase(std::string_view a, std::string_view b);
// Ordered as without case ("a" < "B" < "b" < "c"); zero only for the same bytes.
int CompareFileNames(std::string_view a, std::string_view b);

}  // namespace trimwell::platform
