/*
 * Looks texts up in Qt's translations and keeps the caller's bytes when the result is no
 * different. Text of several lines is cut at each CR, and every line has its digit runs replaced
 * by placeholders before the lookup and put back afterwards.
 */
#include "forms/translated.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cctype>

namespace trimwell {
namespace {

// The translation, or nothing when there is none: the text's own bytes are
// then kept (they need not be valid UTF-8, as a path in a text need not).
bool Lookup(const char* context, const std::string& text, QString& translation) {
  translation = QCoreApplication::translate(context, text.c_str());
  return translation != QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "9 seconds left" is looked up as "%1 seconds left", so one translation serves every count.
std::string TranslatedLine(const char* context, const std::string& line) {
  std::string pattern;
  QStringList numbers;
  for (size_t i = 0; i < line.size();) {
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
      pattern += line[i++];
      continue;
    }
    size_t end = i;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
    numbers << QString::fromStdString(line.substr(i, end - i));
    pattern += "%" + std::to_string(numbers.size());
    i = end;
  }
  QString translation;
  if (!Lookup(context, pattern, translation)) return line;
  // Each arg call fills the lowest placeholder left, so the numbers land correctly even where the
  // translation reorders them.
  for (const QString& number : numbers) translation = translation.arg(number);
  return translation.toStdString();
}

}  // namespace

std::string Translated(const char* context, const std::string& text) {
  QString translation;
  return Lookup(context, text, translation) ? translation.toStdString() : text;
}

std::string TranslatedLines(const char* context, const std::string& text) {
  std::string result;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\r', start);
    // On the last line end is npos, and substr cuts the oversized length to what remains.
    result += TranslatedLine(context, text.substr(start, end - start));
    if (end == std::string::npos) break;
    result += '\r';
    start = end + 1;
  }
  return result;
}

}  // namespace trimwell
