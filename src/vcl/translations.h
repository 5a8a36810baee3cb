// The user's language on screen. The program's own texts come built in as
// ":/i18n/trimwell_<language>.qm"; Qt's own (message box buttons, the file
// dialogs) from Qt's translations folder. The program speaks the first of
// the user's languages it has texts for, and Qt's texts follow it there, so
// a box never asks in one language with buttons in another; for a language
// the program does not speak, Qt's texts follow the user's locale, as its
// dates and numbers do. With no translation at all (English, the C locale)
// every text stays exactly as written.
#pragma once

#include <QLocale>
#include <QString>

namespace trimwell::vcl {

// Installs the translations for `locale`'s languages; any installed before
// are removed first. Returns the program's language ("de"), or an empty
// text when it speaks none of them.
QString LoadTranslations(const QLocale& locale = QLocale::system());

// Removes the translations LoadTranslations installed.
void UnloadTranslations();

}  // namespace trimwell::vcl
