#include "platform/xlswriter.h"

#include "platform/safefile.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace plat {

namespace {

// ---- little-endian building blocks ----

class Bytes {
public:
    QByteArray b;
    void u8(unsigned v) { *grow(1) = char(v & 0xFF); }
    void u16(unsigned v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void f64(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        put(bits, 8);
    }
    void zeros(int n) { b.append(n, '\0'); }
    // Room for `n` bytes at the end, to be written in place: a full sheet is millions of small
    // values, and QByteArray's append of a few bytes costs far more than this.
    char* grow(qsizetype n) {
        const qsizetype at = b.size();
        if (b.capacity() < at + n) b.reserve(std::max<qsizetype>(2 * b.capacity(), at + n));
        b.resize(at + n);
        return b.data() + at;
    }

private:
    void put(uint64_t v, int n) {
        char* p = grow(n);
        for (int i = 0; i < n; ++i, v >>= 8)
            p[i] = char(v & 0xFF);
    }
};

// Characters of a BIFF8 string: one byte each when every character fits (the "compressed"
// form), else UTF-16LE.
bool needsWide(QStringView s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF) return true;
    return false;
}

void appendChars(Bytes& out, QStringView s, bool wide) {
    char* p = out.grow(s.size() * (wide ? 2 : 1));
    for (QChar c : s) {
        *p++ = char(c.unicode() & 0xFF);
        if (wide) *p++ = char(c.unicode() >> 8);
    }
}

// String with an 8-bit length (sheet and font names).
void shortString(Bytes& out, const QString& s) {
    const bool wide = needsWide(s);
    out.u8(unsigned(s.size()));
    out.u8(wide ? 1 : 0);
    appendChars(out, s, wide);
}

// String with a 16-bit length (number formats).
void longString(Bytes& out, const QString& s) {
    const bool wide = needsWide(s);
    out.u16(unsigned(s.size()));
    out.u8(wide ? 1 : 0);
    appendChars(out, s, wide);
}

// The most data one record may carry.
constexpr int kMaxRecordData = 8224;

void record(QByteArray& stream, unsigned type, const QByteArray& data) {
    Bytes h;
    h.u16(type);
    h.u16(unsigned(data.size()));
    stream += h.b;
    stream += data;
}

// A record written straight into `out`: what `body` appends, with the length filled in after.
// A full sheet has a million records, so they get no buffer each.
template <class Body> void recordInPlace(Bytes& out, unsigned type, Body&& body) {
    out.u16(type);
    const qsizetype at = out.b.size();
    out.u16(0);
    body(out);
    const qsizetype length = out.b.size() - at - 2;
    Q_ASSERT(length <= kMaxRecordData);
    out.b[at] = char(length & 0xFF);
    out.b[at + 1] = char(length >> 8);
}

// ---- record types ----
constexpr unsigned kBof = 0x0809;
constexpr unsigned kEof = 0x000A;
constexpr unsigned kCodePage = 0x0042;
constexpr unsigned kWindow1 = 0x003D;
constexpr unsigned kDateMode = 0x0022;
constexpr unsigned kFont = 0x0031;
constexpr unsigned kFormat = 0x041E;
constexpr unsigned kXf = 0x00E0;
constexpr unsigned kStyle = 0x0293;
constexpr unsigned kBoundSheet = 0x0085;
constexpr unsigned kSst = 0x00FC;
constexpr unsigned kContinue = 0x003C;
constexpr unsigned kExtSst = 0x00FF;
constexpr unsigned kDefaultRowHeight = 0x0225;
constexpr unsigned kColInfo = 0x007D;
constexpr unsigned kDimensions = 0x0200;
constexpr unsigned kRow = 0x0208;
constexpr unsigned kNumber = 0x0203;
constexpr unsigned kLabelSst = 0x00FD;
constexpr unsigned kWindow2 = 0x023E;

// Cell formats: the 15 style formats every workbook has, then the cell formats of ours.
constexpr int kXfGeneral = 15;
constexpr int kXfDate = 16;
constexpr int kXfTime = 17;
constexpr int kFmtDate = 164;
constexpr int kFmtTime = 165;

QByteArray bof(unsigned kind) {
    Bytes d;
    d.u16(0x0600); // BIFF8
    d.u16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
    d.u16(0x0DBB); // build
    d.u16(0x07CC); // year
    d.u32(0);      // file history
    d.u32(0x0006); // lowest version that can read it: BIFF8
    return d.b;
}

QByteArray font() {
    Bytes d;
    d.u16(200);    // 10 points, in twips
    d.u16(0);      // plain
    d.u16(0x7FFF); // automatic colour
    d.u16(400);    // normal weight
    d.u16(0);      // no super/subscript
    d.u8(0);       // no underline
    d.u8(0);       // family
    d.u8(0);       // character set
    d.u8(0);
    shortString(d, QStringLiteral("Arial"));
    return d.b;
}

QByteArray format(int index, const QString& code) {
    Bytes d;
    d.u16(unsigned(index));
    longString(d, code);
    return d.b;
}

QByteArray xf(int numberFormat, bool style, bool firstStyle) {
    Bytes d;
    d.u16(0);                       // font 0
    d.u16(unsigned(numberFormat));  // number format
    d.u16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent (0xFFF)
    d.u8(0x20);                     // general alignment, bottom
    d.u8(0);                        // no rotation
    d.u8(0);                        // no indent
    unsigned used = 0;              // attributes this format sets itself
    if (style && !firstStyle) used = 0xF4;
    if (!style && numberFormat != 0) used = 0x04; // its own number format
    d.u8(used);
    d.u32(0);      // no borders
    d.u32(0);      // no border colours, no pattern
    d.u16(0x20C0); // pattern colours: automatic
    return d.b;
}

// ---- the shared string table ----

struct SstResult {
    std::vector<QByteArray> records; // SST data, then each CONTINUE's
    // Per bucket of `perBucket` strings: the record its first string starts in and the offset
    // of that string within the record's data.
    std::vector<std::pair<int, int>> buckets;
    int perBucket = 8;
};

// The strings, split over CONTINUE records where a record fills up. A string's header (length
// and flags) never straddles two records; its characters may, and then the next record starts
// with the flags byte again, as the format asks.
SstResult buildSst(const std::vector<QString>& strings, uint32_t references) {
    SstResult out;
    const int n = int(strings.size());
    out.perBucket = std::max(8, (n + 127) / 128);
    Bytes rec;
    rec.u32(references);
    rec.u32(uint32_t(n));
    auto flush = [&] {
        out.records.push_back(rec.b);
        rec.b.clear();
    };
    for (int i = 0; i < n; ++i) {
        const QString& s = strings[size_t(i)];
        const bool wide = needsWide(s);
        const int charSize = wide ? 2 : 1;
        // Room for the header and, unless the string is empty, its first character.
        const int needed = 3 + (s.isEmpty() ? 0 : charSize);
        if (kMaxRecordData - rec.b.size() < needed) flush();
        if (i % out.perBucket == 0)
            out.buckets.emplace_back(int(out.records.size()), int(rec.b.size()));
        rec.u16(unsigned(s.size()));
        rec.u8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype fit = (kMaxRecordData - rec.b.size()) / charSize;
            if (fit == 0) {
                flush();
                rec.u8(wide ? 1 : 0);
                continue;
            }
            fit = std::min(fit, s.size() - done);
            appendChars(rec, QStringView(s).sliced(done, fit), wide);
            done += fit;
        }
    }
    flush();
    return out;
}

