#pragma once

// Pictures of Kavex drawn in code: the window icon, the tool-button glyphs and the OK glyph.

#include <QIcon>
#include <QString>

namespace kavex {

QIcon programIcon();
QIcon okGlyph();
// "open", "save", "print", "logger", "tograph", "run", "stop", "help"; an empty icon otherwise.
QIcon toolGlyph(const QString& key);

} // namespace kavex
