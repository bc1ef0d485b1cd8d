/*
 * A process-wide table of numbered files, 1 to 511, with BASIC-style calls: Input reads and
 * decodes the whole file at open, Output writes through a SafeFile committed at close, and Append
 * goes through an AppendFile. Every public call takes the table's single mutex, so calls from
 * several threads run one at a time. Input handles keep the decoded text and a position that
 * LineInput and InputItem advance and Eof tests. Writes go out as UTF-8 lines ending in CR LF.
 * Calls that take a WriteError first reset it, then fill it on failure.
 */
#include "platform/vbfile.h"

#include "platform/safefile.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <charconv>
#include <memory>
#include <mutex>

namespace plat {

namespace {

// Slot 0 of the table is never used, so a number indexes entries directly; FreeFile uses 0 to mean
// every number is taken.
constexpr int kMaxFileNumber = 511;

struct Handle {
    OpenMode mode = OpenMode::Input;
    // Input: the decoded file and the read position in it.
    QString text;
    qsizetype pos = 0;
    // Input #: the last item ended at a comma, so one more (possibly empty) item follows even
    // when the file ends right after it.
    bool itemPending = false;
    // Output mode sets only output, Append only append, Input neither; writeBytes and closeHandle
    // pick the mode by which pointer is set.
    std::unique_ptr<SafeFile> output;
    std::unique_ptr<AppendFile> append;
};

// The one table of open numbers for the process.
struct Table {
    std::mutex lock;
    std::array<std::unique_ptr<Handle>, kMaxFileNumber + 1> entries;
};

// A function-local static, so the table is built on first use, and C++ makes that first
// construction thread-safe.
Table& table() {
    static Table t;
    return t;
}

bool inRange(int no) {
    return no >= 1 && no <= kMaxFileNumber;
}

Handle* find(Table& t, int no) {
    return inRange(no) ? t.entries[no].get() : nullptr;
}

Handle* findInput(Table& t, int no) {
    Handle* h = find(t, no);
    return h && h->mode == OpenMode::Input ? h : nullptr;
}

void report(WriteError* error, const WriteError& e) {
    if (error) *error = e;
}

// An empty slot counts as a successful close. The slot is reset even when the commit or flush
// fails, so the number is free again either way.
bool closeHandle(std::unique_ptr<Handle>& slot, WriteError* error = nullptr) {
    report(error, {});
    if (!slot) return true;
    bool ok = true;
    if (slot->output) {
        ok = slot->output->commit();
        report(error, slot->output->writeError());
    }
    if (slot->append) {
        // Each append said at once whether it failed; the close reports only its own flush.
        ok = slot->append->close();
        report(error, slot->append->writeError());
    }
    slot.reset();
    return ok;
}

// The caller must hold the table lock. A short SafeFile write counts as a failure, just like an
// error.
bool writeBytes(Table& t, int no, const QByteArray& bytes, WriteError* error) {
    report(error, {});
    Handle* h = find(t, no);
    if (h && h->output) {
        if (h->output->write(bytes) == bytes.size()) return true;
        report(error, h->output->writeError());
        return false;
    }
    if (h && h->append) {
        if (h->append->append(bytes)) return true;
        report(error, h->append->writeError());
        return false;
    }
    // Not open for writing: as a file that cannot be written.
    report(error, {WriteFailure::WriteFailed, EBADF});
    return false;
}

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Index of the line end at or after pos (text size when the last line has none).
qsizetype lineEndFrom(const QString& text, qsizetype pos) {
    while (pos < text.size() && !isLineEnd(text.at(pos)))
        ++pos;
    return pos;
}

// Position after the line end at pos: CR LF, LF or a lone CR.
qsizetype skipLineEnd(const QString& text, qsizetype pos) {
    // CR is taken before LF, so "\r\n" is one line end, but "\n\r" is two: the LF ends this line
    // and the CR then ends an empty one.
    if (pos < text.size() && text.at(pos) == QLatin1Char('\r')) ++pos;
    if (pos < text.size() && text.at(pos) == QLatin1Char('\n')) ++pos;
    return pos;
}

// Only spaces and tabs are trimmed; other whitespace stays in the item.
QString trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    return s.sliced(b, e - b).toString();
}

} // namespace

// The lowest free number is only reported, not reserved, so another FileOpen may take it before
// the caller does.
int FreeFile() {
    Table& t = table();
    std::lock_guard guard(t.lock);
    for (int no = 1; no <= kMaxFileNumber; ++no)
        if (!t.entries[no]) return no;
    return 0;
}

bool FileOpen(int no, const QString& path, OpenMode mode, const char* fallbackCodec) {
    return FileOpen(no, path, mode, fallbackCodec, nullptr);
}

bool FileOpen(int no, const QString& path, OpenMode mode, WriteError* error) {
    return FileOpen(no, path, mode, "windows-1252", error);
}