// ---- the compound file ----

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr int kSectorSize = 512;
constexpr uint32_t kEntriesPerSector = kSectorSize / 4;
constexpr int kMiniStreamCutoff = 4096;
// Allocation-table sectors the header lists itself; an index sector lists 127 more and links
// to the next index sector with its last entry.
constexpr uint32_t kHeaderDifat = 109;
constexpr uint32_t kDifatPerSector = kEntriesPerSector - 1;
// A stream of a version-3 file holds at most 2 GB.
constexpr qsizetype kMaxStreamSize = qsizetype(1) << 31;

void directoryEntry(Bytes& d, const QString& name, unsigned type, uint32_t child, uint32_t start,
                    uint32_t size) {
    const int before = int(d.b.size());
    for (QChar c : name)
        d.u16(c.unicode());
    d.zeros(64 - int(name.size()) * 2);
    d.u16(name.isEmpty() ? 0 : unsigned(name.size() + 1) * 2);
    d.u8(type);
    d.u8(name.isEmpty() ? 0 : 1); // black
    d.u32(kNoStream);             // left sibling
    d.u32(kNoStream);             // right sibling
    d.u32(child);
    d.zeros(16); // class id
    d.u32(0);    // state bits
    d.zeros(16); // creation and modification times
    d.u32(start);
    d.u32(size);
    d.u32(0); // high part of the size
    Q_ASSERT(d.b.size() - before == 128);
    Q_UNUSED(before);
}

