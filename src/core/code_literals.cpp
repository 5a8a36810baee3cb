#include "core/code_literals.h"

#include <cstring>
#include <string>

#include "platform/base/ascii.h"

namespace trimwell {
namespace {

using platform::StartsWithIgnoringAsciiCase;

bool WordStart(char c) {
  auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool WordByte(char c) {
  return WordStart(c) || (c >= '0' && c <= '9');
}

// JavaScript words after which a slash starts a regular expression.
bool RegexMayFollow(std::string_view word) {
  static constexpr std::string_view kWords[] = {"return", "typeof",     "case",  "do",     "else",
                                                "in",     "instanceof", "new",   "delete", "void",
                                                "throw",  "yield",      "await", "of"};
  for (std::string_view w : kWords)
    if (word == w) return true;
  return false;
}

class Tokenizer {
 public:
  Tokenizer(std::string_view text, SourceKind source)
      : t_(text), page_(source == SourceKind::Page) {
    if (!page_) outer_ = Outer::JsCode;
  }

  std::vector<KeptBreak> Run() {
    while (p_ < t_.size()) {
      if (php_ != Php::Off)
        PhpStep();
      else
        OuterStep();
    }
    return std::move(breaks_);
  }

 private:
  // What the text outside PHP is read as.
  enum class Outer {
    Html,
    HtmlComment,
    ScriptTag,  // inside <script ...>, up to its ">"
    JsCode,
    JsLineComment,
    JsBlockComment,
    JsSingle,
    JsDouble,
    JsTemplate,
    JsRegex,
    JsRegexClass,
  };
  enum class Php { Off, Code, LineComment, BlockComment, Single, Double, Backtick, Heredoc };

  // The length of the line end at `at` as the line model reads it (CR LF,
  // CR or LF); 0 when there is none.
  size_t LineEndAt(size_t at) const {
    if (at >= t_.size()) return 0;
    if (t_[at] == '\n') return 1;
    if (t_[at] != '\r') return 0;
    return at + 1 < t_.size() && t_[at + 1] == '\n' ? 2 : 1;
  }

  void Keep(size_t at, BlockKind kind, bool bytes) {
    if (!breaks_.empty() && breaks_.back().at == at) {
      breaks_.back().keepsBytes |= bytes;
      return;
    }
    breaks_.push_back({at, kind, bytes});
  }

  // Steps over the line end at p_, kept with `kind` when that is not None.
  void LineEnd(BlockKind kind, bool bytes) {
    if (kind != BlockKind::None) Keep(p_, kind, bytes);
    p_ += LineEndAt(p_);
  }

  bool At(std::string_view s) const { return t_.compare(p_, s.size(), s) == 0; }

  // ---- outside PHP ----

  void OuterStep() {
    if (page_ && outer_ != Outer::Html && t_[p_] == '<') {
      if (At("<?")) return OpenPhp();
      if (outer_ != Outer::HtmlComment && outer_ != Outer::ScriptTag &&
          StartsWithIgnoringAsciiCase(t_, p_, "</script")) {
        outer_ = Outer::Html;
        p_ += 8;
        return;
      }
    }
    switch (outer_) {
      case Outer::Html:
        return HtmlStep();
      case Outer::HtmlComment:
        if (At("-->")) {
          outer_ = Outer::Html;
          p_ += 3;
        } else {
          ++p_;
        }
        return;
      case Outer::ScriptTag:
        if (t_[p_] == '>') {
          outer_ = Outer::JsCode;
          regexOk_ = true;
        }
        ++p_;
        return;
      case Outer::JsCode:
        return JsCodeStep();
      case Outer::JsLineComment:
        if (LineEndAt(p_)) outer_ = Outer::JsCode;
        ++p_;
        return;
      case Outer::JsBlockComment:
        if (At("*/")) {
          outer_ = Outer::JsCode;
          p_ += 2;
        } else {
          ++p_;
        }
        return;
      case Outer::JsSingle:
      case Outer::JsDouble:
        return JsStringStep(outer_ == Outer::JsSingle ? '\'' : '"');
      case Outer::JsTemplate:
        return JsTemplateStep();
      case Outer::JsRegex:
      case Outer::JsRegexClass:
        return JsRegexStep();
    }
  }

  void HtmlStep() {
    const void* found = std::memchr(t_.data() + p_, '<', t_.size() - p_);
    if (!found) {
      p_ = t_.size();
      return;
    }
    p_ = static_cast<size_t>(static_cast<const char*>(found) - t_.data());
    if (At("<?")) return OpenPhp();
    if (At("<!--")) {
      outer_ = Outer::HtmlComment;
      p_ += 4;
      return;
    }
    if (StartsWithIgnoringAsciiCase(t_, p_, "<script")) {
      size_t next = p_ + 7;
      char c = next < t_.size() ? t_[next] : '>';
      if (c == '>' || c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\n' || c == '/') {
        outer_ = Outer::ScriptTag;
        p_ = next;
        return;
      }
    }
    ++p_;
  }

  void JsCodeStep() {
    char c = t_[p_];
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\f' || c == '\v') {
      ++p_;
      return;
    }
    if (WordByte(c) || c == '$') {
      size_t start = p_;
      while (p_ < t_.size() && (WordByte(t_[p_]) || t_[p_] == '$')) ++p_;
      regexOk_ = RegexMayFollow(t_.substr(start, p_ - start));
      return;
    }
    ++p_;
    switch (c) {
      case '\'':
        outer_ = Outer::JsSingle;
        return;
      case '"':
        outer_ = Outer::JsDouble;
        return;
      case '`':
        outer_ = Outer::JsTemplate;
        return;
      case '/':
        if (p_ < t_.size() && t_[p_] == '/') {
          outer_ = Outer::JsLineComment;
        } else if (p_ < t_.size() && t_[p_] == '*') {
          outer_ = Outer::JsBlockComment;
          ++p_;
        } else if (regexOk_) {
          outer_ = Outer::JsRegex;
        } else {
          regexOk_ = true;
        }
        return;
      case '{':
        jsBraces_.push_back(false);
        regexOk_ = true;
        return;
      case '}':
        if (!jsBraces_.empty() && jsBraces_.back()) {
          jsBraces_.pop_back();
          outer_ = Outer::JsTemplate;
          return;
        }
        if (!jsBraces_.empty()) jsBraces_.pop_back();
        regexOk_ = true;
        return;
      case ')':
      case ']':
        regexOk_ = false;
        return;
      case '<':
        // "<!--" comments out the rest of the line in a script.
        if (At("!--")) outer_ = Outer::JsLineComment;
        regexOk_ = true;
        return;
      default:
        regexOk_ = true;
    }
  }

  void JsStringStep(char quote) {
    char c = t_[p_];
    if (c == '\\') {
      ++p_;
      // A backslash before a line end continues the string on the next
      // line, whose leading bytes are part of it.
      if (LineEndAt(p_)) return LineEnd(BlockKind::JsString, true);
      if (p_ < t_.size()) ++p_;
      return;
    }
    if (c == quote || c == '\r' || c == '\n') {  // a line end ends an unclosed string
      outer_ = Outer::JsCode;
      regexOk_ = false;
    }
    ++p_;
  }

  void JsTemplateStep() {
    char c = t_[p_];
    if (c == '\\') {
      ++p_;
      if (LineEndAt(p_)) return LineEnd(BlockKind::JsString, true);
      if (p_ < t_.size()) ++p_;
      return;
    }
    if (LineEndAt(p_)) return LineEnd(BlockKind::JsString, true);
    ++p_;
    if (c == '`') {
      outer_ = Outer::JsCode;
      regexOk_ = false;
    } else if (c == '$' && p_ < t_.size() && t_[p_] == '{') {
      ++p_;
      jsBraces_.push_back(true);
      outer_ = Outer::JsCode;
      regexOk_ = true;
    }
  }

  void JsRegexStep() {
    char c = t_[p_];
    if (LineEndAt(p_)) {  // not a regular expression after all
      outer_ = Outer::JsCode;
      return;
    }
    ++p_;
    if (c == '\\') {
      if (p_ < t_.size() && !LineEndAt(p_)) ++p_;
    } else if (outer_ == Outer::JsRegexClass) {
      if (c == ']') outer_ = Outer::JsRegex;
    } else if (c == '[') {
      outer_ = Outer::JsRegexClass;
    } else if (c == '/') {
      outer_ = Outer::JsCode;
      regexOk_ = false;
    }
  }

  // ---- PHP ----

  void OpenPhp() {
    php_ = Php::Code;
    p_ += 2;
  }

  // At "?>": back to the text outside. PHP eats a line end right after the
  // tag, and prints the next line as it stands.
  void ClosePhp() {
    php_ = Php::Off;
    phpBraces_.clear();
    p_ += 2;
    if (LineEndAt(p_)) LineEnd(BlockKind::PhpOutput, false);
  }

  void PhpStep() {
    switch (php_) {
      case Php::Code:
        return PhpCodeStep();
      case Php::LineComment:
        if (At("?>")) return ClosePhp();
        if (LineEndAt(p_)) php_ = Php::Code;
        ++p_;
        return;
      case Php::BlockComment:
        if (At("*/")) {
          php_ = Php::Code;
          p_ += 2;
        } else {
          ++p_;
        }
        return;
      case Php::Single:
        return PhpQuotedStep('\'');
      case Php::Double:
        return PhpQuotedStep('"');
      case Php::Backtick:
        return PhpQuotedStep('`');
      case Php::Heredoc:
        return HeredocLine();
      case Php::Off:
        return;
    }
  }

  void PhpCodeStep() {
    char c = t_[p_];
    if (WordStart(c)) {
      size_t start = p_;
      while (p_ < t_.size() && WordByte(t_[p_])) ++p_;
      if (StartsWithIgnoringAsciiCase(t_, start, "__halt_compiler") && p_ - start == 15) Halt();
      return;
    }
    switch (c) {
      case '?':
        if (At("?>")) return ClosePhp();
        break;
      case '\'':
        php_ = Php::Single;
        break;
      case '"':
        php_ = Php::Double;
        break;
      case '`':
        php_ = Php::Backtick;
        break;
      case '#':
        if (p_ + 1 >= t_.size() || t_[p_ + 1] != '[') php_ = Php::LineComment;
        break;
      case '/':
        if (At("//")) {
          php_ = Php::LineComment;
        } else if (At("/*")) {
          php_ = Php::BlockComment;
          ++p_;
        }
        break;
      case '<':
        if (At("<<<") && HeredocOpener()) return;
        break;
      case '{':
        phpBraces_.push_back(Php::Code);
        break;
      case '}':
        if (!phpBraces_.empty()) {
          php_ = phpBraces_.back();
          phpBraces_.pop_back();
        }
        break;
      default:
        break;
    }
    ++p_;
  }

  void PhpQuotedStep(char quote) {
    char c = t_[p_];
    if (LineEndAt(p_)) return LineEnd(BlockKind::PhpString, true);
    ++p_;
    if (c == '\\') {
      if (LineEndAt(p_)) return LineEnd(BlockKind::PhpString, true);
      if (p_ < t_.size()) ++p_;
    } else if (c == quote) {
      php_ = Php::Code;
    } else if (quote != '\'' && p_ < t_.size() &&
               ((c == '{' && t_[p_] == '$') || (c == '$' && t_[p_] == '{'))) {
      // "{$expr}" and "${expr}" hold code, strings in it included, up to
      // their closing brace.
      phpBraces_.push_back(php_);
      php_ = Php::Code;
      if (c == '$') ++p_;
    }
  }

  // At "<<<": a heredoc or nowdoc opener ("<<<ID", "<<< ID", "<<<\"ID\"",
  // "<<<'ID'") right before a line end starts a body. The body's lines and
  // line ends up to the closing identifier are its value; the closing line's
  // indentation is taken off every body line, so it stays too.
  bool HeredocOpener() {
    size_t q = p_ + 3;
    while (q < t_.size() && (t_[q] == ' ' || t_[q] == '\t')) ++q;
    char quote = q < t_.size() && (t_[q] == '"' || t_[q] == '\'') ? t_[q] : 0;
    if (quote) ++q;
    size_t start = q;
    if (q >= t_.size() || !WordStart(t_[q])) return false;
    while (q < t_.size() && WordByte(t_[q])) ++q;
    size_t end = q;
    if (quote && (q >= t_.size() || t_[q++] != quote)) return false;
    if (!LineEndAt(q)) return false;
    heredocId_.assign(t_.data() + start, end - start);
    php_ = Php::Heredoc;
    p_ = q;
    LineEnd(BlockKind::Heredoc, false);
    return true;
  }

  // At a line's start inside a heredoc body: the closing identifier (after
  // blanks, and no identifier byte after it) ends the body; any other line
  // is kept with its line end.
  void HeredocLine() {
    size_t q = p_;
    while (q < t_.size() && (t_[q] == ' ' || t_[q] == '\t')) ++q;
    if (t_.compare(q, heredocId_.size(), heredocId_) == 0) {
      size_t after = q + heredocId_.size();
      if (after >= t_.size() || !WordByte(t_[after])) {
        php_ = Php::Code;
        p_ = after;
        return;
      }
    }
    while (q < t_.size() && !LineEndAt(q)) ++q;
    p_ = q;
    if (p_ < t_.size()) LineEnd(BlockKind::Heredoc, true);
  }

  // After __halt_compiler the rest of the file is data that the script may
  // read: every line of it stays as it is.
  void Halt() {
    for (; p_ < t_.size(); ++p_) {
      if (size_t n = LineEndAt(p_)) {
        Keep(p_, BlockKind::PhpString, true);
        p_ += n - 1;
      }
    }
  }

  std::string_view t_;
  bool page_;
  size_t p_ = 0;
  Outer outer_ = Outer::Html;
  Php php_ = Php::Off;
  bool regexOk_ = true;
  std::vector<bool> jsBraces_;  // open JavaScript braces; true for a template's "${"
  std::vector<Php> phpBraces_;  // open PHP braces: the state each returns to
  std::string heredocId_;
  std::vector<KeptBreak> breaks_;
};

}  // namespace

std::vector<KeptBreak> FindKeptBreaks(std::string_view text, SourceKind source) {
  return Tokenizer(text, source).Run();
}

SourceKind SourceKindOf(std::string_view path) {
  for (std::string_view ext : {".js", ".mjs", ".cjs"})
    if (path.size() > ext.size() &&
        StartsWithIgnoringAsciiCase(path, path.size() - ext.size(), ext))
      return SourceKind::Script;
  return SourceKind::Page;
}

}  // namespace trimwell
