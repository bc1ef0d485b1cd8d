#pragma once

#include <QList>
#include <QString>

namespace plat {

struct WriteError;

// Sequential files by file number, as the programs' Open / Print # / Write # / Line Input # /
// Input # / EOF / Close / FreeFile use them. Numbers are per process, 1..511.
//
// - Input reads and decodes the whole file at open (decodeText: UTF-8, else Windows-1252 or the
//   given codec), so later changes to the file are not seen.
// - Output writes through a SafeFile: a temporary file that replaces the target only at close,
//   so a half-written file never replaces a good one, and a target that is not a regular file
//   is refused. Closing (FileClose / FileCloseAll) commits; a number still open when the
//   process ends is discarded.
// - Append writes straight to the file through an AppendFile, every line at once: log records
//   must survive a crash. A line that cannot be written whole is not written at all.
//
// Every call that writes can say why it failed (a WriteError: full disk, not a regular file,
// cannot be created...), so that the caller can tell the user.
// Everything is written as UTF-8 with CR LF line ends.
enum class OpenMode { Input, Output, Append };

// Lowest number 1..511 not open; 0 when all are taken.
int FreeFile();

// False when the number is out of range or in use, the file is missing or unreadable (Input),
// or cannot be created (Output, Append; folders are not created). Output truncates (at close),
// Append creates the file when missing. fallbackCodec decodes an Input file that is not UTF-8.
bool FileOpen(int no, const QString& path, OpenMode mode,
              const char* fallbackCodec = "windows-1252");
// The same, saying in *error why an Output or Append file could not be opened.
bool FileOpen(int no, const QString& path, OpenMode mode, WriteError* error);
bool FileOpen(int no, const QString& path, OpenMode mode, const char* fallbackCodec,
              WriteError* error);
bool FileIsOpen(int no);
// Closing a number that is not open is a no-op returning true; false when committing an Output
// file failed (the target then stays as it was) or an Append file cannot be flushed to the
// disk. The number is closed anyway; *error says why.
bool FileClose(int no, WriteError* error = nullptr);
void FileCloseAll();

// Print #n, text : text + CR LF. False for a number not open for Output/Append or a write error.
bool PrintLine(int no, const QString& text, WriteError* error = nullptr);

// Write #n: items separated by ",", texts in double quotes (no escaping: pass outside text
// through sanitizeForWrite), numbers bare, CR LF at the end.
struct WriteItem {
    QString text;
    bool quoted = true;

    static WriteItem bare(const QString& text) { return {text, false}; }
    // Shortest text that reads back to the same value, always with "." as decimal separator.
    static WriteItem number(double value);
    static WriteItem number(qint64 value);
};
bool WriteLine(int no, const QList<WriteItem>& items, WriteError* error = nullptr);

// '"' becomes '\'', control characters become ' ', so a text cannot break a Write # field.
QString sanitizeForWrite(QString s);

// Next line without its line end (CR LF, LF or a lone CR). False at EOF, for a number not open
// for Input, or after the last line.
bool LineInput(int no, QString& line);

// Input #n: the next comma-separated item. An item ends at "," or the line end; a quoted item
// may hold commas (quotes removed; anything between the closing quote and the next delimiter is
// dropped); blanks around items are trimmed; a blank line is one empty item, and "a," is two
// items. False at EOF or for a number not open for Input.
bool InputItem(int no, QString& item);

// True at the end of an Input file, and for a number not open for Input.
bool Eof(int no);

} // namespace plat