bool FileOpen(int no, const QString& path, OpenMode mode, const char* fallbackCodec,
              WriteError* error) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    report(error, {});
    // Out of range, already taken, or an empty path all fail as CannotCreate; errno is EBUSY only
    // in the taken case.
    if (!inRange(no) || t.entries[no] || path.isEmpty()) {
        report(error, {WriteFailure::CannotCreate, inRange(no) && !path.isEmpty() ? EBUSY : 0});
        return false;
    }

    // The handle enters the table only after the open succeeds, so a failed open leaves the number
    // free.
    auto h = std::make_unique<Handle>();
    h->mode = mode;
    const QFileInfo info(path);
    switch (mode) {
    case OpenMode::Input: {
        // Input failures (no regular file, unreadable) return false with the error left at its
        // reset state.
        if (!info.isFile()) return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = file.readAll();
        // A read error fails the open, so a partly read file is never decoded.
        if (file.error() != QFileDevice::NoError) return false;
        h->text = decodeText(bytes, fallbackCodec);
        break;
    }
    case OpenMode::Output:
        h->output = std::make_unique<SafeFile>(path);
        if (!h->output->open(QIODevice::WriteOnly)) {
            report(error, h->output->writeError());
            return false;
        }
        break;
    case OpenMode::Append:
        h->append = std::make_unique<AppendFile>(path);
        if (!h->append->open()) {
            report(error, h->append->writeError());
            return false;
        }
        break;
    }
    t.entries[no] = std::move(h);
    return true;
}

bool FileIsOpen(int no) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    return find(t, no) != nullptr;
}

bool FileClose(int no, WriteError* error) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    report(error, {});
    // Closing an out-of-range number does nothing and counts as success.
    if (!inRange(no)) return true;
    return closeHandle(t.entries[no], error);
}

void FileCloseAll() {
    Table& t = table();
    std::lock_guard guard(t.lock);
    for (auto& slot : t.entries)
        closeHandle(slot);
}

bool PrintLine(int no, const QString& text, WriteError* error) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    return writeBytes(t, no, text.toUtf8() + "\r\n", error);
}

WriteItem WriteItem::number(double value) {
    char buf[64];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // double, e.g. 0.1 gives "0.1" and 1e21 gives "1e+21".
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return bare(QString::fromLatin1(buf, res.ptr - buf));
}

WriteItem WriteItem::number(qint64 value) {
    return bare(QString::number(value));
}

// Items are joined with commas, and quoted items are wrapped without escaping, e.g. quoted a and
// the number 3 give "a",3; an inner quote would end the item early for InputItem.
bool WriteLine(int no, const QList<WriteItem>& items, WriteError* error) {
    QString line;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) line += QLatin1Char(',');
        const WriteItem& item = items.at(i);
        if (item.quoted)
            line += QLatin1Char('"') + item.text + QLatin1Char('"');
        else
            line += item.text;
    }
    Table& t = table();
    std::lock_guard guard(t.lock);
    return writeBytes(t, no, line.toUtf8() + "\r\n", error);
}

// Quotes become apostrophes and control characters (tab, CR, LF included) become spaces, so a
// quoted item neither ends early nor splits its line when read back by InputItem.
QString sanitizeForWrite(QString s) {
    for (QChar& c : s) {
        if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return s;
}

// The line comes back without its end, so "a\r\n" yields one line, "a", and then false.
bool LineInput(int no, QString& line) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    Handle* h = findInput(t, no);
    if (!h || h->pos >= h->text.size()) return false;
    const qsizetype end = lineEndFrom(h->text, h->pos);
    line = h->text.sliced(h->pos, end - h->pos);
    h->pos = skipLineEnd(h->text, end);
    h->itemPending = false;
    return true;
}

// Trace for 1, "x,y" ,z CR LF: first "1" (comma at 1, pos 2); then the quote at 3 closes at 7,
// giving x,y, and the blank up to the comma at 9 is skipped (pos 10); then "z" reaches the line
// end, so pos moves past CR LF.
bool InputItem(int no, QString& item) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    Handle* h = findInput(t, no);
    if (!h) return false;
    const QString& text = h->text;
    qsizetype p = h->pos;
    // Text that ends right after a comma, as in "a,", still yields one final empty item.
    if (p >= text.size()) {
        if (!h->itemPending) return false;
        h->itemPending = false;
        item.clear();
        return true;
    }

    while (p < text.size() && isBlank(text.at(p)))
        ++p;
    const qsizetype lineEnd = lineEndFrom(text, p);
    qsizetype delimiter;
    if (p < lineEnd && text.at(p) == QLatin1Char('"')) {
        qsizetype close = text.indexOf(QLatin1Char('"'), p + 1);
        // An unclosed quote takes the rest of the line as the item.
        if (close < 0 || close > lineEnd) close = lineEnd;
        item = text.sliced(p + 1, close - p - 1);
        delimiter = close < lineEnd ? close + 1 : lineEnd;
        while (delimiter < lineEnd && text.at(delimiter) != QLatin1Char(','))
            ++delimiter;
    } else {
        delimiter = p;
        while (delimiter < lineEnd && text.at(delimiter) != QLatin1Char(','))
            ++delimiter;
        item = trimBlanks(QStringView(text).sliced(p, delimiter - p));
    }

    // An item with no comma before the line end finishes the line, so the next item starts on the
    // next line.
    h->itemPending = delimiter < lineEnd;
    h->pos = h->itemPending ? delimiter + 1 : skipLineEnd(text, lineEnd);
    return true;
}

bool Eof(int no) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    Handle* h = findInput(t, no);
    // A number that is not open for input also counts as at its end.
    return !h || (h->pos >= h->text.size() && !h->itemPending);
}

} // namespace plat
