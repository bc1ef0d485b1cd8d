#pragma once

#include <QByteArray>
#include <QString>

namespace plat {

// Texts are written as UTF-8 without a BOM. Reading accepts what the original program and its
// users left behind:
// - a UTF-8 BOM is stripped;
// - a UTF-16 BOM (Notepad's "Unicode") decodes the rest as UTF-16;
// - valid UTF-8 is read as UTF-8;
// - anything else goes through the fallback codec (an ICU name such as "windows-1252", "Big5",
//   "GBK"). An unknown or unavailable codec falls back to a built-in Windows-1252 table, so
//   a legacy file always opens.
QString decodeText(const QByteArray& bytes, const char* fallbackCodec = "windows-1252");

// True when the bytes are complete, well-formed UTF-8 (no overlongs, surrogates or a sequence
// cut off at the end).
bool isValidUtf8(const QByteArray& bytes);

} // namespace plat
