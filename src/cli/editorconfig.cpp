/*
 * Turns the section names of .editorconfig files into token lists and uses them to settle the line
 * ends of one host file. LineEndsFor asks ChainOf for the files that apply in the file's folder;
 * ChainOf reads and parses them on the first call for a folder and keeps the result in chains_.
 * Each section name goes through CompileSectionName, which anchors it, spells out its braces and
 * tokenizes every alternative. SectionMatches then runs a Matcher over those tokens with the path
 * relative to the .editorconfig's folder, and the last matching section that sets end_of_line
 * wins.
 */
#include "cli/editorconfig.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/config/project_files.h"

namespace trimwell::cli {
namespace {

// A glob whose braces give more alternatives than this is not used: a
// section name of a few dozen braces would otherwise take the run's memory.
constexpr size_t kMostAlternatives = 1024;
// A section whose name is longer than this is passed over.
constexpr size_t kLongestSectionName = 4096;
// The most (token, position) entries a Matcher may hold, one byte each, so 4 MiB. For instance,
// 1023 tokens against a path of 4095 characters need 1024 * 4096 entries, which just fits.
constexpr size_t kLargestMatchTable = size_t{1} << 22;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Where the "]" that closes the set opened at `open` is; npos when there is
// none, or when the set would hold a "/" (the "[" is then a plain character).
size_t SetEnd(std::string_view glob, size_t open) {
  // In "[]a]" the first "]" is a member, so the set ends at index 3; the same goes for the one
  // after "!" in "[!]a]". A backslash hides the character after it.
  size_t i = open + 1;
  if (i < glob.size() && (glob[i] == '!' || glob[i] == '^')) ++i;
  if (i < glob.size() && glob[i] == ']') ++i;  // a "]" first is a member
  for (; i < glob.size(); ++i) {
    if (glob[i] == '\\') {
      ++i;
    } else if (glob[i] == '/') {
      return std::string_view::npos;
    } else if (glob[i] == ']') {
      return i;
    }
  }
  return std::string_view::npos;
}

// Where the "}" that closes the brace at `open` is (braces nest); npos when
// it is never closed.
size_t BraceEnd(std::string_view glob, size_t open) {
  // The character at `open` takes the depth to 1, so the scan ends where the depth is back to 0:
  // index 8 for "{a,{b,c}}". Sets are jumped over whole, as a "}" inside "[}]" closes nothing.
  int depth = 0;
  for (size_t i = open; i < glob.size(); ++i) {
    if (glob[i] == '\\') {
      ++i;
    } else if (glob[i] == '[') {
      size_t end = SetEnd(glob, i);
      if (end != std::string_view::npos) i = end;
    } else if (glob[i] == '{') {
      ++depth;
    } else if (glob[i] == '}' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

// "{3..12}" and "{-5..5}": a range of whole numbers, kept for the matcher.
bool IsNumberRange(std::string_view inner, long* low = nullptr, long* high = nullptr) {
  size_t dots = inner.find("..");
  if (dots == std::string_view::npos) return false;
  auto isNumber = [](std::string_view s) {
    if (!s.empty() && s[0] == '-') s.remove_prefix(1);
    // At most 18 digits, sign aside, so that the value fits a 64-bit long and strtol cannot
    // overflow. Matcher reads no more digits than that from the path either.
    if (s.empty() || s.size() > 18) return false;
    for (char c : s)
      if (!IsDigit(c)) return false;
    return true;
  };
  std::string_view a = inner.substr(0, dots), b = inner.substr(dots + 2);
  if (!isNumber(a) || !isNumber(b)) return false;
  if (low) *low = std::strtol(std::string(a).c_str(), nullptr, 10);
  if (high) *high = std::strtol(std::string(b).c_str(), nullptr, 10);
  return true;
}

// The parts of a brace's inside, split at its own commas.
std::vector<std::string_view> BraceParts(std::string_view inner) {
  // Nested braces and sets are jumped over, so "a,{b,c}" gives "a" and "{b,c}". There is at least
  // one part, and parts may be empty: ",x" gives "" and "x".
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\') {
      ++i;
    } else if (inner[i] == '[') {
      size_t end = SetEnd(inner, i);
      if (end != std::string_view::npos) i = end;
    } else if (inner[i] == '{') {
      size_t end = BraceEnd(inner, i);
      if (end != std::string_view::npos) i = end;
    } else if (inner[i] == ',') {
      parts.push_back(inner.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(inner.substr(start));
  return parts;
}

// The glob with its "{a,b}" alternatives spelt out, each a glob without such
// braces (number ranges stay); false when there would be too many.
bool ExpandBraces(std::string_view glob, std::vector<std::string>& out) {
  // Looks for the first brace outside escapes and sets; what follows it is left to the recursive
  // calls. Escapes are copied as they stand, because Tokenize is what takes them away.
  for (size_t i = 0; i < glob.size(); ++i) {
    if (glob[i] == '\\') {
      ++i;
      continue;
    }
    if (glob[i] == '[') {
      size_t end = SetEnd(glob, i);
      if (end != std::string_view::npos) i = end;
      continue;
    }
    if (glob[i] != '{') continue;
    size_t close = BraceEnd(glob, i);
    std::string prefix(glob.substr(0, i));
    std::string_view inner =
        glob.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
    std::vector<std::string_view> parts =
        close == std::string_view::npos ? std::vector<std::string_view>{} : BraceParts(inner);
    if (close == std::string_view::npos || IsNumberRange(inner) || parts.size() < 2) {
      // A brace never closed, a number range, or one without a comma: the
      // brace stands for itself ("{single}" matches those characters).
      std::vector<std::string> rest;
      if (!ExpandBraces(glob.substr(i + 1), rest)) return false;
      // A literal brace gets a backslash so that Tokenize takes it as a plain character. A number
      // range keeps its bare "{", which is how Tokenize knows it.
      std::string brace = IsNumberRange(inner) && close != std::string_view::npos ? "{" : "\\{";
      for (std::string& r : rest) out.push_back(prefix + brace + r);
      return out.size() <= kMostAlternatives;
    }
    // The result is the product of the alternatives and the expansions of the text after the
    // brace: "{a,b}.{c,d}" has the tails ".c" and ".d" and gives "a.c", "a.d", "b.c" and "b.d".
    // The limit is checked at every addition, so a large product stops early.
    std::vector<std::string> tails;
    if (!ExpandBraces(glob.substr(close + 1), tails)) return false;
    for (std::string_view part : parts) {
      std::vector<std::string> heads;
      if (!ExpandBraces(part, heads)) return false;
      for (const std::string& head : heads)
        for (const std::string& tail : tails) {
          out.push_back(prefix + head + tail);
          if (out.size() > kMostAlternatives) return false;
        }
    }
    return true;
  }
  // A "}" that closes no brace stands for itself too.
  out.emplace_back(glob);
  return out.size() <= kMostAlternatives;
}

// One step of a compiled glob. `c` matters for Char only, `members` and `negated` for Set, `low`
// and `high` for Range, both ends included.
struct Token {
  enum Kind { Char, OneInName, AnyInName, AnyRun, AnyFolders, Set, Range };
  explicit Token(Kind k, char ch = 0) : kind(k), c(ch) {}
  Kind kind;
  char c = 0;
  std::string members;  // Set: characters and "a-z" ranges
  bool negated = false;
  long low = 0, high = 0;
};

std::vector<Token> Tokenize(std::string_view glob) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < glob.size(); ++i) {
    char c = glob[i];
    // A backslash at the very end has nothing to escape and falls through to the last branch, as a
    // plain character.
    if (c == '\\' && i + 1 < glob.size()) {
      tokens.emplace_back(Token::Char, glob[++i]);
    } else if (c == '*' && i + 1 < glob.size() && glob[i + 1] == '*') {
      ++i;
      // "**/" also matches no folder at all: "a/**/b" matches "a/b".
      if (i + 1 < glob.size() && glob[i + 1] == '/') {
        ++i;
        tokens.emplace_back(Token::AnyFolders);
      } else {
        tokens.emplace_back(Token::AnyRun);
      }
    } else if (c == '*') {
      tokens.emplace_back(Token::AnyInName);
    } else if (c == '?') {
      tokens.emplace_back(Token::OneInName);
    } else if (size_t end; c == '[' && (end = SetEnd(glob, i)) != std::string_view::npos) {
      Token set(Token::Set);
      size_t k = i + 1;
      if (glob[k] == '!' || glob[k] == '^') {
        set.negated = true;
        ++k;
      }
      for (; k < end; ++k) set.members += glob[k] == '\\' && k + 1 < end ? glob[++k] : glob[k];
      tokens.push_back(std::move(set));
      i = end;
    } else if (c == '{') {
      // Alternatives are already spelt out and literal braces escaped by ExpandBraces, so a bare
      // "{" is expected to open a number range, and the next "}" ends it.
      size_t close = glob.find('}', i);
      long low, high;
      if (close != std::string_view::npos &&
          IsNumberRange(glob.substr(i + 1, close - i - 1), &low, &high)) {
        Token range(Token::Range);
        // The ends may be written in either order: "{12..3}" matches what "{3..12}" does.
        range.low = std::min(low, high);
        range.high = std::max(low, high);
        tokens.push_back(std::move(range));
        i = close;
      } else {
        tokens.emplace_back(Token::Char, c);
      }
    } else {
      tokens.emplace_back(Token::Char, c);
    }
  }
  return tokens;
}

bool InSet(const Token& set, char c) {
  bool in = false;
  const std::string& m = set.members;
  for (size_t k = 0; k < m.size() && !in; ++k) {
    // A "-" makes a range only with a member on both sides; in "[a-]" it is a plain member. The
    // ends are compared as unsigned bytes, so bytes above 127 sort after ASCII where char is
    // signed.
    if (k + 2 < m.size() && m[k + 1] == '-') {
      in = static_cast<unsigned char>(c) >= static_cast<unsigned char>(m[k]) &&
           static_cast<unsigned char>(c) <= static_cast<unsigned char>(m[k + 2]);
      k += 2;
    } else {
      in = c == m[k];
    }
  }
  return in != set.negated;
}

// Matches tokens against a path; each (token, position) is worked out once,
// so a glob of many stars takes time in proportion to its length times the
// path's squared, never more.
class Matcher {
 public:
  // Keeps a reference to the tokens and a view of the path, so both must outlive the matcher.
  Matcher(const std::vector<Token>& tokens, std::string_view path)
      : tokens_(tokens), path_(path), seen_((tokens.size() + 1) * (path.size() + 1), 0) {}

  // Whether the tokens from `t` on match the path from `i` to its very end. The reference to the
  // table entry stays good across the recursion because seen_ is never resized.
  bool Matches(size_t t, size_t i) {
    if (t == tokens_.size()) return i == path_.size();
    char& memo = seen_[t * (path_.size() + 1) + i];
    if (memo) return memo == 1;
    bool result = Work(t, i);
    memo = result ? 1 : 2;
    return result;
  }

 private:
  // Every branch goes on with token t + 1, so the recursion is no deeper than the token list and
  // never comes back to an entry still being worked out.
  bool Work(size_t t, size_t i) {
    const Token& token = tokens_[t];
    const size_t n = path_.size();
    switch (token.kind) {
      case Token::Char:
        return i < n && path_[i] == token.c && Matches(t + 1, i + 1);
      case Token::OneInName:
        return i < n && path_[i] != '/' && Matches(t + 1, i + 1);
      case Token::Set:
        return i < n && path_[i] != '/' && InSet(token, path_[i]) && Matches(t + 1, i + 1);
      case Token::AnyInName:
        // Tries the empty run first, then one character more each time. The rest is tried at a "/"
        // too before giving up, since the star may end there but not cross it.
        for (size_t j = i;; ++j) {
          if (Matches(t + 1, j)) return true;
          if (j == n || path_[j] == '/') return false;
        }
      case Token::AnyRun:
        for (size_t j = i; j <= n; ++j)
          if (Matches(t + 1, j)) return true;
        return false;
      case Token::AnyFolders:
        if (Matches(t + 1, i)) return true;
        for (size_t j = i; j < n; ++j)
          if (path_[j] == '/' && Matches(t + 1, j + 1)) return true;
        return false;
      case Token::Range: {
        size_t j = i;
        if (j < n && path_[j] == '-') ++j;
        size_t digits = j;
        // Each length of the number is tried, as the next token may need the digits that remain:
        // "{1..20}5" matches "155" by taking "15", after "1" has failed. A "-" without digits
        // matches nothing.
        while (j < n && IsDigit(path_[j]) && j - digits < 18) {
          ++j;
          long value = std::strtol(std::string(path_.substr(i, j - i)).c_str(), nullptr, 10);
          if (value >= token.low && value <= token.high && Matches(t + 1, j)) return true;
        }
        return false;
      }
    }
    return false;
  }

  const std::vector<Token>& tokens_;
  std::string_view path_;
  std::vector<char> seen_;  // 0 not yet, 1 matches, 2 does not
};

// "\r" is among the blanks, so lines that end in CRLF parse like those that end in LF.
std::string Trim(std::string_view s) {
  size_t start = s.find_first_not_of(" \t\r\f\v");
  if (start == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(" \t\r\f\v");
  return std::string(s.substr(start, end - start + 1));
}

// The cast to unsigned char is needed, as std::tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// A path matches the section when any one of the alternatives matches it.
struct CompiledGlob {
  std::vector<std::vector<Token>> alternatives;
};

std::shared_ptr<const CompiledGlob> CompileSectionName(std::string_view glob) {
  if (glob.empty() || glob.size() > kLongestSectionName) return nullptr;
  std::string anchored;
  if (glob.find('/') == std::string_view::npos)
    anchored = "**/" + std::string(glob);
  else
    anchored = std::string(glob[0] == '/' ? glob.substr(1) : glob);
  std::vector<std::string> alternatives;
  if (!ExpandBraces(anchored, alternatives)) return nullptr;
  auto compiled = std::make_shared<CompiledGlob>();
  for (const std::string& alternative : alternatives)
    compiled->alternatives.push_back(Tokenize(alternative));
  return compiled;
}

// The size check is made for each alternative, so one that is too long does not keep a shorter one
// from matching.
bool SectionMatches(const CompiledGlob& glob, std::string_view path) {
  for (const std::vector<Token>& tokens : glob.alternatives) {
    // The matcher's table: a path and glob too long for it to be small are
    // not matched (no real section name comes near).
    if ((tokens.size() + 1) * (path.size() + 1) > kLargestMatchTable) continue;
    if (Matcher(tokens, path).Matches(0, 0)) return true;
  }
  return false;
}

// Compiles the glob at each call; for many paths, keep the result of CompileSectionName and call
// SectionMatches.
bool EditorConfigSectionMatches(std::string_view glob, std::string_view path) {
  std::shared_ptr<const CompiledGlob> compiled = CompileSectionName(glob);
  return compiled && SectionMatches(*compiled, path);
}

// Builds the chain of the parent folder first and appends this folder's own file, so each folder
// is read once however many files lie below it. A failure is not stored, so the next call tries
// the read again. On success `chain` points into chains_, whose map nodes stay put when other
// folders are added.
bool EditorConfigs::ChainOf(const std::string& folder, const Chain*& chain, std::string& error) {
  if (auto found = chains_.find(folder); found != chains_.end()) {
    chain = &found->second;
    return true;
  }
  Chain own;
  std::string path = (folder == "/" ? "" : folder) + "/.editorconfig";
  platform::ProjectFile read;
  platform::IoError ioError;
  bool root = false;
  if (platform::ReadProjectFile(path, read, ioError)) {
    auto file = std::make_shared<File>();
    file->path = path;
    file->folder = folder;
    std::string_view text = read.bytes;
    // A UTF-8 byte order mark would otherwise become part of the first line and hide a "root" key
    // or a section header there.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Section* section = nullptr;
    int number = 0;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string line = Trim(text.substr(start, end - start));
      start = end + 1;
      ++number;
      if (line.empty() || line[0] == '#' || line[0] == ';') continue;
      if (line[0] == '[' && line.back() == ']') {
        // A section whose name compiles to null is added all the same, so that its settings do not
        // land in the section before it. `section` is set again after each push_back, which may
        // move the earlier sections.
        file->sections.push_back({CompileSectionName(line.substr(1, line.size() - 2)), {}});
        section = &file->sections.back();
        continue;
      }
      size_t equals = line.find('=');
      if (equals == std::string::npos) continue;  // as editors do: not a setting, passed over
      std::string key = Lower(Trim(std::string_view(line).substr(0, equals)));
      std::string value = Lower(Trim(std::string_view(line).substr(equals + 1)));
      // "root" counts only before the first section, and the last such line decides. Below a
      // header, only end_of_line is kept.
      if (!section) {
        if (key == "root") file->root = value == "true";
      } else if (key == "end_of_line") {
        section->endOfLine.emplace_back(number, value);
      }
    }
    root = file->root;
    own.push_back(std::move(file));
  } else if (ioError.code != ENOENT) {
    // Only a missing file counts as having no settings; any other read error fails the lookup,
    // rather than choosing line ends without that file.
    error = path + ": cannot read: " + ioError.message;
    return false;
  }
  // An empty parent ends the climb, whether root = true cut it short or there is no folder above.
  // A parent equal to the folder itself ends it too, which keeps the recursion finite.
  std::string parent = root ? std::string() : platform::HostParentFolder(folder);
  Chain whole;
  if (!parent.empty() && parent != folder) {
    const Chain* above = nullptr;
    if (!ChainOf(parent, above, error)) return false;
    whole = *above;
  }
  whole.insert(whole.end(), own.begin(), own.end());
  chain = &(chains_[folder] = std::move(whole));
  return true;
}

bool EditorConfigs::LineEndsFor(const std::string& hostFile, EditorConfigChoice& choice,
                                std::string& error) {
  choice = {};
  std::string folder = platform::HostParentFolder(hostFile);
  if (folder.empty()) return true;
  const Chain* chain = nullptr;
  if (!ChainOf(folder, chain, error)) return false;
  for (const std::shared_ptr<const File>& file : *chain) {
    // The length of the folder and its separator: for "/p" it is 3, so "/p/src/a.c" is matched as
    // "src/a.c". The root folder already is its own separator.
    size_t cut = file->folder == "/" ? 1 : file->folder.size() + 1;
    if (hostFile.size() <= cut) continue;
    std::string_view relative = std::string_view(hostFile).substr(cut);
    for (const Section& section : file->sections) {
      if (section.endOfLine.empty() || !section.glob || !SectionMatches(*section.glob, relative))
        continue;
      // The chain runs from the farthest file to the nearest, and each match overwrites the whole
      // choice. A nearer "cr" therefore drops a farther "crlf": lineEnds becomes empty while
      // value, file and line still tell what was met.
      const auto& [line, value] = section.endOfLine.back();
      choice.value = value == "unset" ? std::string() : value;
      choice.file = file->path;
      choice.line = line;
      choice.lineEnds = value == "lf"     ? std::optional(LineEndChoice::Lf)
                        : value == "crlf" ? std::optional(LineEndChoice::CrLf)
                                          : std::nullopt;
    }
  }
  // After "unset" or an empty value, the file and line are cleared as well, so the result looks
  // the same as when no section matched.
  if (choice.value.empty()) choice = {};
  return true;
}

}  // namespace trimwell::cli