// The file's sectors in order: the stream, one directory sector, the allocation table, then
// the index sectors that list the table's sectors beyond the header's 109.
QByteArray compoundFile(QByteArray stream) {
    const qsizetype padded = std::max<qsizetype>(
        kMiniStreamCutoff, (stream.size() + kSectorSize - 1) / kSectorSize * kSectorSize);
    if (padded > kMaxStreamSize) return {};
    stream.append(QByteArray(padded - stream.size(), '\0'));
    const uint32_t streamSectors = uint32_t(padded / kSectorSize);
    // The table covers every sector, its own and the index sectors included, so each grows
    // with the other until both suffice.
    uint32_t fatSectors = 1, difatSectors = 0;
    for (;;) {
        const uint32_t total = streamSectors + 1 + fatSectors + difatSectors;
        const uint32_t fatNeeded = (total + kEntriesPerSector - 1) / kEntriesPerSector;
        const uint32_t difatNeeded =
            fatNeeded > kHeaderDifat
                ? (fatNeeded - kHeaderDifat + kDifatPerSector - 1) / kDifatPerSector
                : 0;
        if (fatNeeded <= fatSectors && difatNeeded <= difatSectors) break;
        fatSectors = std::max(fatSectors, fatNeeded);
        difatSectors = std::max(difatSectors, difatNeeded);
    }
    const uint32_t dirSector = streamSectors;
    const uint32_t firstFat = dirSector + 1;
    const uint32_t firstDifat = firstFat + fatSectors;

    Bytes h;
    for (unsigned c : {0xD0u, 0xCFu, 0x11u, 0xE0u, 0xA1u, 0xB1u, 0x1Au, 0xE1u})
        h.u8(c);
    h.zeros(16);   // class id
    h.u16(0x003E); // minor version
    h.u16(0x0003); // major version 3: 512-byte sectors
    h.u16(0xFFFE); // little-endian
    h.u16(9);      // sector size 2^9
    h.u16(6);      // mini sector size 2^6
    h.zeros(6);
    h.u32(0); // directory sectors (always 0 in version 3)
    h.u32(fatSectors);
    h.u32(dirSector);
    h.u32(0); // transactions
    h.u32(kMiniStreamCutoff);
    h.u32(kEndOfChain); // no mini allocation table
    h.u32(0);
    h.u32(difatSectors > 0 ? firstDifat : kEndOfChain);
    h.u32(difatSectors);
    for (uint32_t i = 0; i < kHeaderDifat; ++i)
        h.u32(i < fatSectors ? firstFat + i : kFreeSector);
    Q_ASSERT(h.b.size() == kSectorSize);

    Bytes dir;
    directoryEntry(dir, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directoryEntry(dir, QStringLiteral("Workbook"), 2, kNoStream, 0, uint32_t(padded));
    directoryEntry(dir, QString(), 0, kNoStream, 0, 0);
    directoryEntry(dir, QString(), 0, kNoStream, 0, 0);

    std::vector<uint32_t> fat(size_t(fatSectors) * kEntriesPerSector, kFreeSector);
    for (uint32_t i = 0; i + 1 < streamSectors; ++i)
        fat[i] = i + 1;
    fat[streamSectors - 1] = kEndOfChain;
    fat[dirSector] = kEndOfChain;
    for (uint32_t k = 0; k < fatSectors; ++k)
        fat[firstFat + k] = kFatSector;
    for (uint32_t k = 0; k < difatSectors; ++k)
        fat[firstDifat + k] = kDifatSector;
    Bytes tail;
    tail.b.reserve(qsizetype(fatSectors + difatSectors) * kSectorSize);
    for (uint32_t e : fat)
        tail.u32(e);
    for (uint32_t k = 0; k < difatSectors; ++k) {
        for (uint32_t i = 0; i < kDifatPerSector; ++i) {
            const uint32_t listed = kHeaderDifat + k * kDifatPerSector + i;
            tail.u32(listed < fatSectors ? firstFat + listed : kFreeSector);
        }
        tail.u32(k + 1 < difatSectors ? firstDifat + k + 1 : kEndOfChain);
    }

    QByteArray file;
    file.reserve(h.b.size() + stream.size() + dir.b.size() + tail.b.size());
    file += h.b;
    file += stream;
    file += dir.b;
    file += tail.b;
    return file;
}

QString sanitizedSheetName(const QString& name) {
    QString s = name.left(31);
    for (QChar& c : s)
        if (QStringLiteral(":\\/?*[]").contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

} // namespace

// ---- dates and typed input ----

std::optional<double> xlsDateSerial(const QDate& d) {
    if (!d.isValid() || d < QDate(1900, 1, 1)) return std::nullopt;
    // Before March 1900 the serials do not yet count the phantom 29 February.
    if (d < QDate(1900, 3, 1)) return double(QDate(1899, 12, 31).daysTo(d));
    return double(QDate(1899, 12, 30).daysTo(d));
}

QDate xlsDateOfSerial(double serial) {
    if (!std::isfinite(serial) || serial < 1 || serial > 3e6) return {};
    const qint64 day = qint64(std::floor(serial));
    if (day < 60) return QDate(1899, 12, 31).addDays(day);
    if (day == 60) return QDate(1900, 2, 28); // the day that never was
    return QDate(1899, 12, 30).addDays(day);
}

namespace {

bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The value of the `n` characters of `s` from `at` as a decimal; -1 unless all are ASCII
// digits.
int digitsValue(QStringView s, qsizetype at, qsizetype n) {
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        if (!isAsciiDigit(s[i])) return -1;
        v = v * 10 + (s[i].unicode() - u'0');
    }
    return v;
}

// [+-]digits[.[digits]] or [+-].digits, nothing else.
bool isDecimal(QStringView s) {
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    qsizetype digits = 0;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i)
        ++digits;
    if (i < s.size() && s[i] == u'.')
        for (++i; i < s.size() && isAsciiDigit(s[i]); ++i)
            ++digits;
    return i == s.size() && digits > 0;
}

} // namespace

