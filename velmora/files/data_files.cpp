/*
 * Saves a data table as a quoted fixed-width text file or as an .xls sheet, and reads both back
 * into grid rows. Both formats use the same fourteen fields, which kFieldSource maps onto ten grid
 * cells plus four type letters; fieldText and storeRecord are the two directions of that mapping.
 * The text reader splits the file into trimmed items and groups them by fourteen. It checks the
 * first group against the header, takes rows until the "T1 MAX :" label, then checks the closing
 * block. The spreadsheet reader streams rows through SheetSink, which checks the heads in sheet
 * row 4, converts the data rows through a cache shared across rows, and hands them over in batches
 * with stepped progress.
 */
#include "velmora/files/data_files.h"

#include "platform/safefile.h"
#include "platform/vbfile.h"
#include "platform/vbfmt.h"
#include "velmora/shared/module1.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <string>
#include <unordered_map>

namespace velmora::files {

// Each width equals the length of the header text at the same index ("NO    " is 6, "Date      "
// is 10, "Unit" is 4), so the header line lines up with the separator and data lines.
const std::array<int, kTxtFields> kTxtWidths = {6, 10, 10, 6, 7, 6, 7, 6, 7, 6, 7, 6, 6, 4};

// read_txt_file trims these before comparing them with the file's first fourteen items, so only
// the words must match, not the padding.
const std::array<QString, kTxtFields> kTxtHeader = {
    QStringLiteral("NO    "),  QStringLiteral("Date      "), QStringLiteral("Time      "),
    QStringLiteral("  T1  "),  QStringLiteral("T1 Type"),    QStringLiteral("  T2  "),
    QStringLiteral("T2 Type"), QStringLiteral("  T3  "),     QStringLiteral("T3 Type"),
    QStringLiteral("  T4  "),  QStringLiteral("T4 Type"),    QStringLiteral("T1-T2 "),
    QStringLiteral("T3-T4 "),  QStringLiteral("Unit")};

// Widths in characters for columns A..N, in the same field order as the text file.
const std::array<double, kTxtFields> kXlsWidths = {6, 12, 10, 8, 10, 8, 10, 8, 10, 8, 10, 8, 8, 8};

// SheetSink compares the trimmed plain text of each cell in sheet row 4 with these, so any other
// head text makes the workbook Foreign.
const std::array<QString, kTxtFields> kXlsHeads = {
    QStringLiteral("NO"),      QStringLiteral("Date"),    QStringLiteral("Time"),
    QStringLiteral("T1"),      QStringLiteral("T1 Type"), QStringLiteral("T2"),
    QStringLiteral("T2 Type"), QStringLiteral("T3"),      QStringLiteral("T3 Type"),
    QStringLiteral("T4"),      QStringLiteral("T4 Type"), QStringLiteral("T1-T2"),
    QStringLiteral("T3-T4"),   QStringLiteral("Unit")};

namespace {

// Where the fourteen fields of a record come from: a grid column (0..9), or -1 - n for the
// type letter of channel n.
constexpr std::array<int, kTxtFields> kFieldSource = {0, 1, 2, 3, -1, 4, -2, 5, -3, 6, -4, 7, 8, 9};

// Field 4 has source -1 and yields letters[0] (the T1 letter); field 5 has source 4 and yields
// row[4] (the T2 reading).
QString fieldText(const DataTable& t, const GridRow& row, int field) {
    const int source = kFieldSource[size_t(field)];
    return source >= 0 ? row[size_t(source)] : t.letters[size_t(-1 - source)];
}

// A record of fourteen texts back into grid cells and letters.
void storeRecord(const QStringList& fields, GridRow& row, std::array<QString, 4>& letters) {
    // The letters are overwritten by every record, so after a whole file they hold those of the
    // last row.
    for (int f = 0; f < kTxtFields; ++f) {
        const int source = kFieldSource[size_t(f)];
        if (source >= 0)
            row[size_t(source)] = fields.value(f);
        else
            letters[size_t(-1 - source)] = fields.value(f);
    }
}

// "%1" takes the channel number 1..4; the reader ends the rows at the T1 label and checks for the
// T3 label in the next group.
const QString kMaxLabel = QStringLiteral("T%1 MAX :");
const QString kMinLabel = QStringLiteral("T%1 MIN :");

// Rows and letters stay empty, so a failed read never carries partial data.
ReadResult failure(ReadStatus s, const QString& detail) {
    ReadResult r;
    r.status = s;
    r.detail = detail;
    return r;
}

// A separator field: nothing but "=".
bool isSeparator(const QString& item) {
    // An empty item (a blank line or an empty field) is not a separator; the check after the
    // closing block accepts such items instead.
    if (item.isEmpty()) return false;
    for (QChar c : item)
        if (c != QLatin1Char('=')) return false;
    return true;
}

} // namespace

// ---- text data file ----

QStringList txt_data_fields(const DataTable& t, int index) {
    // Precondition: index lies in 0..rows-1.
    QStringList fields;
    const GridRow& row = t.rows[size_t(index)];
    for (int f = 0; f < kTxtFields; ++f)
        fields << fieldText(t, row, f).leftJustified(kTxtWidths[size_t(f)], QLatin1Char(' '));
    return fields;
}

// Example: three rows give 2 + 3 + 1 + 12 = 18 lines, since each of the four channels adds a MAX,
// a MIN and a blank line.
QList<QStringList> txt_lines(const DataTable& t) {
    QList<QStringList> lines;
    QStringList header, separator;
    for (int f = 0; f < kTxtFields; ++f) {
        header << kTxtHeader[size_t(f)];
        // Each separator field is "=" repeated to its width, e.g. "======" for width 6, which
        // isSeparator recognises after trimming.
        separator << QString(kTxtWidths[size_t(f)], QLatin1Char('='));
    }
    lines << header << separator;
    for (int i = 0; i < int(t.rows.size()); ++i)
        lines << txt_data_fields(t, i);
    lines << separator;
    for (int n = 0; n < 4; ++n) {
        const auto k = size_t(n);
        // Extreme lines hold three fields, not fourteen. Counting the blank line's single field as
        // one item, the block is 4 × 7 = 28 items: two groups of fourteen, with "T3 MAX :" exactly
        // fourteen items after "T1 MAX :".
        lines << QStringList{kMaxLabel.arg(n + 1), t.maxText[k], t.maxTime[k]};
        lines << QStringList{kMinLabel.arg(n + 1), t.minText[k], t.minTime[k]};
        lines << QStringList{QString()};
    }
    return lines;
}

plat::WriteError write_txt_file(const QString& path, const DataTable& t,
                                const RowProgress& progress) {
    const int no = plat::FreeFile();
    // FreeFile returns 0 when no file number is free; this is reported as EMFILE, too many open
    // files.
    if (no == 0) return {plat::WriteFailure::CannotCreate, EMFILE};
    plat::WriteError error;
    if (!plat::FileOpen(no, path, plat::OpenMode::Output, &error)) return error;
    const QList<QStringList> lines = txt_lines(t);
    // The header and the first separator come before the data lines.
    const int firstData = 2;
    for (int i = 0; i < lines.size(); ++i) {
        QList<plat::WriteItem> items;
        for (const QString& field : lines[i])
            items << plat::WriteItem{plat::sanitizeForWrite(field), true};
        // After a failed write the rest would fail too; the close below reports it.
        if (!plat::WriteLine(no, items)) break;
        const int row = i - firstData + 1;
        if (progress && row >= 1 && row <= int(t.rows.size())) progress(row);
    }
    // Committing replaces the old file; after a failed write the old one stays as it was.
    plat::FileClose(no, &error);
    return error;
}

ReadResult read_txt_file(const QString& path, const ReadProgress& progress) {
    const QFileInfo info(path);
    // The checks run from cheapest to dearest and give a distinct status each, all before the file
    // is opened.
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return failure(ReadStatus::NotFound, QStringLiteral("The file does not exist."));
    const qint64 size = info.size();
    if (size == 0) return failure(ReadStatus::Empty, QStringLiteral("The file is empty."));
    if (size > kMaxTxtBytes)
        return failure(ReadStatus::TooLarge,
                       QStringLiteral("The file is far larger than any data file."));
    const int no = plat::FreeFile();
    if (no == 0 || !plat::FileOpen(no, path, plat::OpenMode::Input))
        return failure(ReadStatus::Unreadable, QStringLiteral("The file cannot be read."));
    QStringList items;
    QString item;
    while (plat::InputItem(no, item))
        items << vb::Trim(item);
    plat::FileClose(no);

    // Example: three rows give 14 + 14 + 42 + 14 + 28 = 112 items, 8 groups. Items past the last
    // whole group belong to none; only the blank check below looks at them.
    const qsizetype groups = items.size() / kTxtFields;
    auto group = [&items](qsizetype g) { return items.mid(g * kTxtFields, kTxtFields); };
    QStringList header;
    for (const QString& h : kTxtHeader)
        header << vb::Trim(h);
    if (groups == 0 || group(0) != header)
        return failure(ReadStatus::Foreign,
                       QStringLiteral("The file is not a data file saved by this program."));
    const ReadResult truncated = failure(
        ReadStatus::Truncated, QStringLiteral("The file is incomplete: its end is missing."));
    const ReadResult damaged =
        failure(ReadStatus::Damaged,
                QStringLiteral("The file is damaged: a line in it is not a line of a data file."));

    // Separators and rows up to the two groups of extremes that close the file.
    ReadResult out;
    // An estimate of bytes consumed (field text plus two quotes and a comma), clamped to the real
    // size before reporting.
    qint64 done = 0;
    qsizetype g = 1;
    for (; g < groups; ++g) {
        const QStringList fields = group(g);
        for (const QString& f : fields)
            done += f.size() + 3; // quotes and comma, about what a field takes in the file
        if (progress) progress(std::min(done, size), size);
        // The first group that starts with the T1 MAX label ends the rows; g then indexes it.
        if (fields.first() == kMaxLabel.arg(1)) break;
        if (isSeparator(fields.first())) continue;
        // Each row starts with its record number; any other first field is neither row, separator
        // nor label.
        if (!vb::IsNumeric(fields.first())) return damaged;
        GridRow row;
        storeRecord(fields, row, out.letters);
        out.rows.push_back(row);
    }
    // The T3/T4 half of the block must follow as group g + 1. If the label never came, g equals
    // groups. Example: label at g = 6 of 8 groups passes; at g = 7 the file is Truncated.
    if (g + 1 >= groups) return truncated;
    // The T3 label sits at the first item of the group after the T1 label, so any other item here
    // means the block was altered.
    if (items[(g + 1) * kTxtFields] != kMaxLabel.arg(3)) return damaged;
    // After them only blank lines.
    for (qsizetype i = (g + 2) * kTxtFields; i < items.size(); ++i)
        if (!items[i].isEmpty()) return damaged;
    // Reports completion even though the per-group estimate may stop short of the size.
    if (progress) progress(size, size);
    return out;
}

// ---- spreadsheet data file ----

plat::XlsWriter xls_sheet(const DataTable& t, const RowProgress& progress) {
    // Sheet rows are 0-based here: 0 holds MAX/MIN, 1 the extreme, 2 its time, 3 the heads, and 4
    // + i data row i.
    plat::XlsWriter w;
    w.setRowHeight(kXlsRowHeight);
    for (int c = 0; c < kTxtFields; ++c)
        w.setColumnWidth(c, kXlsWidths[size_t(c)]);
    // Columns D..K: T1 maximum, T1 minimum, T2 maximum, ... T4 minimum.
    for (int n = 0; n < 4; ++n) {
        const auto k = size_t(n);
        for (int kind = 0; kind < 2; ++kind) {
            // Example: T2 (n = 1) minimum (kind = 1) goes to column 6, G; T1 maximum to 3, D; T4
            // minimum to 10, K.
            const int col = 3 + 2 * n + kind;
            w.setText(0, col, kind == 0 ? QStringLiteral("MAX") : QStringLiteral("MIN"));
            const QString& target = kind == 0 ? t.maxText[k] : t.minText[k];
            // An absent channel shows no extreme, and nothing is looked for.
            if (target.isEmpty()) continue;
            for (const GridRow& row : t.rows) {
                // The first row whose reading text equals the caption exactly gives both cells,
                // the time coming from row[2].
                if (row[size_t(3 + n)] != target) continue;
                w.setTyped(1, col, row[size_t(3 + n)]);
                w.setTyped(2, col, row[2]);
                break;
            }
        }
    }
    for (int c = 0; c < kTxtFields; ++c)
        w.setText(3, c, kXlsHeads[size_t(c)]);
    for (int i = 0; i < int(t.rows.size()); ++i) {
        const GridRow& row = t.rows[size_t(i)];
        for (int f = 0; f < kTxtFields; ++f)
            w.setTyped(4 + i, f, fieldText(t, row, f));
        if (progress) progress(i + 1);
    }
    return w;
}

plat::WriteError write_xls_file(const QString& path, const DataTable& t,
                                const RowProgress& progress) {
    // A set the format cannot hold: as a file that would grow too large.
    const plat::WriteError tooLarge{plat::WriteFailure::WriteFailed, EFBIG};
    // The format's row limit covers the four head rows as well as the data rows.
    if (!plat::XlsWriter::fits(qint64(t.rows.size()) + kXlsHeadRows, kTxtFields)) return tooLarge;
    const plat::XlsWriter w = xls_sheet(t, progress);
    plat::WriteError error;
    if (w.save(path, nullptr, &error)) return {};
    // A save that fails without a recorded reason is reported as the file being too large.
    return error.failed() ? error : tooLarge;
}

QString xls_plain_text(const plat::XlsReader::Cell& c) {
    using Cell = plat::XlsReader::Cell;
    switch (c.type) {
    case Cell::Empty:
        return {};
    // Both number kinds take the same text conversion.
    case Cell::Int:
    case Cell::Double:
        return vb::CStrDouble(c.number);
    case Cell::Text:
        return c.text;
    case Cell::Date:
        return vb::ShortDate(c.date());
    case Cell::DateTime:
        return vb::ShortDate(c.date()) + QLatin1Char(' ') +
               c.time().toString(QStringLiteral("HH:mm:ss"));
    case Cell::Time:
        return c.time().toString(QStringLiteral("HH:mm:ss"));
    }
    return {};
}

QString xls_number_text(const plat::XlsReader::Cell& c, const QString& pattern) {
    using Cell = plat::XlsReader::Cell;
    switch (c.type) {
    case Cell::Int:
    case Cell::Double:
        // Record numbers, one per row of a sheet: a whole number needs only its digits.
        if (c.number >= 0 && c.number < 1e9 && c.number == std::floor(c.number) &&
            pattern == QLatin1String("0000"))
            return QStringLiteral("%1").arg(qint64(c.number), 4, 10, QLatin1Char('0'));
        return vb::FormatDouble(c.number, pattern);
    case Cell::Text:
        return vb::FormatText(c.text, pattern);
    default:
        return xls_plain_text(c);
    }
}

namespace {

// hh:nn:ss of the fraction of a day in `serial`, to the nearest second.
QString timeOfSerial(double serial) {
    // A non-finite number has no time of day and gives empty text.
    if (!std::isfinite(serial)) return {};
    double fraction = serial - std::floor(serial);
    // The modulo folds a rounding up to a full day into midnight. Examples: 0.5 gives 43200 s,
    // 12:00:00; 0.9999999 rounds to 86400, giving 00:00:00; -0.25 has fraction 0.75, giving
    // 18:00:00.
    qint64 seconds = std::llround(fraction * 86400.0) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString xls_time_text(const plat::XlsReader::Cell& c) {
    using Cell = plat::XlsReader::Cell;
    switch (c.type) {
    case Cell::Int:
    case Cell::Double:
        // A time the sheet keeps as a plain number is a fraction of a day.
        return timeOfSerial(c.number);
    case Cell::Date:
    case Cell::DateTime:
    case Cell::Time: {
        const QTime t = c.time();
        // A cell without a valid time keeps its own text.
        return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : c.text;
    }
    case Cell::Text: {
        static const QRegularExpression time(QStringLiteral("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
        const QString s = vb::Trim(c.text);
        if (const auto m = time.match(s); m.hasMatch()) {
            // QTime rejects out-of-range parts such as "25:00:00", which then fall to the numeric
            // try.
            const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            if (t.isValid()) return t.toString(QStringLiteral("HH:mm:ss"));
        }
        double v = 0;
        // A text that reads as a number is treated like a numeric cell, as a fraction of a day;
        // any other text passes unchanged.
        if (vb::ToDouble(c.text, v)) return timeOfSerial(v);
        return c.text;
    }
    case Cell::Empty:
        return {};
    }
    return {};
}

namespace {

// Cells of a data file's sheet into grid texts, each distinct value converted once: a set
// repeats its readings, letters, unit and date on row after row, and the rows then share the
// texts instead of holding copies.
class SheetRowConverter {
public:
    // The fourteen cells of one sheet row into the grid cells of `row` and the type letters.
    void convert(const plat::XlsReader::CellView* cells, uint16_t count, GridRow& row,
                 std::array<QString, 4>& letters) {
        // Columns past the row's count are read as a default-constructed view.
        auto cell = [&](int c) { return c < count ? cells[c] : plat::XlsReader::CellView{}; };
        // Record numbers differ from row to row: nothing to share.
        row[0] = cell(0).type == Cell::Empty
                     ? QString()
                     : xls_number_text(cell(0).toCell(), QStringLiteral("0000"));
        for (int f = 1; f < kTxtFields; ++f) {
            // Date and Time are chosen here, which overrides the Plain entries at those positions
            // in kFieldKind.
            const Kind kind = f == 1 ? Plain : f == 2 ? TimeOfDay : kFieldKind[size_t(f)];
            const int source = kFieldSource[size_t(f)];
            QString& target = source >= 0 ? row[size_t(source)] : letters[size_t(-1 - source)];
            target = text(cell(f), kind);
        }
    }

private:
    using Cell = plat::XlsReader::Cell;
    enum Kind : char { Plain, TimeOfDay, Reading };
    // How each of the fourteen columns is turned into text (NO, Date and Time aside).
    static constexpr std::array<Kind, kTxtFields> kFieldKind = {
        Plain,   Plain, Plain,   Reading, Plain,   Reading, Plain,
        Reading, Plain, Reading, Plain,   Reading, Reading, Plain};
    // A sheet of nothing but different texts would only fill the memory.
    static constexpr size_t kMaxCached = 200000;

    // The key is the kind byte, the type byte, then the raw bytes of the number or the cell's
    // text. The kind is in the key because the same value converts differently as a reading, a
    // time or plain text.
    QString text(const plat::XlsReader::CellView& c, Kind kind) {
        if (c.type == Cell::Empty) return {};
        m_key.clear();
        m_key.push_back(char(kind));
        m_key.push_back(char(c.type));
        if (c.type == Cell::Int || c.type == Cell::Double)
            m_key.append(reinterpret_cast<const char*>(&c.number), sizeof c.number);
        else
            m_key.append(c.text);
        const auto it = m_cache.find(m_key);
        if (it != m_cache.end()) return it->second;
        const Cell full = c.toCell();
        QString s = kind == Reading     ? xls_number_text(full, QStringLiteral("####0.0"))
                    : kind == TimeOfDay ? xls_time_text(full)
                                        : xls_plain_text(full);
        // Dropping the whole cache at the limit bounds memory; later cells fill it again.
        if (m_cache.size() >= kMaxCached) m_cache.clear();
        m_cache.emplace(m_key, s);
        return s;
    }

    std::string m_key;
    std::unordered_map<std::string, QString> m_cache;
};

// The sheet as it streams in: the heads checked, the data rows converted and handed over in
// batches, the progress told in steps.
class SheetSink : public plat::XlsReader::RowSink {
public:
    explicit SheetSink(const RowStream& stream)
        : m_stream(stream) {}

    // Maps the library's pass onto steps 0..900; example: halfway gives 450.
    void parsing(qint64 done, qint64 total) override {
        if (total > 0) step(kSheetParseSteps * done / total);
    }
    bool begin(uint32_t rows, uint16_t columns) override {
        Q_UNUSED(columns);
        // The row count includes the head rows; example: 104 sheet rows give 100 data rows, and
        // fewer than five give none.
        m_dataRows = rows > kXlsHeadRows ? rows - kXlsHeadRows : 0;
        step(kSheetParseSteps);
        return true;
    }
    bool row(uint32_t r, const plat::XlsReader::CellView* cells, uint16_t count) override {
        // r is 0-based, so rows 0..2 (extremes and times) are skipped and r = 3 is the heads row.
        if (r + 1 < uint32_t(kXlsHeadRows)) return true;
        if (r + 1 == uint32_t(kXlsHeadRows)) {
            // The heads of row 4 tell a data file from any other workbook.
            for (int c = 0; c < kTxtFields; ++c) {
                const QString head =
                    c < count ? vb::Trim(xls_plain_text(cells[c].toCell())) : QString();
                if (head != kXlsHeads[size_t(c)]) {
                    m_foreign = true;
                    // Returning false stops the library; read_xls_file then sees Cancelled and
                    // uses m_foreign to tell it from a cancel.
                    return false;
                }
            }
            m_heads = true;
            return true;
        }
        GridRow row;
        // Reset per row so that, as in the text reader, the result keeps the last row's letters.
        result.letters = {};
        m_converter.convert(cells, count, row, result.letters);
        m_batch.push_back(std::move(row));
        ++m_done;
        // Without a batch callback every row is handed over at once, moving it into result.rows.
        if (!m_stream.batch || int(m_batch.size()) >= m_stream.batchRows) handOver();
        return true;
    }

    // After the last row.
    void finish() {
        handOver();
        step(kSheetProgressSteps);
    }

    // A sheet that ends before row 4 never sets m_heads and also counts as foreign.
    bool foreign() const { return m_foreign || !m_heads; }
    ReadResult result;

private:
    // Example of the progress below: 50 of 100 data rows done gives 900 + 100 × 50 / 100 = 950.
    void handOver() {
        if (m_stream.batch) {
            if (!m_batch.empty()) m_stream.batch(std::move(m_batch));
            m_batch = {};
        } else {
            for (GridRow& row : m_batch)
                result.rows.push_back(std::move(row));
            m_batch.clear();
        }
        if (m_dataRows > 0)
            step(kSheetParseSteps +
                 (kSheetProgressSteps - kSheetParseSteps) * qint64(m_done) / qint64(m_dataRows));
    }
    void step(qint64 s) {
        // Only rising steps are reported; m_step starts at -1, so step 0 is reported too. The
        // value is capped at 1000.
        if (s <= m_step || !m_stream.progress) return;
        m_step = std::min(s, kSheetProgressSteps);
        m_stream.progress(m_step, kSheetProgressSteps);
    }

    // A reference: the stream passed to read_xls_file must outlive the sink, which it does there.
    const RowStream& m_stream;
    SheetRowConverter m_converter;
    std::vector<GridRow> m_batch;
    uint32_t m_dataRows = 0;
    uint32_t m_done = 0;
    qint64 m_step = -1;
    bool m_heads = false;
    bool m_foreign = false;
};

} // namespace

ReadResult read_xls_file(const QString& path, const RowStream& stream) {
    using Status = plat::XlsReader::Status;
    SheetSink sink(stream);
    // The cancel flag goes to the library, which stops between its own steps.
    const Status s = plat::XlsReader().read(path, sink, stream.cancel);
    switch (s) {
    case Status::Ok:
        break;
    case Status::NotFound:
        return failure(ReadStatus::NotFound, plat::XlsReader::describe(s));
    case Status::Empty:
        return failure(ReadStatus::Empty, plat::XlsReader::describe(s));
    case Status::Unreadable:
        return failure(ReadStatus::Unreadable, plat::XlsReader::describe(s));
    case Status::NotXls:
        return failure(ReadStatus::Foreign, plat::XlsReader::describe(s));
    case Status::Xlsx:
        return failure(ReadStatus::Xlsx, plat::XlsReader::describe(s));
    case Status::Damaged:
    case Status::Protected:
        return failure(ReadStatus::Damaged, plat::XlsReader::describe(s));
    case Status::Failed:
        return failure(ReadStatus::Failed, plat::XlsReader::describe(s));
    case Status::Cancelled:
        // The sink stops a workbook without the heads; anything else stopped it from outside.
        if (!sink.foreign() || (stream.cancel && stream.cancel->load()))
            return failure(ReadStatus::Cancelled, plat::XlsReader::describe(s));
        break;
    }
    // Also catches a read that ended Ok but never reached the heads row.
    if (sink.foreign())
        return failure(ReadStatus::Foreign,
                       QStringLiteral("The workbook is not a data file saved by this program: "
                                      "its fourth row does not hold the column heads."));
    // Hands over the last, possibly short batch and reports the final step only after the status
    // was checked.
    sink.finish();
    return std::move(sink.result);
}

ReadResult read_xls_file(const QString& path, const ReadProgress& progress) {
    RowStream stream;
    stream.progress = progress;
    return read_xls_file(path, stream);
}

// ---- names ----

QString set_name_of_path(const QString& path) {
    // Example: the file part "run.1.txt" gives "run"; a longer stem is cut to 24 characters.
    const QString file = Module1State::file_part(path);
    return file.section(QLatin1Char('.'), 0, 0).left(24);
}

QString proposed_file_name(const QString& baseName) {
    QString s = baseName;
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s;
}

QString type_extension(int filterIndex) {
    switch (filterIndex) {
    case 1:
        return QStringLiteral("txt");
    case 2:
        return QStringLiteral("xls");
    default:
        return {};
    }
}

// Examples with type 1: "data" becomes "data.txt", "data." becomes "data.txt", and "data.csv"
// stays as it is.
QString with_type_extension(const QString& path, int filterIndex) {
    const QString ext = type_extension(filterIndex);
    if (ext.isEmpty() || path.isEmpty()) return path;
    // As the file dialog decides it: a name whose last "." is followed by something has an
    // extension of its own.
    if (!QFileInfo(path).suffix().isEmpty()) return path;
    if (path.endsWith(QLatin1Char('.'))) return path + ext;
    return path + QLatin1Char('.') + ext;
}

QString& chosen_file_name() {
    // A single name shared for the program's life; the save command empties it when it starts.
    static QString name;
    return name;
}

QHash<QString, int>& saved_row_counts() {
    static QHash<QString, int> counts;
    return counts;
}

// A missing file is never whole. Keys are absolute paths, so relative names match those recorded.
// Example: recorded with 100 rows and now asked for 120, the file is not whole.
bool saved_whole(const QString& fileName, int rows) {
    if (Module1State::FileExists(fileName) != kTrue) return false;
    const auto it = saved_row_counts().constFind(QFileInfo(fileName).absoluteFilePath());
    return it == saved_row_counts().constEnd() || *it >= rows;
}

} // namespace velmora::files
