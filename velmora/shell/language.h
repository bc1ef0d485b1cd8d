#pragma once

// Language ids, language files and the texts of the chosen language on every window.
//
// A language file holds lines "<id>;<text>;<anything>" for the text ids 1001..kLastTextId. Lines
// that do not parse (empty, no or one ";", an id that is not a number or out of range) are skipped,
// so a stray empty line cannot leave every window showing numbers.

#include <QLocale>
#include <QString>
#include <cstdint>

class QWidget;

namespace plat {
class VbForm;
}

namespace velmora {

// Windows language id of a locale (1033 for one the table lacks).
int32_t lcidOfLocale(const QLocale& locale);

// Name of a language id for the Language menu ("" when the table has none).
QString lcidName(int32_t lcid);

// The locale of Qt's own translations for a language id: "zh_TW" for 1028, "zh_CN" for 2052;
// empty for English and for the languages Qt's own texts are not offered in.
QString qtLocaleOf(int32_t lcid);

// Legacy code page in which a language file of this id was written on the old system.
const char* legacyCodecOf(int32_t lcid);

// The data folder's "Language", which the language step seeds with the shipped files.
QString userLanguageFolder();
// The folder the language step walks and loads from: the user's folder when it holds a
// readable English file, else the shipped "Language" of the program folder, else the program
// folder itself.
QString languageFolder();

// The text id a tag or tool tip starts with, rounded; 0 when it starts with no number or with
// one beyond the range of int.
int leadingTextId(const QString& text);

// Reads <folder>/<name><extension> into the language table. False when the file cannot be
// read; the table then keeps what it held.
bool load_language(const QString& folder, const QString& name, const QString& extension);

// Puts the table's texts on one window: its caption (numeric Tag), labels, menus, tool-bar
// tool tips, and other controls whose Tag or tool tip starts with a text id.
void apply_language(plat::VbForm* window);

} // namespace velmora