// Parsed by hand rather than by regular expressions: a full sheet types nearly a million texts
// on every save.
std::optional<XlsCell> xlsTypedCell(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QStringView s(text);
    const qsizetype n = s.size();
    if (isDecimal(s)) {
        // Plain ASCII by now; from_chars takes it as it is, less a leading "+".
        std::string ascii;
        ascii.reserve(size_t(n));
        for (QChar c : s.sliced(s[0] == u'+' ? 1 : 0))
            ascii += char(c.unicode());
        double v = 0;
        const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
        if (ec == std::errc() && end == ascii.data() + ascii.size() && std::isfinite(v))
            return XlsCell{XlsCell::Number, v, {}};
    }
    // h:mm:ss or hh:mm:ss
    if ((n == 7 || n == 8) && s[n - 6] == u':' && s[n - 3] == u':') {
        const int h = digitsValue(s, 0, n - 6), mi = digitsValue(s, n - 5, 2),
                  sec = digitsValue(s, n - 2, 2);
        if (h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && sec >= 0 && sec <= 59)
            return XlsCell{XlsCell::Time, (h * 3600 + mi * 60 + sec) / 86400.0, {}};
    }
    // yyyy/MM/dd
    if (n == 10 && s[4] == u'/' && s[7] == u'/') {
        const int y = digitsValue(s, 0, 4), m = digitsValue(s, 5, 2), d = digitsValue(s, 8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            if (const auto serial = xlsDateSerial(QDate(y, m, d)))
                return XlsCell{XlsCell::Date, *serial, {}};
    }
    return XlsCell{XlsCell::Text, 0, text};
}

// ---- XlsWriter ----

void XlsWriter::setSheetName(const QString& name) {
    m_sheetName = sanitizedSheetName(name);
}

bool XlsWriter::setColumnWidth(int col, double chars) {
    if (col < 0 || col >= kMaxCols || !std::isfinite(chars) || chars < 0 || chars > 255)
        return false;
    // The spreadsheet's own rule for a width typed in characters of a 7-pixel digit: 5 pixels
    // of padding, then 1/256ths of a character.
    m_colWidths[col] = int(std::floor((chars * 7 + 5) / 7 * 256 + 1e-9));
    return true;
}

bool XlsWriter::setRowHeight(int twips) {
    if (twips < 1 || twips > 8192) return false;
    m_rowHeight = twips;
    return true;
}

bool XlsWriter::setCell(int row, int col, const XlsCell& cell) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols) return false;
    XlsCell c = cell;
    switch (c.kind) {
    case XlsCell::Number:
        if (!std::isfinite(c.number)) return false;
        break;
    case XlsCell::Date:
        if (!std::isfinite(c.number) || c.number < 0) return false;
        break;
    case XlsCell::Time:
        if (!std::isfinite(c.number) || c.number < 0 || c.number >= 1) return false;
        break;
    case XlsCell::Text:
        c.text.truncate(kMaxTextLength);
        c.number = 0;
        break;
    }
    if (c.kind != XlsCell::Text) c.text.clear();
    m_rows[row][col] = c;
    return true;
}

