#include "platform/config/private_profile.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/base/ascii.h"
#include "platform/files/files.h"

namespace trimwell::platform {
namespace {

// A settings file beyond this is not one; it is neither read nor rewritten.
constexpr int64_t kMaxFileSize = 16 << 20;
// Another writer may replace the file between our read and our rewrite; the
// write then starts again from the new contents.
constexpr int kWriteAttempts = 3;
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct Line {
  std::string_view text;  // without its line end
  std::string_view end;   // "\r\n", "\n", "\r", or empty for a last line without one
};

enum class Kind { Other, Section, Key };

struct Parsed {
  Kind kind = Kind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // a key's value, trimmed
};

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t stop = bytes.find_first_of(kCrLf, start);
    if (stop == std::string_view::npos) {
      lines.push_back({bytes.substr(start), {}});
      break;
    }
    size_t endLength = bytes.compare(stop, 2, kCrLf) == 0 ? 2 : 1;
    lines.push_back({bytes.substr(start, stop - start), bytes.substr(stop, endLength)});
    start = stop + endLength;
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(kProfileBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kProfileBlanks) - first + 1);
}

Parsed Parse(std::string_view text, bool firstLine) {
  if (firstLine && text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  text = Trim(text);
  if (text.starts_with('[')) {
    size_t close = text.find(']');
    if (close != std::string_view::npos)
      return {Kind::Section, Trim(text.substr(1, close - 1)), {}};
  }
  if (text.starts_with(';')) return {};
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  return {Kind::Key, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

// Where a key is, or would go, in the first section of the given name.
struct Place {
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t section = kNone;    // the section's header line
  size_t key = kNone;        // the key's line
  size_t lastEntry = kNone;  // the section's last line that is neither blank nor a comment
  std::string_view value;    // the key's value
};

Place Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  for (size_t i = 0; i < lines.size(); ++i) {
    Parsed parsed = Parse(lines[i].text, i == 0);
    if (parsed.kind == Kind::Section) {
      if (place.section != Place::kNone) break;  // the section has ended
      if (SameIgnoringAsciiCase(parsed.name, section)) place.section = place.lastEntry = i;
      continue;
    }
    if (place.section == Place::kNone) continue;
    if (parsed.kind == Kind::Key && SameIgnoringAsciiCase(parsed.name, key)) {
      place.key = i;
      place.value = parsed.value;
      break;
    }
    std::string_view trimmed = Trim(lines[i].text);
    if (!trimmed.empty() && !trimmed.starts_with(';')) place.lastEntry = i;
  }
  return place;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of(kCrLf) != text.npos;
}

// The file's text with `key`=`value` stored in `section`.
std::string WithEntry(std::string_view bytes, std::string_view section, std::string_view key,
                      std::string_view value) {
  std::vector<Line> lines = SplitLines(bytes);
  Place place = Find(lines, section, key);
  std::string entry = std::string(key) + "=" + std::string(value);

  std::string out;
  out.reserve(bytes.size() + section.size() + entry.size() + 8);
  bool lineOpen = false;  // the text so far ends inside a line
  auto add = [&](std::string_view text, std::string_view end) {
    if (lineOpen) out.append(kCrLf);
    out.append(text).append(end);
    lineOpen = end.empty();
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == place.key) {
      add(entry, kCrLf);
      continue;
    }
    add(lines[i].text, lines[i].end);
    if (i == place.lastEntry && place.key == Place::kNone) add(entry, kCrLf);
  }
  if (place.section == Place::kNone) {
    std::string header = "[";
    header.append(section).append("]");
    add(header, kCrLf);
    add(entry, kCrLf);
  }
  return out;
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, size_t bufferSize,
                                    const std::string& fileName) {
  if (bufferSize == 0) return {};
  std::string result;
  std::string bytes;
  IoError error;
  Place place;
  // No line has an empty key name worth reading ("=x" is a stray line).
  if (!Trim(key).empty() && ReadWholeFile(fileName, bytes, error, kMaxFileSize))
    place = Find(SplitLines(bytes), Trim(section), Trim(key));
  if (place.key != Place::kNone) {
    std::string_view value = place.value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    result = value;
  } else {
    size_t last = defaultValue.find_last_not_of(kProfileBlanks);
    result = last == std::string::npos ? std::string() : defaultValue.substr(0, last + 1);
  }
  if (result.size() > bufferSize - 1) result.resize(bufferSize - 1);
  return result;
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName,
                               IoError& error) {
  std::string_view sectionName = Trim(section), keyName = Trim(key);
  if (HasLineBreak(value)) return FailWith(error, EILSEQ, "a setting cannot hold a line break");
  if (HasLineBreak(sectionName) || sectionName.find(']') != sectionName.npos)
    return FailWith(error, EILSEQ, "a section name cannot hold \"]\" or a line break");
  if (keyName.empty() || HasLineBreak(keyName) || keyName.find('=') != keyName.npos ||
      keyName.starts_with('[') || keyName.starts_with(';'))
    return FailWith(error, EILSEQ,
                    "a key name must not be empty, hold \"=\" or a line break, or start with "
                    "\"[\" or \";\"");

  for (int attempt = 1;; ++attempt) {
    std::string bytes;
    FileStamp stamp;
    bool exists = ReadWholeFile(fileName, bytes, error, kMaxFileSize, &stamp);
    // A file that exists but cannot be read is never overwritten.
    if (!exists && error.code != ENOENT) return false;
    std::string updated = WithEntry(bytes, sectionName, keyName, value);
    if (ReplaceFile(fileName, updated, error, exists ? &stamp : nullptr, !exists)) return true;
    if (error.code != ESTALE || attempt == kWriteAttempts) return false;
  }
}

}  // namespace trimwell::platform
