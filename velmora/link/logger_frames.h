#pragma once

// The meter's data-logger memory as it arrives after a logger request, and the mode1.log lines
// the download makes of it. Pure: no port, no widgets, no shared state, so the download reads
// its stream through DumpParser and tests feed the parser bytes directly.
//
// The stream: one byte 0xAA, then records of exactly 12 bytes. Byte 5 of a record tells its
// kind: 0xC1 starts a set header (two records), twelve 0xAB bytes end the memory, a record with
// 0xAB in byte 5 that is not all 0xAB is malformed, anything else is a reading record of the set
// whose header came last.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace velmora::logger {

constexpr uint8_t kDumpStart = 0xAA;
constexpr int kRecordSize = 12;
constexpr int kKindByte = 5;
constexpr uint8_t kHeaderMark = 0xC1;
constexpr uint8_t kEndMark = 0xAB;
// logger_rec_count keeps the reading counts of sets 1..kCountedSets only.
constexpr int kCountedSets = 500;

enum class RecordKind { SetHeader, End, Malformed, Reading };
// The kind of one record; a record that is not 12 bytes long is Malformed.
RecordKind kindOf(const QByteArray& record);

// h0..h13 of a set header: bytes 0..7 of its first record as decimal texts ("0".."255"), bytes
// 8..11 of the first and 0..1 of its second record as two hexadecimal digits (a BCD byte gives
// its two decimal digits: 0x07 is "07"; a nibble above 9 gives an upper-case letter).
using HeaderTexts = std::array<QString, 14>;
HeaderTexts headerTexts(const QByteArray& first, const QByteArray& second);
QString hexByte(uint8_t b);

// The set's name: the set number with at least three digits, "_", the start date "20yymmdd"
// and "_", the start time "hhnnss" (19 characters for sets 1..999, 20 from set 1000 on).
QString setName(int setNumber, const HeaderTexts& h);

// The mode1.log lines without their line end: 16 items separated by commas, texts in double
// quotes, the record number (the second item) bare.
// logger_header: name, 0, h0..h13.
QString headerLine(const QString& name, const HeaderTexts& h);
// logger_record: name, record number, bytes 0..11 as decimal texts, "0", "0".
QString recordLine(const QString& name, int32_t recordNo, const QByteArray& record);

// The progress picture moves after every 50th reading record, 100 twips down each time, and
// goes back to the top once beyond 1560 twips (480, 580, ..., 1480, 480, ...).
constexpr double kProgressTop = 480;
bool progressMoves(int32_t recordTotal);
double nextProgressTop(double top);

// Follows the stream one record at a time and says what each record means for the download.
class DumpParser {
public:
    enum class Event {
        HeaderStarted, // the first record of a set header; the next record completes it
        SetHeader,     // a whole header: a new set (name, header texts and line filled in)
        Reading,       // a reading record of the current set (record number and line filled in)
        End,           // the end record: the memory is complete
        Malformed,     // 0xAB in byte 5 without twelve 0xAB bytes, or a record not 12 bytes long
        Orphan,        // a reading record before any set header
    };
    struct Step {
        Event event = Event::Malformed;
        int setNumber = 0;    // the set the record belongs to (0 before the first header)
        int32_t recordNo = 0; // Reading: 1, 2, 3 ... within the set
        QString setName;      // SetHeader, Reading
        HeaderTexts header;   // SetHeader
        QString line;         // SetHeader, Reading: the mode1.log line to append
    };

    // Takes the next record of the stream (the 0xAA before the first one is not a record).
    // End, Malformed and Orphan end the stream: later records change nothing and give the same
    // event again.
    Step take(const QByteArray& record);

    bool finished() const { return m_finished.has_value(); }
    // True between the first and the second record of a set header.
    bool inHeader() const { return m_inHeader; }
    int setNumber() const { return m_setNumber; }
    // Reading records of all sets so far.
    int32_t recordTotal() const { return m_total; }

private:
    std::optional<Step> m_finished;
    bool m_inHeader = false;
    QByteArray m_headerFirst;
    int m_setNumber = 0;
    int32_t m_recordNo = 0;
    int32_t m_total = 0;
    QString m_name;
};

// A whole dump at once (what a download of it writes), for checks and tools.
struct DumpSet {
    QString name;
    HeaderTexts header;
    QList<QByteArray> records; // the reading records, 12 bytes each
    bool operator==(const DumpSet&) const = default;
};
enum class DumpEnd {
    Complete,  // the end record came
    Cut,       // the bytes ran out first (a set whose header was cut off is not listed)
    Malformed, // a record with 0xAB in byte 5 that is not the end record
    NoStart,   // the first byte is not 0xAA (or there is none)
    Orphan,    // a reading record before any set header
};
struct Dump {
    QList<DumpSet> sets;
    DumpEnd end = DumpEnd::NoStart;
};
// Bytes after the end of the stream (after End, Malformed or Orphan) are ignored.
Dump parseDump(const QByteArray& bytes);
// The mode1.log lines of the sets in stream order.
QStringList logLines(const Dump& dump);

} // namespace velmora::logger