bool XlsWriter::setNumber(int row, int col, double value) {
    return setCell(row, col, {XlsCell::Number, value, {}});
}

bool XlsWriter::setText(int row, int col, const QString& text) {
    return setCell(row, col, {XlsCell::Text, 0, text});
}

bool XlsWriter::setTyped(int row, int col, const QString& text) {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols) return false;
    if (const auto c = xlsTypedCell(text)) return setCell(row, col, *c);
    if (auto it = m_rows.find(row); it != m_rows.end()) {
        it->second.erase(col);
        if (it->second.empty()) m_rows.erase(it);
    }
    return true;
}

std::optional<XlsCell> XlsWriter::cell(int row, int col) const {
    const auto r = m_rows.find(row);
    if (r == m_rows.end()) return std::nullopt;
    const auto c = r->second.find(col);
    if (c == r->second.end()) return std::nullopt;
    return c->second;
}

QByteArray XlsWriter::workbookStream() const {
    // Shared strings in the order the cells first use them.
    std::vector<QString> strings;
    QHash<QString, uint32_t> stringIndex;
    uint32_t references = 0;
    size_t cellCount = 0;
    for (const auto& [r, row] : m_rows)
        for (const auto& [c, cell] : row) {
            ++cellCount;
            if (cell.kind != XlsCell::Text) continue;
            ++references;
            if (!stringIndex.contains(cell.text)) {
                stringIndex.insert(cell.text, uint32_t(strings.size()));
                strings.push_back(cell.text);
            }
        }

    // ---- workbook globals ----
    QByteArray g;
    record(g, kBof, bof(0x0005));
    {
        Bytes d;
        d.u16(1200); // texts are UTF-16
        record(g, kCodePage, d.b);
    }
    {
        Bytes d;
        d.u16(0x0168);
        d.u16(0x001E);
        d.u16(0x4A38);
        d.u16(0x2CF8);
        d.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
        d.u16(0);      // active sheet
        d.u16(0);      // first tab shown
        d.u16(1);      // selected sheets
        d.u16(600);    // tab bar width ratio
        record(g, kWindow1, d.b);
    }
    {
        Bytes d;
        d.u16(0); // 1900 date system
        record(g, kDateMode, d.b);
    }
    // Font 4 does not exist in this format: five records are fonts 0, 1, 2, 3 and 5.
    for (int i = 0; i < 5; ++i)
        record(g, kFont, font());
    record(g, kFormat, format(kFmtDate, QStringLiteral("yyyy/mm/dd")));
    record(g, kFormat, format(kFmtTime, QStringLiteral("hh:mm:ss")));
    for (int i = 0; i < 15; ++i)
        record(g, kXf, xf(0, true, i == 0));
    record(g, kXf, xf(0, false, false));        // 15: general cells
    record(g, kXf, xf(kFmtDate, false, false)); // 16: dates
    record(g, kXf, xf(kFmtTime, false, false)); // 17: times
    {
        Bytes d;
        d.u16(0x8000); // built-in style of style format 0
        d.u8(0);       // "Normal"
        d.u8(0xFF);
        record(g, kStyle, d.b);
    }
    // The sheet's position is known only once the globals are complete.
    const qsizetype sheetPosAt = g.size() + 4;
    {
        Bytes d;
        d.u32(0);
        d.u8(0); // visible
        d.u8(0); // worksheet
        shortString(d, m_sheetName);
        record(g, kBoundSheet, d.b);
    }
    const SstResult sst = buildSst(strings, references);
    std::vector<qsizetype> sstRecordAt; // stream position of each record's header
    for (size_t i = 0; i < sst.records.size(); ++i) {
        sstRecordAt.push_back(g.size());
        record(g, i == 0 ? kSst : kContinue, sst.records[i]);
    }
    {
        Bytes d;
        d.u16(unsigned(sst.perBucket));
        for (const auto& [rec, offset] : sst.buckets) {
            d.u32(uint32_t(sstRecordAt[size_t(rec)] + 4 + offset));
            d.u16(unsigned(4 + offset));
            d.u16(0);
        }
        record(g, kExtSst, d.b);
    }
    record(g, kEof, {});
    {
        const uint32_t pos = uint32_t(g.size());
        for (int i = 0; i < 4; ++i)
            g[sheetPosAt + i] = char((pos >> (8 * i)) & 0xFF);
    }

    // ---- the worksheet ----
    QByteArray s;
    record(s, kBof, bof(0x0010));
    {
        Bytes d;
        d.u16(0x0001); // the height is not the font's
        d.u16(unsigned(m_rowHeight));
        record(s, kDefaultRowHeight, d.b);
    }
    for (const auto& [col, width] : m_colWidths) {
        Bytes d;
        d.u16(unsigned(col));
        d.u16(unsigned(col));
        d.u16(unsigned(width));
        d.u16(kXfGeneral);
        d.u16(0);
        d.u16(0);
        record(s, kColInfo, d.b);
    }
    int firstCol = kMaxCols, lastCol = -1;
    for (const auto& [r, row] : m_rows) {
        firstCol = std::min(firstCol, row.begin()->first);
        lastCol = std::max(lastCol, row.rbegin()->first);
    }
    const int lastRow = m_rows.empty() ? -1 : m_rows.rbegin()->first;
    {
        Bytes d;
        d.u32(lastRow < 0 ? 0 : uint32_t(m_rows.begin()->first));
        d.u32(uint32_t(lastRow + 1));
        d.u16(lastRow < 0 ? 0 : unsigned(firstCol));
        d.u16(unsigned(lastCol + 1));
        d.u16(0);
        record(s, kDimensions, d.b);
    }
    // Rows in blocks of 32: the block's row records, then its cells. Every row up to the last
    // one gets its record, so every row has the height.
    Bytes cells;
    cells.b.reserve(qsizetype(lastRow + 1) * 20 + qsizetype(references) * 14 +
                    qsizetype(cellCount - references) * 18);
    for (int block = 0; block <= lastRow; block += 32) {
        const int end = std::min(lastRow, block + 31);
        for (int r = block; r <= end; ++r) {
            const auto it = m_rows.find(r);
            recordInPlace(cells, kRow, [&](Bytes& d) {
                d.u16(unsigned(r));
                d.u16(it == m_rows.end() ? 0 : unsigned(it->second.begin()->first));
                d.u16(it == m_rows.end() ? 0 : unsigned(it->second.rbegin()->first + 1));
                d.u16(unsigned(m_rowHeight));
                d.u16(0);
                d.u16(0);
                d.u16(0x0140); // custom height; the reserved bit that is always set
                d.u16(kXfGeneral);
            });
        }
        for (auto it = m_rows.lower_bound(block); it != m_rows.end() && it->first <= end; ++it) {
            for (const auto& [c, cell] : it->second) {
                const bool text = cell.kind == XlsCell::Text;
                recordInPlace(cells, text ? kLabelSst : kNumber, [&](Bytes& d) {
                    d.u16(unsigned(it->first));
                    d.u16(unsigned(c));
                    switch (cell.kind) {
                    case XlsCell::Text:
                        d.u16(kXfGeneral);
                        d.u32(stringIndex.value(cell.text));
                        break;
                    case XlsCell::Number:
                        d.u16(kXfGeneral);
                        d.f64(cell.number);
                        break;
                    case XlsCell::Date:
                        d.u16(kXfDate);
                        d.f64(cell.number);
                        break;
                    case XlsCell::Time:
                        d.u16(kXfTime);
                        d.f64(cell.number);
                        break;
                    }
                });
            }
        }
    }
    s += cells.b;
    {
        Bytes d;
        d.u16(0x06B6); // grid lines, headers, zeros, default header colour, outline, selected
        d.u16(0);      // top row
        d.u16(0);      // left column
        d.u16(0x40);   // header colour
        d.u16(0);
        d.u16(0); // page-break preview zoom: default
        d.u16(0); // normal zoom: default
        d.u32(0);
        record(s, kWindow2, d.b);
    }
    record(s, kEof, {});

    QByteArray stream = g + s;
    if (stream.size() < kMiniStreamCutoff)
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));
    return stream;
}

QByteArray XlsWriter::toBytes() const {
    return compoundFile(workbookStream());
}

bool XlsWriter::save(const QString& path, QString* error, WriteError* failure) const {
    if (failure) *failure = {};
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QByteArray bytes = toBytes();
    if (bytes.isEmpty()) return fail(QStringLiteral("The sheet is too large for the file format."));
    // SafeFile, not QSaveFile: a full disk must fail the save and keep the old file.
    SafeFile f(path);
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) ok = f.write(bytes) == bytes.size();
    if (ok) ok = f.commit();
    if (ok) return true;
    if (failure) *failure = f.writeError();
    return fail(f.systemError().isEmpty() ? QStringLiteral("The file cannot be written.")
                                          : f.systemError());
}

} // namespace plat
