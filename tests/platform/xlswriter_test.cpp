// The spreadsheet writer: how typed texts become cells, the compound file and BIFF8 records it
// writes (checked by a small independent walker below), and what two independent readers make
// of the result: libfreexl through XlsReader, and python3-xlrd when it is installed.
#include "platform/xlsreader.h"
#include "platform/xlswriter.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace plat;

namespace {

// ---- an independent look at the bytes ----

uint32_t u16(const QByteArray& b, qsizetype at) {
    // Reads a little-endian 16-bit value byte by byte, so the result does not depend on the host's
    // byte order.
    return uint32_t(uchar(b[at])) | uint32_t(uchar(b[at + 1])) << 8;
}
uint32_t u32(const QByteArray& b, qsizetype at) {
    // Assembles a little-endian 32-bit value from two 16-bit halves, the one at `at` being the low
    // half.
    return u16(b, at) | u16(b, at + 2) << 16;
}
double f64(const QByteArray& b, qsizetype at) {
    // Builds the eight little-endian bytes into the bit pattern of an IEEE double, then copies it
    // into a double with memcpy instead of reinterpreting the pointer.
    uint64_t bits = uint64_t(u32(b, at)) | uint64_t(u32(b, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// One BIFF record as found in the stream: its type from the 4-byte header, where that header
// starts, and the data that follows it, without the header.
struct Record {
    uint32_t type;
    qsizetype at; // stream position of the header
    QByteArray data;
};

// The "Workbook" stream of a version-3 compound file, found through the directory and the
// allocation table as any reader would; failures are test failures.
QByteArray workbookOf(const QByteArray& file) {
    // Three 512-byte sectors cannot even hold a header, a directory and an allocation table. An
    // empty result leaves the callers with no records to parse.
    if (file.size() < 512 * 3) {
        ADD_FAILURE() << "no compound file: " << file.size() << " bytes";
        return {};
    }
    // Header checks: the compound file signature, version 3, little-endian byte order, 512-byte
    // sectors (2^9), a 4096-byte mini stream cut-off, and no mini allocation table (end-of-chain
    // as its first sector).
    EXPECT_EQ(file.left(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    EXPECT_EQ(u16(file, 0x1A), 3u) << "major version";
    EXPECT_EQ(u16(file, 0x1C), 0xFFFEu) << "byte order";
    EXPECT_EQ(u16(file, 0x1E), 9u) << "512-byte sectors";
    EXPECT_EQ(u32(file, 0x38), 4096u) << "mini stream cut-off";
    EXPECT_EQ(u32(file, 0x3C), 0xFFFFFFFEu) << "no mini allocation table";
    EXPECT_EQ(file.size() % 512, 0);
    // Sector numbers count from the sector after the 512-byte header. Sector s therefore starts at
    // byte 512 + 512·s, and the header is not itself a numbered sector.
    const qsizetype sectorsInFile = file.size() / 512 - 1;
    auto sectorAt = [&file](uint32_t s) { return 512 + qsizetype(s) * 512; };
    // The allocation table's sectors: up to 109 listed in the header, the rest in a chain of
    // index sectors of 127 entries and a link each.
    const uint32_t fatSectors = u32(file, 0x2C);
    const uint32_t difatSectors = u32(file, 0x48);
    EXPECT_GE(fatSectors, 1u);
    // This is the ceiling of (fatSectors − 109) / 127. For example, 110 table sectors need 1 index
    // sector, and 237 need (128 + 126) / 127 = 2.
    EXPECT_EQ(difatSectors, fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0u);
    std::vector<uint32_t> fatList, difatList;
    // The header lists up to 109 table sectors from offset 0x4C. Entries past the table's own
    // count must hold the free marker.
    for (uint32_t k = 0; k < 109; ++k) {
        const uint32_t s = u32(file, 0x4C + 4 * k);
        if (k < fatSectors)
            fatList.push_back(s);
        else
            EXPECT_EQ(s, 0xFFFFFFFFu) << "unused header entry " << k << " free";
    }
    // Offset 0x44 holds the first index sector. The loop below follows each sector's link to the
    // next one.
    uint32_t next = u32(file, 0x44);
    if (difatSectors == 0) {
        EXPECT_EQ(next, 0xFFFFFFFEu) << "no index sectors";
    }
    for (uint32_t d = 0; d < difatSectors; ++d) {
        if (next >= sectorsInFile) {
            ADD_FAILURE() << "index sector " << d << " outside the file";
            return {};
        }
        difatList.push_back(next);
        // Each index sector holds 127 table-sector numbers. It only supplies entries until fatList
        // reaches the count given in the header.
        for (uint32_t i = 0; i < 127; ++i) {
            const uint32_t s = u32(file, sectorAt(next) + 4 * i);
            if (fatList.size() < fatSectors)
                fatList.push_back(s);
            else
                EXPECT_EQ(s, 0xFFFFFFFFu) << "unused index entry free";
        }
        // The last four bytes of an index sector, at 508, link to the next index sector.
        next = u32(file, sectorAt(next) + 508);
    }
    if (difatSectors > 0) {
        EXPECT_EQ(next, 0xFFFFFFFEu) << "the last index sector ends the chain";
    }
    EXPECT_EQ(fatList.size(), fatSectors);
    std::vector<uint32_t> fat;
    for (uint32_t sector : fatList) {
        if (sector >= sectorsInFile) {
            ADD_FAILURE() << "allocation sector " << sector << " outside the file";
            return {};
        }
        // Each table sector holds 128 four-byte entries, one per sector of the file, in sector
        // order.
        for (int i = 0; i < 128; ++i)
            fat.push_back(u32(file, sectorAt(sector) + 4 * i));
    }
    // Without full coverage, fat[s] below would read past the table for some sector.
    if (qsizetype(fat.size()) < sectorsInFile) {
        ADD_FAILURE() << "the table does not cover every sector";
        return {};
    }
    // Every sector of the file has one use: table, index, directory or stream.
    std::vector<int> uses(size_t(sectorsInFile), 0);
    // Table sectors must be marked 0xFFFFFFFD and index sectors 0xFFFFFFFC in the table itself.
    // Each one counts as one use of its sector.
    for (uint32_t sector : fatList) {
        EXPECT_EQ(fat[sector], 0xFFFFFFFDu) << "allocation sector " << sector;
        ++uses[sector];
    }
    for (uint32_t sector : difatList) {
        EXPECT_EQ(fat[sector], 0xFFFFFFFCu) << "index sector " << sector;
        ++uses[sector];
    }
    // Follows the table from `start` until a link falls outside the file's sectors, which every
    // end or free marker does. The guard stops a cyclic table after as many steps as there are
    // sectors. Every sector visited gains a use, so two chains sharing a sector show up as a count
    // of 2.
    auto chain = [&](uint32_t start) {
        QByteArray out;
        for (uint32_t s = start, guard = 0; s < uses.size() && guard < uses.size();
             s = fat[s], ++guard) {
            out += file.mid(sectorAt(s), 512);
            ++uses[s];
        }
        return out;
    };
    // The directory's chain starts at the sector named at header offset 0x30. Each directory entry
    // takes 128 bytes.
    const QByteArray dir = chain(u32(file, 0x30));
    EXPECT_GE(dir.size(), 256);
    // Entry 0 the root, its child the workbook stream.
    EXPECT_EQ(uchar(dir[66]), 5) << "root storage";
    const uint32_t child = u32(dir, 76);
    EXPECT_EQ(child, 1u);
    const qsizetype e = 128 * qsizetype(child);
    QString name;
    // The name length at offset 64 counts bytes, including the terminating null. "Workbook" gives
    // (8 + 1) · 2 = 18 bytes, so the loop runs i = 0..7 and skips the null.
    for (int i = 0; i + 1 < int(u16(dir, e + 64)) / 2; ++i)
        name += QChar(char16_t(u16(dir, e + 2 * i)));
    EXPECT_EQ(name, "Workbook");
    EXPECT_EQ(uchar(dir[e + 66]), 2) << "stream";
    // The stream's size is at offset 120 and its first sector at 116. A stream below the 4096-byte
    // cut-off would belong in a mini stream, which this walker does not follow.
    const uint32_t size = u32(dir, e + 120);
    EXPECT_GE(size, 4096u) << "no mini stream needed";
    EXPECT_EQ(u32(dir, e + 124), 0u) << "a version-3 stream's size has no high part";
    const QByteArray stream = chain(u32(dir, e + 116));
    // The chain must hold exactly the sectors the size rounds up to. For example, 4096 bytes need
    // 8 sectors, and 4097 bytes need 9 sectors (4608 bytes).
    EXPECT_EQ(stream.size(), (qsizetype(size) + 511) / 512 * 512) << "the chain holds the stream";
    // This runs after the directory and stream chains have added their uses. A count other than 1
    // means a sector is either orphaned or shared.
    EXPECT_EQ(std::count(uses.begin(), uses.end(), 1), sectorsInFile)
        << "no sector unused or used twice";
    // The padding at the end of the last sector is dropped.
    return stream.left(size);
}

// The records of one substream from `at` to its EOF.
std::vector<Record> substream(const QByteArray& s, qsizetype at) {
    std::vector<Record> out;
    while (at + 4 <= s.size()) {
        // Each record header is a 16-bit type followed by a 16-bit length of the data after it.
        const uint32_t type = u16(s, at), len = u16(s, at + 2);
        EXPECT_LE(len, 8224u) << "record longer than the format allows";
        out.push_back({type, at, s.mid(at + 4, len)});
        at += 4 + len;
        // Stopping at EOF (0x000A) keeps the globals from running on into the worksheet substream
        // that follows them.
        if (type == 0x000A) break;
    }
    EXPECT_FALSE(out.empty());
    if (!out.empty()) {
        EXPECT_EQ(out.back().type, 0x000Au) << "substream ends with EOF";
    }
    return out;
}

// Keeps the matching records in stream order. Callers rely on that order, for example for cell
// format indices.
std::vector<Record> ofType(const std::vector<Record>& rs, uint32_t type) {
    std::vector<Record> out;
    for (const Record& r : rs)
        if (r.type == type) out.push_back(r);
    return out;
}

// Decodes the shared strings from an SST record and its CONTINUE records the way the format
// defines them: a string's header never straddles records; its characters may, and each
// continuation then starts with a fresh flags byte.
QStringList sharedStrings(const std::vector<Record>& globals) {
    std::vector<QByteArray> parts;
    for (size_t i = 0; i < globals.size(); ++i) {
        // Only CONTINUE records (0x003C) that directly follow the SST (0x00FC) belong to it. The
        // first non-CONTINUE record ends the list.
        if (globals[i].type != 0x00FC) continue;
        parts.push_back(globals[i].data);
        for (size_t j = i + 1; j < globals.size() && globals[j].type == 0x003C; ++j)
            parts.push_back(globals[j].data);
        break;
    }
    if (parts.empty()) return {};
    QStringList out;
    size_t part = 0;
    // The SST data starts with two 32-bit counts, total references and unique strings, so the
    // strings begin at byte 8.
    qsizetype pos = 8;
    const uint32_t unique = u32(parts[0], 4);
    for (uint32_t i = 0; i < unique; ++i) {
        // A string that starts exactly at a record's end is read from the next record at position
        // 0. There is no flags byte there, because a string header never straddles records.
        if (pos >= parts[part].size()) {
            ++part;
            pos = 0;
        }
        EXPECT_LE(pos + 3, parts[part].size()) << "string header split at string " << i;
        uint32_t left = u16(parts[part], pos);
        // Bit 0 of the flags byte selects UTF-16 characters over one byte per character. Any other
        // bit would add rich-text runs or an extension block, which this decoder does not read.
        bool wide = (uchar(parts[part][pos + 2]) & 1) != 0;
        EXPECT_EQ(uchar(parts[part][pos + 2]) & 0xFE, 0) << "no rich text, no extension";
        pos += 3;
        QString s;
        while (left > 0) {
            // In a continuation, the first byte is a fresh flags byte. It can switch the width for
            // the rest of the characters, independently of the string's header.
            if (pos >= parts[part].size()) {
                ++part;
                pos = 0;
                wide = (uchar(parts[part][0]) & 1) != 0;
                pos = 1;
            }
            s += wide ? QChar(char16_t(u16(parts[part], pos))) : QChar(uchar(parts[part][pos]));
            pos += wide ? 2 : 1;
            --left;
        }
        out << s;
    }
    return out;
}

struct Parsed {
    std::vector<Record> globals;
    std::vector<Record> sheet;
    QStringList strings;
};

// Runs the compound-file walker, then reads the globals up to their EOF. It checks the BIFF8 BOF,
// follows the single BOUNDSHEET to the sheet's BOF, reads the sheet substream and finally decodes
// the shared strings. An early return leaves the later fields empty.
Parsed parseFile(const QByteArray& file) {
    Parsed p;
    const QByteArray stream = workbookOf(file);
    p.globals = substream(stream, 0);
    if (p.globals.empty()) return p;
    EXPECT_EQ(p.globals.front().type, 0x0809u);
    EXPECT_EQ(u16(p.globals.front().data, 0), 0x0600u) << "BIFF8";
    EXPECT_EQ(u16(p.globals.front().data, 2), 0x0005u) << "workbook globals";
    const auto sheets = ofType(p.globals, 0x0085);
    EXPECT_EQ(sheets.size(), 1u);
    if (sheets.empty()) return p;
    // A BOUNDSHEET's first four bytes hold the stream position of its sheet's BOF record.
    const qsizetype sheetAt = u32(sheets[0].data, 0);
    EXPECT_EQ(u16(stream, sheetAt), 0x0809u) << "BOUNDSHEET points at the sheet's BOF";
    p.sheet = substream(stream, sheetAt);
    EXPECT_EQ(u16(p.sheet.front().data, 2), 0x0010u) << "worksheet";
    p.strings = sharedStrings(p.globals);
    return p;
}

Parsed parse(const XlsWriter& w) {
    return parseFile(w.toBytes());
}

// Cells of the sheet by (row, col): a number, or the shared string it names.
struct CellSeen {
    uint32_t type;
    uint32_t xf;
    double number = 0;
    QString text;
};
// Only NUMBER (0x0203) and LABELSST (0x00FD) records are read. Both start with row, column and
// cell format index as 16-bit values. Then come either the double or the 32-bit shared-string
// index, both at offset 6. An index past the decoded strings yields an empty text through
// QList::value.
std::map<std::pair<int, int>, CellSeen> cellsOf(const Parsed& p) {
    std::map<std::pair<int, int>, CellSeen> out;
    for (const Record& r : p.sheet) {
        if (r.type != 0x0203 && r.type != 0x00FD) continue;
        CellSeen c{r.type, u16(r.data, 4), 0, {}};
        if (r.type == 0x0203)
            c.number = f64(r.data, 6);
        else
            c.text = p.strings.value(qsizetype(u32(r.data, 6)));
        out[{int(u16(r.data, 0)), int(u16(r.data, 2))}] = c;
    }
    return out;
}

// The number format code of a cell format index.
QString formatOf(const Parsed& p, uint32_t xfIndex) {
    // XF records count from 0 in stream order, so a cell's format index is a position in this
    // list. Offset 2 of an XF holds its number-format index.
    const auto xfs = ofType(p.globals, 0x00E0);
    if (xfIndex >= xfs.size()) return "<no such format>";
    const uint32_t fmt = u16(xfs[xfIndex].data, 2);
    if (fmt == 0) return "General";
    // A FORMAT record holds the format index, a 16-bit character count and a flags byte, with the
    // characters from offset 5. This reads them as one byte each only.
    for (const Record& r : ofType(p.globals, 0x041E)) {
        if (u16(r.data, 0) != fmt) continue;
        const uint32_t n = u16(r.data, 2);
        QString s;
        for (uint32_t i = 0; i < n; ++i)
            s += QChar(uchar(r.data[5 + i]));
        return s;
    }
    return "<missing format>";
}

// ---- typed input ----

TEST(XlsTypedCell, TextsBecomeWhatASpreadsheetMakesOfTypedInput) {
    struct Case {
        const char* text;
        XlsCell::Kind kind;
        double number;
    };
    // The accepted shapes, as the cases show: plain ASCII decimals with an optional sign and at
    // most one point, but no exponent, comma or spaces; times of one or two hour digits below 24
    // with two-digit minutes and seconds; and real dates as yyyy/mm/dd from 1900 on.
    const Case cases[] = {
        {"25.0", XlsCell::Number, 25},
        {"0001", XlsCell::Number, 1},
        {"-200.5", XlsCell::Number, -200.5},
        {"+3", XlsCell::Number, 3},
        {".5", XlsCell::Number, 0.5},
        {"7.", XlsCell::Number, 7},
        {"-.5", XlsCell::Number, -0.5},
        {"0.1", XlsCell::Number, 0.1},
        {"14:05:09", XlsCell::Time, (14 * 3600 + 5 * 60 + 9) / 86400.0},
        {"9:00:00", XlsCell::Time, 9 / 24.0},
        {"00:00:00", XlsCell::Time, 0},
        {"2024/03/05", XlsCell::Date, 45356},
        {"1900/01/01", XlsCell::Date, 1},
        {"1900/02/28", XlsCell::Date, 59},
        {"1900/03/01", XlsCell::Date, 61},
        // Everything else stays text, exactly as given.
        {"OFF", XlsCell::Text, 0},
        {"+OL", XlsCell::Text, 0},
        {"-OL", XlsCell::Text, 0},
        {"K", XlsCell::Text, 0},
        {"\xC2\xB0"
         "C",
         XlsCell::Text, 0},
        {"25,3", XlsCell::Text, 0},
        {" 25", XlsCell::Text, 0},
        {"1e5", XlsCell::Text, 0},
        {"12-", XlsCell::Text, 0},
        {"24:00:00", XlsCell::Text, 0},
        {"12:60:00", XlsCell::Text, 0},
        {"2024/02/30", XlsCell::Text, 0},
        {"1899/12/31", XlsCell::Text, 0},
        {"2024-03-05", XlsCell::Text, 0},
        {"2024/3/05", XlsCell::Text, 0},
        {"2024/13/01", XlsCell::Text, 0},
        {"1:2:03", XlsCell::Text, 0},
        {"+1:02:03", XlsCell::Text, 0},
        {"123:00:00", XlsCell::Text, 0},
        {"12:00", XlsCell::Text, 0},
        {".", XlsCell::Text, 0},
        {"-", XlsCell::Text, 0},
        {"1.2.3", XlsCell::Text, 0},
        {"1e999", XlsCell::Text, 0},
        {"\xD9\xA1\xD9\xA2", XlsCell::Text, 0}, // digits, but not ASCII ones
    };
    // Text cells must keep the input unchanged. Number, date and time cells are compared through
    // their serial or value.
    for (const Case& c : cases) {
        const auto cell = xlsTypedCell(QString::fromUtf8(c.text));
        ASSERT_TRUE(cell.has_value()) << c.text;
        EXPECT_EQ(cell->kind, c.kind) << c.text;
        if (c.kind == XlsCell::Text)
            EXPECT_EQ(cell->text, QString::fromUtf8(c.text));
        else
            EXPECT_DOUBLE_EQ(cell->number, c.number) << c.text;
    }
    EXPECT_FALSE(xlsTypedCell(QString()).has_value()) << "an empty text is no cell";
}

TEST(XlsTypedCell, DateSerialsFollowThe1900System) {
    // The dates cover the first day, both sides of the skipped serial 60, a leap day and the last
    // year. Each must survive serial → date, including with a fraction of a day added.
    for (const QDate d : {QDate(1900, 1, 1), QDate(1900, 2, 28), QDate(1900, 3, 1),
                          QDate(1999, 12, 31), QDate(2024, 2, 29), QDate(9999, 12, 31)}) {
        const auto serial = xlsDateSerial(d);
        ASSERT_TRUE(serial.has_value());
        EXPECT_EQ(xlsDateOfSerial(*serial), d) << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(xlsDateOfSerial(*serial + 0.75), d) << "a time of day keeps the date";
    }
    EXPECT_EQ(*xlsDateSerial(QDate(2024, 3, 5)), 45356);
    EXPECT_FALSE(xlsDateSerial(QDate(1899, 12, 31)).has_value());
    EXPECT_FALSE(xlsDateSerial(QDate()).has_value());
    // Serial 0 lies before 1900/01/01, so it maps to no date.
    EXPECT_FALSE(xlsDateOfSerial(0).isValid());
}

// ---- the writer's cells ----

TEST(XlsWriter, RefusesWhatTheFormatCannotHold) {
    XlsWriter w;
    EXPECT_FALSE(w.setText(-1, 0, "x"));
    EXPECT_FALSE(w.setText(XlsWriter::kMaxRows, 0, "x"));
    EXPECT_FALSE(w.setText(0, XlsWriter::kMaxCols, "x"));
    EXPECT_FALSE(w.setNumber(0, 0, std::nan("")));
    // A time value must lie below one whole day, so 1.0 is refused. A date's serial may not be
    // negative.
    EXPECT_FALSE(w.setCell(0, 0, {XlsCell::Time, 1.0, {}}));
    EXPECT_FALSE(w.setCell(0, 0, {XlsCell::Date, -1, {}}));
    // Column widths are given in characters, and 256 is refused. A row height of 0 twips is
    // refused as well.
    EXPECT_FALSE(w.setColumnWidth(0, 256));
    EXPECT_FALSE(w.setRowHeight(0));
    EXPECT_FALSE(w.cell(0, 0).has_value());

    // The last valid row and column are kMaxRows − 1 and kMaxCols − 1.
    EXPECT_TRUE(w.setText(XlsWriter::kMaxRows - 1, XlsWriter::kMaxCols - 1, "corner"));
    ASSERT_TRUE(w.setTyped(2, 3, "25.0"));
    EXPECT_EQ(w.cell(2, 3)->kind, XlsCell::Number);
    // An empty text removes what the cell held.
    ASSERT_TRUE(w.setTyped(2, 3, ""));
    EXPECT_FALSE(w.cell(2, 3).has_value());
    // An over-long text is accepted but cut to kMaxTextLength characters rather than refused.
    EXPECT_TRUE(w.setText(0, 0, QString(40000, 'x')));
    EXPECT_EQ(w.cell(0, 0)->text.size(), XlsWriter::kMaxTextLength);
}

TEST(XlsWriter, FitsTellsWhichSheetsTheFormatHolds) {
    struct Case {
        qint64 rows, columns;
        bool fits;
    };
    // The largest sheet is 65536 rows by 256 columns. An empty sheet fits, and negative sizes do
    // not.
    const Case cases[] = {
        {0, 0, true},        {65536, 14, true},   {65536, 256, true}, {65537, 14, false},
        {65536, 257, false}, {1, 1 << 20, false}, {-1, 14, false},    {14, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XlsWriter::fits(c.rows, c.columns), c.fits) << c.rows << " x " << c.columns;
        // For each fitting size, the writer must accept a value in that size's last cell.
        if (c.fits && c.rows > 0 && c.columns > 0) {
            XlsWriter w;
            EXPECT_TRUE(w.setNumber(int(c.rows - 1), int(c.columns - 1), 1)) << "the last cell";
        }
    }
    // fits is usable at compile time, and the format's own limits must satisfy it.
    static_assert(XlsWriter::fits(XlsWriter::kMaxRows, XlsWriter::kMaxCols));
}

TEST(XlsWriter, GlobalsCarryTheCodePageFormatsAndOneSheet) {
    XlsWriter w;
    // '/' and ':' are not allowed in a sheet name. The check further down expects each to become
    // '_'.
    w.setSheetName("Data/Set:1");
    w.setTyped(0, 0, "2024/03/05");
    w.setTyped(0, 1, "14:05:09");
    w.setTyped(0, 2, "25.5");
    w.setTyped(0, 3, "OFF");
    const Parsed p = parse(w);

    const auto codePage = ofType(p.globals, 0x0042);
    ASSERT_EQ(codePage.size(), 1u);
    // Code page 1200 marks the texts as UTF-16.
    EXPECT_EQ(u16(codePage[0].data, 0), 1200u) << "texts in UTF-16";
    // Fonts 0..3 and 5: the format skips font 4.
    EXPECT_EQ(ofType(p.globals, 0x0031).size(), 5u);
    EXPECT_GE(ofType(p.globals, 0x00E0).size(), 16u) << "15 style formats and a cell format";
    const auto sheet = ofType(p.globals, 0x0085);
    ASSERT_EQ(sheet.size(), 1u);
    // BOUNDSHEET data starts with the 4-byte offset, visibility and type bytes, the name length
    // and a flags byte. The name's bytes begin at offset 8 and are compared as one-byte
    // characters.
    EXPECT_EQ(sheet[0].data.mid(8), QByteArray("Data_Set_1")) << "forbidden characters replaced";

    const auto cells = cellsOf(p);
    ASSERT_EQ(cells.size(), 4u);
    // A date is stored as a NUMBER whose cell format points at "yyyy/mm/dd", and a time uses
    // "hh:mm:ss". A plain number keeps "General" (format 0).
    EXPECT_EQ(formatOf(p, cells.at({0, 0}).xf), "yyyy/mm/dd");
    EXPECT_DOUBLE_EQ(cells.at({0, 0}).number, 45356);
    EXPECT_EQ(formatOf(p, cells.at({0, 1}).xf), "hh:mm:ss");
    EXPECT_EQ(formatOf(p, cells.at({0, 2}).xf), "General");
    EXPECT_EQ(cells.at({0, 2}).type, 0x0203u) << "NUMBER";
    EXPECT_EQ(cells.at({0, 3}).type, 0x00FDu) << "LABELSST";
    EXPECT_EQ(cells.at({0, 3}).text, "OFF");
}

TEST(XlsWriter, SheetRecordsGiveWidthsHeightsAndExtent) {
    XlsWriter w;
    // The row height is given in twips: 330 twips is 16.5 points.
    ASSERT_TRUE(w.setRowHeight(330));
    ASSERT_TRUE(w.setColumnWidth(0, 6));
    ASSERT_TRUE(w.setColumnWidth(1, 12));
    ASSERT_TRUE(w.setColumnWidth(2, 10));
    w.setText(0, 3, "MAX");
    w.setText(40, 13, "last");
    const Parsed p = parse(w);

    // DEFAULTROWHEIGHT (0x0225) carries the height at offset 2.
    const auto height = ofType(p.sheet, 0x0225);
    ASSERT_EQ(height.size(), 1u);
    EXPECT_EQ(u16(height[0].data, 2), 330u);
    // trunc((w * 7 + 5) / 7 * 256): 6 -> 1718, 12 -> 3254, 10 -> 2742.
    std::map<uint32_t, uint32_t> widths;
    for (const Record& r : ofType(p.sheet, 0x007D)) {
        // Each COLINFO (0x007D) here covers a single column: first column equals last column, and
        // the width is at offset 4.
        EXPECT_EQ(u16(r.data, 0), u16(r.data, 2));
        widths[u16(r.data, 0)] = u16(r.data, 4);
    }
    EXPECT_EQ(widths, (std::map<uint32_t, uint32_t>{{0, 1718}, {1, 3254}, {2, 2742}}));

    // DIMENSIONS (0x0200) gives the first row and one past the last row as 32-bit values, then the
    // same for columns as 16-bit values. The first column is 3, because columns 0..2 have widths
    // but no cells.
    const auto dims = ofType(p.sheet, 0x0200);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(u32(dims[0].data, 0), 0u);
    EXPECT_EQ(u32(dims[0].data, 4), 41u) << "one past the last row";
    EXPECT_EQ(u16(dims[0].data, 8), 3u);
    EXPECT_EQ(u16(dims[0].data, 10), 14u) << "one past the last column";

    // Every row up to the last has its record at 330 twips, the empty ones too.
    const auto rows = ofType(p.sheet, 0x0208);
    // Rows 0..40 make 41 ROW records, although only rows 0 and 40 hold cells. Each ROW record has
    // its row at offset 0, its height at 6 and its flags at 12.
    ASSERT_EQ(rows.size(), 41u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(u16(rows[i].data, 0), i);
        EXPECT_EQ(u16(rows[i].data, 6), 330u);
        EXPECT_TRUE(u16(rows[i].data, 12) & 0x40) << "custom height";
    }
    // Row records of a block come before its cells; the cells of row 40 follow the second
    // block's row records.
    qsizetype lastRowRecord = 0, cellOfRow40 = 0;
    // Both positions are stream offsets of record headers, so the comparison tests order within
    // the sheet substream.
    for (const Record& r : p.sheet) {
        if (r.type == 0x0208 && u16(r.data, 0) == 40) lastRowRecord = r.at;
        if (r.type == 0x00FD && u16(r.data, 0) == 40) cellOfRow40 = r.at;
    }
    EXPECT_LT(lastRowRecord, cellOfRow40);
    EXPECT_EQ(ofType(p.sheet, 0x023E).size(), 1u) << "WINDOW2";
}

TEST(XlsWriter, SharedStringsSplitAcrossContinueRecordsAndReadBack) {
    // Enough strings to fill several records, long ones that must be split inside their
    // characters, and texts that need two bytes a character.
    XlsWriter w;
    QStringList expected;
    // 9003 one-byte characters exceed the 8224-byte limit of a record's data. The 5000 CJK
    // characters take 10000 bytes at two bytes each.
    const QString longLatin = QString(9000, 'x') + "end";
    const QString longWide = QString::fromUtf8("\xE4\xB8\xAD").repeated(5000);
    w.setText(0, 0, longLatin);
    w.setText(0, 1, longWide);
    // `expected` lists the unique texts in the order they were first written, which is the order
    // the SST must hold them in.
    expected << longLatin << longWide;
    for (int i = 0; i < 3000; ++i) {
        const QString s = i % 7 == 0 ? QString::fromUtf8("\xC2\xB0"
                                                         "C%1")
                                           .arg(i)
                                     : QString("s%1").arg(i);
        w.setText(1 + i, 2, s);
        expected << s;
    }
    // i = 1 gave "s1" in column 2, so this cell adds a reference but no new string.
    w.setText(3001, 3, "s1"); // a repeated text is stored once
    const Parsed p = parse(w);
    EXPECT_GE(ofType(p.globals, 0x003C).size(), 3u) << "CONTINUE records";
    EXPECT_EQ(p.strings, expected);
    const auto sst = ofType(p.globals, 0x00FC);
    ASSERT_EQ(sst.size(), 1u);
    // 3003 references are the 3002 unique texts plus the repeated "s1".
    EXPECT_EQ(u32(sst[0].data, 0), 3003u) << "references";
    EXPECT_EQ(u32(sst[0].data, 4), 3002u) << "unique strings";

    // EXTSST: each bucket's position names the start of a string.
    const auto ext = ofType(p.globals, 0x00FF);
    ASSERT_EQ(ext.size(), 1u);
    // EXTSST (0x00FF) starts with the number of strings per bucket. Each bucket takes 8 bytes: a
    // 32-bit stream position, a 16-bit offset within its record, and two unused bytes.
    const uint32_t perBucket = u16(ext[0].data, 0);
    EXPECT_GE(perBucket, 8u);
    EXPECT_EQ(qsizetype(ext[0].data.size() - 2) / 8, qsizetype((3002 + perBucket - 1) / perBucket));
    // The first string follows the SST's 4-byte record header and its two 32-bit counts, so its
    // offset within the record is 4 + 8 = 12.
    const qsizetype firstString = sst[0].at + 4 + 8;
    EXPECT_EQ(u32(ext[0].data, 2), uint32_t(firstString));
    EXPECT_EQ(u16(ext[0].data, 6), 12u);

    // The library reads the same texts back.
    const QString path = testing_support::freshDir("xlswriter") + "/strings.xls";
    ASSERT_TRUE(w.save(path));
    XlsReader r;
    ASSERT_EQ(r.open(path), XlsReader::Status::Ok);
    EXPECT_EQ(r.cell(0, 0).text, longLatin);
    EXPECT_EQ(r.cell(0, 1).text, longWide);
    // Row 2998 was written by i = 2997, whose text is expected[2 + 2997].
    EXPECT_EQ(r.cell(2998, 2).text, expected.at(2999));
    EXPECT_EQ(r.cell(3001, 3).text, "s1");
}

TEST(XlsWriter, EmptySheetIsStillAWholeWorkbook) {
    XlsWriter w;
    const QByteArray file = w.toBytes();
    // 5632 bytes in all: the stream is padded up to the 4096-byte cut-off, and the directory and
    // the table take one sector each.
    EXPECT_EQ(file.size(), 512 + 4096 + 512 + 512) << "header, padded stream, directory, table";
    const Parsed p = parse(w);
    EXPECT_TRUE(ofType(p.sheet, 0x0208).empty());
    const QString path = testing_support::freshDir("xlswriter") + "/empty.xls";
    ASSERT_TRUE(w.save(path));
    XlsReader r;
    ASSERT_EQ(r.open(path), XlsReader::Status::Ok);
    EXPECT_EQ(r.rows(), 0u);
}

TEST(XlsWriter, LargeSheetNeedsSeveralAllocationSectors) {
    XlsWriter w;
    // The writer receives 140000 cells. Column 3 gets numbers ending in ".5", and the other
    // columns get repeated short texts.
    for (int r = 0; r < 10000; ++r)
        for (int c = 0; c < 14; ++c)
            w.setTyped(r, c, c == 3 ? QString("%1.5").arg(r % 300) : QString("s%1").arg(c));
    const QByteArray file = w.toBytes();
    // One table sector covers only 128 sectors (64 KiB), so a stream this size needs more than
    // one.
    EXPECT_GT(u32(file, 0x2C), 1u);
    const Parsed p = parse(w);
    EXPECT_EQ(ofType(p.sheet, 0x0208).size(), 10000u);
    const QString path = testing_support::freshDir("xlswriter") + "/large.xls";
    ASSERT_TRUE(w.save(path));
    XlsReader r;
    ASSERT_EQ(r.open(path), XlsReader::Status::Ok);
    EXPECT_EQ(r.rows(), 10000u);
    EXPECT_EQ(r.columns(), 14u);
    // 9999 % 300 = 99, so the last row's column 3 holds "99.5".
    EXPECT_DOUBLE_EQ(r.cell(9999, 3).number, 99.5);
    EXPECT_EQ(r.cell(9999, 13).text, "s13");
}

TEST(XlsWriter, SaveReplacesOnlyWhenCompleteAndReportsFailure) {
    const QString dir = testing_support::freshDir("xlswriter");
    XlsWriter w;
    w.setText(0, 0, "new");
    QString error;
    // A path through a missing folder must fail and fill in the error text.
    EXPECT_FALSE(w.save(dir + "/no/such/folder/x.xls", &error));
    EXPECT_FALSE(error.isEmpty());

    const QString path = dir + "/old.xls";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content that is longer than nothing");
    }
    ASSERT_TRUE(w.save(path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must hold exactly the writer's bytes, with nothing of the old content left.
    EXPECT_EQ(f.readAll(), w.toBytes());
}

// ---- an independent reader, when installed ----

// What xlrd sees in a file, as JSON; empty when xlrd is not installed.
QJsonObject xlrdView(const QString& path) {
    // The script prints one JSON object. Each non-empty cell is listed as [row, column, xlrd type,
    // value, number-format string], alongside column widths, row heights, the default row height
    // and the code page.
    const char* script = R"PY(
import json, sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
cells = []
for r in range(s.nrows):
    for c in range(s.ncols):
        cell = s.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        fmt = b.format_map[b.xf_list[cell.xf_index].format_key].format_str
        cells.append([r, c, cell.ctype, cell.value, fmt])
widths = {str(c): i.width for c, i in s.colinfo_map.items()}
heights = {str(r): i.height for r, i in s.rowinfo_map.items()}
print(json.dumps({"sheets": b.nsheets, "name": s.name, "rows": s.nrows, "cols": s.ncols,
                  "cells": cells, "widths": widths, "heights": heights,
                  "default_height": s.default_row_height, "codepage": b.codepage}))
)PY";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, path});
    // The result is empty when python3 cannot start, does not finish within 30 seconds or exits
    // with an error. The test reads an empty result as a failed read.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool haveXlrd() {
    QProcess p;
    p.start("/usr/bin/python3", {"-c", "import xlrd"});
    // True only if importing xlrd finishes within 10 seconds with a normal exit and exit code 0.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(XlsWriter, IndependentReaderSeesValuesFormatsWidthsAndHeights) {
    if (!haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    XlsWriter w;
    w.setRowHeight(330);
    w.setColumnWidth(0, 6);
    w.setColumnWidth(13, 8);
    w.setTyped(3, 0, "NO");
    w.setTyped(4, 0, "0001");
    w.setTyped(4, 1, "2024/03/05");
    w.setTyped(4, 2, "14:05:09");
    w.setTyped(4, 3, "-12.5");
    w.setTyped(4, 4, "K");
    w.setTyped(4, 13,
               QString::fromUtf8("\xC2\xB0"
                                 "C"));
    w.setTyped(5, 5, QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"));
    const QString path = testing_support::freshDir("xlswriter") + "/oracle.xls";
    ASSERT_TRUE(w.save(path));

    const QJsonObject v = xlrdView(path);
    ASSERT_FALSE(v.isEmpty()) << "xlrd could not read the file";
    EXPECT_EQ(v["sheets"].toInt(), 1);
    EXPECT_EQ(v["name"].toString(), "Sheet1");
    // Rows 0..5 and columns 0..13 make a 6 × 14 extent, although rows 0..2 are empty.
    EXPECT_EQ(v["rows"].toInt(), 6);
    EXPECT_EQ(v["cols"].toInt(), 14);
    EXPECT_EQ(v["codepage"].toInt(), 1200);
    EXPECT_EQ(v["default_height"].toInt(), 330);
    EXPECT_EQ(v["heights"].toObject()["4"].toInt(), 330);
    EXPECT_EQ(v["widths"].toObject()["0"].toInt(), 1718);
    // 8 characters give trunc((8 · 7 + 5) / 7 · 256) = 2230.
    EXPECT_EQ(v["widths"].toObject()["13"].toInt(), 2230);

    // [row, col, type (1 text, 2 number, 3 date), value, format]
    std::map<std::pair<int, int>, QJsonArray> cells;
    for (const QJsonValue& c : v["cells"].toArray()) {
        const QJsonArray a = c.toArray();
        cells[{a[0].toInt(), a[1].toInt()}] = a;
    }
    // The 8 cells are one in row 3, six in row 4 and one in row 5.
    ASSERT_EQ(cells.size(), 8u);
    auto at = [&cells](int r, int c) { return cells[{r, c}]; };
    EXPECT_EQ(at(3, 0)[3].toString(), "NO");
    // xlrd reports "0001" as a number, and the date and the time as type 3, because their formats
    // are date formats.
    EXPECT_EQ(at(4, 0)[2].toInt(), 2);
    EXPECT_EQ(at(4, 0)[3].toDouble(), 1);
    EXPECT_EQ(at(4, 1)[2].toInt(), 3);
    EXPECT_EQ(at(4, 1)[3].toDouble(), 45356);
    EXPECT_EQ(at(4, 1)[4].toString(), "yyyy/mm/dd");
    EXPECT_EQ(at(4, 2)[2].toInt(), 3);
    EXPECT_NEAR(at(4, 2)[3].toDouble(), (14 * 3600 + 5 * 60 + 9) / 86400.0, 1e-12);
    EXPECT_EQ(at(4, 2)[4].toString(), "hh:mm:ss");
    EXPECT_EQ(at(4, 3)[3].toDouble(), -12.5);
    EXPECT_EQ(at(4, 4)[3].toString(), "K");
    EXPECT_EQ(at(4, 13)[3].toString(), QString::fromUtf8("\xC2\xB0"
                                                         "C"));
    EXPECT_EQ(at(5, 5)[3].toString(), QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"));
}

// ---- a sheet of the format's full height, read back by every reader ----

// What the data files put in cell (r, c) of a sheet `rows` high: "MAX"/"MIN", extremes, their
// times and heads in rows 0..3, then records of NO, date, time, four readings with their type
// letters (T3 absent: "OFF" and no letter), two differences and the unit.
QString recordText(int r, int c) {
    // The 14 column heads, matching the columns the switch below fills.
    static const QString heads[14] = {"NO",      "Date",    "Time",  "T1",      "T1 Type",
                                      "T2",      "T2 Type", "T3",    "T3 Type", "T4",
                                      "T4 Type", "T1-T2",   "T3-T4", "Unit"};
    // Row 0 marks columns 3..10 alternately: odd columns get "MAX" and even columns get "MIN".
    if (r == 0) return c >= 3 && c <= 10 ? (c % 2 ? "MAX" : "MIN") : QString();
    // Row 1 holds one-decimal numbers, for example c = 3 gives "31.5". Row 2 holds times such as
    // "12:00:03".
    if (r == 1) return c >= 3 && c <= 10 ? QString::number(c * 10.5, 'f', 1) : QString();
    if (r == 2) return c >= 3 && c <= 10 ? QString("12:00:%1").arg(c, 2, 10, QChar('0')) : "";
    if (r == 3) return heads[c];
    // Data records are numbered from 1 at row 4.
    const int n = r - 3;
    auto reading = [n](int k) {
        if (n % 997 == k) return QStringLiteral("+OL");
        if (n % 991 == k) return QStringLiteral("-OL");
        // This gives values from −200.0 to 1399.9. For example, n = 1 and k = 3 give (37 + 3333) %
        // 16000 − 2000 = 1370, so "137.0". Overload texts replace the reading when n % 997 or n %
        // 991 equals k.
        return QString::number(((n * 37 + k * 1111) % 16000 - 2000) / 10.0, 'f', 1);
    };
    switch (c) {
    case 0:
        // The number is zero-padded to at least four digits, so it types as a number: "0001"
        // becomes 1, and the last row's n = 65532 stays "65532".
        return QString("%1").arg(n, 4, 10, QChar('0'));
    case 1:
        // The date moves on one day every 5000 records from 2024/01/01.
        return QDate(2024, 1, 1).addDays(n / 5000).toString("yyyy/MM/dd");
    case 2: {
        // Seven seconds per record, wrapping at a day. For example, n = 1 gives "00:00:07".
        const int t = n * 7 % 86400;
        return QString("%1:%2:%3")
            .arg(t / 3600, 2, 10, QChar('0'))
            .arg(t / 60 % 60, 2, 10, QChar('0'))
            .arg(t % 60, 2, 10, QChar('0'));
    }
    case 3:
    case 5:
    case 9:
        return reading(c);
    case 7:
    case 12:
        return "OFF";
    case 4:
        return "K";
    case 6:
        return "J";
    case 8:
        return QString(); // no letter for the absent channel
    case 10:
        return "T";
    case 11:
        return reading(11);
    case 13:
        // Every thousandth record gets a CJK text instead of "°C".
        return n % 1000 ? QString::fromUtf8("\xC2\xB0"
                                            "C")
                        : QString::fromUtf8("\xE4\xB8\xAD"); // a text in two bytes a character
    }
    return {};
}

// Every cell as python3-xlrd reads it: type (1 text, 2 number, 3 date or time) and the exact
// value (the double's bytes, or the text in UTF-8), by (row, column).
struct XlrdSheet {
    int sheets = 0, rows = 0, cols = 0;
    std::map<std::pair<int, int>, std::pair<int, QByteArray>> cells;
};
// Runs xlrd on the file and parses its output. The first line is "sheets rows cols", and each
// further line is "row col type hex-value". Any failure, including a malformed line, gives nullopt
// rather than a partial sheet.
std::optional<XlrdSheet> xlrdCells(const QString& path) {
    const char* script = R"PY(
import struct, sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
s = b.sheet_by_index(0)
out = ["%d %d %d" % (b.nsheets, s.nrows, s.ncols)]
for r in range(s.nrows):
    for c, cell in enumerate(s.row(r)):
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        if cell.ctype == xlrd.XL_CELL_TEXT:
            v = cell.value.encode("utf-8")
        else:
            v = struct.pack("<d", cell.value)
        out.append("%d %d %d %s" % (r, c, cell.ctype, v.hex()))
sys.stdout.write("\n".join(out))
)PY";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, path});
    // The wait is longer than in xlrdView because a full-height sheet has over 900000 cells to
    // print.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    XlrdSheet sheet;
    const QList<QByteArray> head = lines.value(0).split(' ');
    if (head.size() != 3) return std::nullopt;
    sheet.sheets = head[0].toInt();
    sheet.rows = head[1].toInt();
    sheet.cols = head[2].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        if (f.size() != 4) return std::nullopt;
        sheet.cells[{f[0].toInt(), f[1].toInt()}] = {f[2].toInt(), QByteArray::fromHex(f[3])};
    }
    return sheet;
}

// What xlrd should report for a written cell.
std::pair<int, QByteArray> xlrdExpected(const XlsCell& c) {
    // Texts are compared as UTF-8 bytes and numbers by their exact bits. Dates and times are
    // expected as xlrd type 3, and plain numbers as type 2.
    if (c.kind == XlsCell::Text) return {1, c.text.toUtf8()};
    QByteArray bits(8, '\0');
    std::memcpy(bits.data(), &c.number, 8); // little-endian, as struct.pack("<d") on this host
    return {c.kind == XlsCell::Number ? 2 : 3, bits};
}

// xlrd finds every written cell of a sheet `rows` x `cols`, of its kind and with its exact
// value, and nothing else.
void expectXlrdSeesEveryCell(const XlsWriter& w, const QString& path, int rows, int cols) {
    const std::optional<XlrdSheet> x = xlrdCells(path);
    ASSERT_TRUE(x.has_value()) << "xlrd could not read the file";
    EXPECT_EQ(x->sheets, 1);
    EXPECT_EQ(x->rows, rows);
    EXPECT_EQ(x->cols, cols);
    size_t written = 0;
    int mismatches = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const auto want = w.cell(r, c);
            written += want.has_value();
            const auto it = x->cells.find({r, c});
            const bool same = want ? it != x->cells.end() && it->second == xlrdExpected(*want)
                                   : it == x->cells.end();
            // Only the first five mismatches are reported one by one, so a broken full-height file
            // does not flood the log. The count still covers all of them.
            if (!same && ++mismatches <= 5) ADD_FAILURE() << "xlrd at " << r << ", " << c;
        }
    // This also catches cells that xlrd reports outside the rows × cols grid, which the loop never
    // visits.
    EXPECT_EQ(x->cells.size(), written);
    EXPECT_EQ(mismatches, 0);
}

TEST(XlsWriter, IndependentReaderSeesEveryCellExactly) {
    if (!haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    XlsWriter w;
    // A text longer than one record, ending in a character that needs two bytes.
    const QString longText = QString(9000, 'x') + QString::fromUtf8("\xE4\xB8\xAD");
    const QString typed[] = {"NO",
                             "0001",
                             "-0.5",
                             "0.1",
                             "123456789012345",
                             "9999/12/31",
                             "1900/01/01",
                             "23:59:59",
                             "0:00:00",
                             "OFF",
                             "+OL",
                             QString::fromUtf8("\xC2\xB0"
                                               "C"),
                             QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"),
                             longText};
    for (int c = 0; c < 14; ++c)
        ASSERT_TRUE(w.setTyped(0, c, typed[c]));
    // The smallest and the most negative finite doubles check that NUMBER keeps every bit.
    ASSERT_TRUE(w.setNumber(1, 0, 1e-300));
    ASSERT_TRUE(w.setNumber(1, 1, -1.7976931348623157e308));
    // Row 2 stays empty, and xlrd must still count rows 0..3.
    ASSERT_TRUE(w.setText(3, 13, "after a gap"));
    const QString path = testing_support::freshDir("xlswriter") + "/every.xls";
    ASSERT_TRUE(w.save(path));
    expectXlrdSeesEveryCell(w, path, 4, 14);
}

// A sheet whose stream takes exactly `sectors` sectors: long texts, and a last one that tunes
// the size. Texts of 8000 characters, as libfreexl 1.0.6 takes no shared text that spans
// three records (xlrd does).
XlsWriter sheetOfSectors(int sectors) {
    // Estimates one text's share of the stream from the difference between 101 and 1 texts. It
    // then adjusts the count and the length of the last text until the stream lies within the last
    // 512 bytes below the target, so that rounding up gives exactly `sectors` sectors. After 8
    // tries it gives up with an empty writer.
    const int full = 8000;
    auto sheet = [full](int count, int last) {
        XlsWriter w;
        for (int i = 0; i < count; ++i)
            w.setText(i, 0, QString("%1").arg(i, 6, 10, QLatin1Char('0')) + QString(full - 6, 'x'));
        w.setText(count, 0, "last" + QString(last, 'y'));
        return w;
    };
    const qsizetype target = qsizetype(sectors) * 512;
    const qsizetype one = sheet(1, 0).workbookStream().size();
    const qsizetype each = (sheet(101, 0).workbookStream().size() - one) / 100;
    int count = int((target - one) / each), last = 0;
    for (int tries = 0; tries < 8; ++tries) {
        XlsWriter w = sheet(count, last);
        const qsizetype size = w.workbookStream().size();
        if (size > target - 512 && size <= target) return w;
        // This aims at the middle of the last sector, 256 bytes below the target, to absorb
        // estimation errors.
        last += int(target - 256 - size);
        // Keeps `last` between 0 and full by moving whole texts' worth of length into or out of
        // the count.
        for (; last < 0; --count)
            last += int(each);
        for (; last > full; ++count)
            last -= int(each);
    }
    ADD_FAILURE() << "no sheet of " << sectors << " sectors";
    return {};
}

TEST(XlsWriter, AllocationTableGrowsIndexSectorsBeyondTheHeadersList) {
    // 13842 stream sectors still fit 109 table sectors; one more needs a 110th, listed in an
    // index sector. Past 29970 the 237th needs a second index sector, linked from the first.
    struct Case {
        int streamSectors;
        uint32_t fatSectors, difatSectors;
    };
    // The counts follow from 128 entries per table sector. 13842 stream sectors, plus 1 directory
    // sector and 109 table sectors, give 13952 = 109 · 128. One more stream sector needs a 110th
    // table sector and 1 index sector: 13955 ≤ 14080.
    for (const Case& c : {Case{13842, 109, 0}, Case{13843, 110, 1}, Case{29971, 237, 2}}) {
        const XlsWriter w = sheetOfSectors(c.streamSectors);
        const QByteArray file = w.toBytes();
        ASSERT_FALSE(file.isEmpty()) << c.streamSectors;
        EXPECT_EQ(u32(file, 0x2C), c.fatSectors) << c.streamSectors;
        EXPECT_EQ(u32(file, 0x48), c.difatSectors) << c.streamSectors;
        const QByteArray written = w.workbookStream();
        const QByteArray read = workbookOf(file);
        // The directory must give the stream padded to whole sectors, and the stream read back
        // must begin with the bytes the writer produced.
        EXPECT_EQ(read.size(), qsizetype(c.streamSectors) * 512);
        EXPECT_TRUE(read.startsWith(written)) << c.streamSectors;
        if (c.difatSectors < 2) continue;
        // Both readers follow the chain of index sectors to the end of the stream.
        const QString path = testing_support::freshDir("xlswriter") + "/chain.xls";
        ASSERT_TRUE(w.save(path));
        XlsReader r;
        ASSERT_EQ(r.open(path), XlsReader::Status::Ok);
        // Only the case with two index sectors is read back by the libraries. Its last row is the
        // tuning text, which lies furthest along the chain.
        const int last = int(r.rows()) - 1;
        ASSERT_GT(last, 0);
        EXPECT_EQ(r.cell(uint32_t(last), 0).text, w.cell(last, 0)->text);
        if (haveXlrd()) expectXlrdSeesEveryCell(w, path, last + 1, 1);
    }
}

// Whether libfreexl's cell, through XlsReader, carries the written value.
bool libraryAgrees(const XlsReader::Cell& got, const std::optional<XlsCell>& want) {
    using Cell = XlsReader::Cell;
    // An unwritten cell must read as Empty. A number may come back as either a Double or an Int,
    // but must compare equal exactly.
    if (!want) return got.type == Cell::Empty;
    switch (want->kind) {
    case XlsCell::Number:
        return (got.type == Cell::Double || got.type == Cell::Int) && got.number == want->number;
    case XlsCell::Text:
        return got.type == Cell::Text && got.text == want->text;
    case XlsCell::Date:
        // Dates are compared as calendar days, through the same serial conversion the writer uses.
        return got.type == Cell::Date && got.date() == xlsDateOfSerial(want->number);
    case XlsCell::Time:
        return got.type == Cell::Time &&
               got.time() == QTime(0, 0).addSecs(int(std::lround(want->number * 86400)));
    }
    return false;
}

TEST(XlsWriter, SheetOfTheFormatsFullHeightReadsBackIdentical) {
    constexpr int kRows = XlsWriter::kMaxRows, kCols = 14;
    XlsWriter w;
    w.setRowHeight(330);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            ASSERT_TRUE(w.setTyped(r, c, recordText(r, c))) << r << ", " << c;
    const QString path = testing_support::freshDir("xlswriter") + "/full.xls";
    QString error;
    ASSERT_TRUE(w.save(path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    // The full height needs more table sectors than the header's 109 entries, which forces the
    // index-sector chain.
    EXPECT_GT(u32(file, 0x2C), 109u) << "more table sectors than the header lists";
    EXPECT_GE(u32(file, 0x48), 1u) << "index sectors";

    // The compound file and the records, as the walker above reads them; every cell is
    // compared by the two readers below.
    const Parsed p = parseFile(file);
    EXPECT_EQ(ofType(p.sheet, 0x0208).size(), size_t(kRows)) << "a ROW record for every row";
    const auto dims = ofType(p.sheet, 0x0200);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(u32(dims[0].data, 4), uint32_t(kRows)) << "one past the last row";
    size_t written = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            written += w.cell(r, c).has_value();
    // One NUMBER or LABELSST record per written cell, with no extras.
    EXPECT_EQ(ofType(p.sheet, 0x0203).size() + ofType(p.sheet, 0x00FD).size(), written);
    // Spot checks that the typing made of the records what a data file holds.
    EXPECT_EQ(w.cell(kRows - 1, 0)->number, kRows - 4);
    EXPECT_EQ(w.cell(kRows - 1, 1)->kind, XlsCell::Date);
    EXPECT_EQ(w.cell(kRows - 1, 2)->kind, XlsCell::Time);
    EXPECT_EQ(w.cell(kRows - 1, 7)->text, "OFF");
    // The absent channel's type-letter column stays empty.
    EXPECT_FALSE(w.cell(kRows - 1, 8).has_value());

    // libfreexl, through the reader the program opens files with.
    XlsReader reader;
    ASSERT_EQ(reader.open(path), XlsReader::Status::Ok);
    EXPECT_EQ(reader.rows(), uint32_t(kRows));
    EXPECT_EQ(reader.columns(), kCols);
    // The check covers every cell of the grid, including those that must read as Empty.
    int libraryMismatches = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (!libraryAgrees(reader.cell(uint32_t(r), uint16_t(c)), w.cell(r, c)) &&
                ++libraryMismatches <= 5)
                ADD_FAILURE() << "libfreexl at " << r << ", " << c;
    EXPECT_EQ(libraryMismatches, 0);

    // python3-xlrd, when installed.
    if (!haveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    // This runs last, so a missing xlrd skips only this part after the libfreexl checks have
    // already run.
    expectXlrdSeesEveryCell(w, path, kRows, kCols);
}

} // namespace
