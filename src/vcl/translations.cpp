/*
 * Loads the program's translation first, then Qt's to match the language found, and keeps the
 * translators in one list for removal together.
 */
#include "vcl/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace trimwell::vcl {
namespace {

std::vector<std::unique_ptr<QTranslator>>& Installed() {
  static std::vector<std::unique_ptr<QTranslator>> translators;
  return translators;
}

bool Install(const QLocale& locale, const QString& name, const QString& folder) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, name, "_", folder)) return false;
  // Qt does not take ownership, so the list below keeps the translator alive.
  QCoreApplication::installTranslator(translator.get());
  Installed().push_back(std::move(translator));
  return true;
}

}  // namespace

QString LoadTranslations(const QLocale& locale) {
  UnloadTranslations();
  QString language;
  QLocale qtLocale = locale;
  if (Install(locale, "trimwell", ":/i18n")) {
    // The language found may not be the first wanted: with French before German and only German
    // texts built in, Qt's load as German too.
    qtLocale = QLocale(Installed().back()->language());
    language = QLocale::languageToCode(qtLocale.language());
  }
  Install(qtLocale, "qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return language;
}

void UnloadTranslations() {
  for (const auto& translator : Installed()) QCoreApplication::removeTranslator(translator.get());
  Installed().clear();
}

}  // namespace trimwell::vcl
