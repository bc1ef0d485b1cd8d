#pragma once

// Qt's own texts (the buttons of message boxes, the file and print dialogs) in the language the
// program shows, from the translations Qt installs (Debian's qt6-translations-l10n). Qt loads
// none by itself, so without this they stay English beside translated windows.

#include <QString>

namespace plat {

// Loads Qt's translations for a locale name such as "zh_TW" from Qt's translations folder
// (QLibraryInfo::TranslationsPath), in place of those loaded before; an empty name only removes
// them. False when the locale's file is missing or unreadable: Qt's texts are English then.
// Boxes and dialogs made afterwards show the new texts.
bool useQtTranslations(const QString& locale);

} // namespace plat
