/*
 * Turns the logger's memory dump, a start byte followed by fixed-size records, into set names and
 * log lines. kindOf sorts each record as set header, end or reading. DumpParser::take keeps state
 * across calls (whether a header is half read, the set number, record counts, the current name)
 * and returns one Step per record. parseDump feeds a whole buffer through the same parser, and
 * logLines rebuilds the lines from its result, so a buffer and a record-by-record stream give the
 * same text.
 */
#include "velmora/link/logger_frames.h"

namespace velmora::logger {

namespace {

uint8_t at(const QByteArray& a, int i) {
    return uint8_t(a.at(i));
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// name,number,"v0",...,"v13"
QString line(const QString& name, int32_t number, const std::array<QString, 14>& values) {
    QString out = quoted(name) + QLatin1Char(',') + QString::number(number);
    for (const QString& v : values)
        out += QLatin1Char(',') + quoted(v);
    return out;
}

} // namespace

// A record of the wrong length is Malformed before its kind byte is looked at. An end mark counts
// only when every byte of the record holds it. Any other kind byte is a reading.
RecordKind kindOf(const QByteArray& record) {
    if (record.size() != kRecordSize) return RecordKind::Malformed;
    switch (at(record, kKindByte)) {
    case kHeaderMark:
        return RecordKind::SetHeader;
    case kEndMark:
        for (char c : record)
            if (uint8_t(c) != kEndMark) return RecordKind::Malformed;
        return RecordKind::End;
    default:
        return RecordKind::Reading;
    }
}

// Two upper-case hex digits, zero-padded: 10 gives "0A".
QString hexByte(uint8_t b) {
    return QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

HeaderTexts headerTexts(const QByteArray& first, const QByteArray& second) {
    HeaderTexts h;
    // Records come whole from the parser; a short one here gives empty texts, not a crash.
    if (first.size() < kRecordSize || second.size() < 2) return h;
    for (int i = 0; i < 8; ++i)
        h[size_t(i)] = QString::number(at(first, i));
    for (int i = 8; i < 12; ++i)
        h[size_t(i)] = hexByte(at(first, i));
    h[12] = hexByte(at(second, 0));
    h[13] = hexByte(at(second, 1));
    return h;
}

// Example: set 7 with h[8]..h[13] = "01".."06" gives "007_20060504_030201".
QString setName(int setNumber, const HeaderTexts& h) {
    return QString::number(setNumber).rightJustified(3, QLatin1Char('0')) + QLatin1Char('_') +
           QStringLiteral("20") + h[13] + h[12] + h[11] + QLatin1Char('_') + h[10] + h[9] + h[8];
}

QString headerLine(const QString& name, const HeaderTexts& h) {
    return line(name, 0, h);
}

QString recordLine(const QString& name, int32_t recordNo, const QByteArray& record) {
    std::array<QString, 14> values;
    for (int i = 0; i < kRecordSize; ++i)
        values[size_t(i)] = i < record.size() ? QString::number(at(record, i)) : QString();
    values[12] = QStringLiteral("0");
    values[13] = QStringLiteral("0");
    return line(name, recordNo, values);
}

bool progressMoves(int32_t recordTotal) {
    // True on every 50th record (50, 100, ...), never on 0.
    return recordTotal > 0 && recordTotal % 50 == 0;
}

double nextProgressTop(double top) {
    // Moves down by 100 and wraps once past 1560: from 1500 the result would be 1600, so it
    // returns kProgressTop instead.
    top += 100;
    return top > 1560 ? kProgressTop : top;
}

// ---- DumpParser ----

DumpParser::Step DumpParser::take(const QByteArray& record) {
    // Once a stream has ended, each later call returns that same final Step without looking at the
    // record.
    if (m_finished) return *m_finished;
    auto finish = [this](Event e) {
        Step s;
        s.event = e;
        s.setNumber = m_setNumber;
        m_finished = s;
        return s;
    };

    // The record after a header mark is always the header's second half, so only its length is
    // checked, not its kind.
    if (m_inHeader) {
        // The header's second record is taken whatever its byte 5 holds.
        if (record.size() != kRecordSize) return finish(Event::Malformed);
        m_inHeader = false;
        Step s;
        s.event = Event::SetHeader;
        s.setNumber = m_setNumber;
        s.header = headerTexts(m_headerFirst, record);
        s.setName = setName(m_setNumber, s.header);
        s.line = headerLine(s.setName, s.header);
        m_name = s.setName;
        return s;
    }

    switch (kindOf(record)) {
    case RecordKind::SetHeader: {
        m_inHeader = true;
        m_headerFirst = record;
        // Record numbers restart at 1 for each set, while m_total keeps counting across sets for
        // the progress window.
        m_recordNo = 0;
        ++m_setNumber;
        Step s;
        s.event = Event::HeaderStarted;
        s.setNumber = m_setNumber;
        return s;
    }
    case RecordKind::End:
        return finish(Event::End);
    case RecordKind::Malformed:
        return finish(Event::Malformed);
    case RecordKind::Reading:
        break;
    }
    // A reading before any header has no set to belong to, so the stream ends as Orphan.
    if (m_setNumber == 0) return finish(Event::Orphan);
    ++m_recordNo;
    ++m_total;
    Step s;
    s.event = Event::Reading;
    s.setNumber = m_setNumber;
    s.recordNo = m_recordNo;
    s.setName = m_name;
    s.line = recordLine(m_name, m_recordNo, record);
    return s;
}

// ---- whole dumps ----

Dump parseDump(const QByteArray& bytes) {
    Dump d;
    if (bytes.isEmpty() || at(bytes, 0) != kDumpStart) return d;
    DumpParser parser;
    // pos starts at 1 to skip the start byte. Running out before the end record gives Cut, and the
    // sets gathered so far are kept.
    for (qsizetype pos = 1;; pos += kRecordSize) {
        if (bytes.size() - pos < kRecordSize) {
            d.end = DumpEnd::Cut;
            return d;
        }
        const QByteArray record = bytes.mid(pos, kRecordSize);
        const DumpParser::Step s = parser.take(record);
        switch (s.event) {
        case DumpParser::Event::HeaderStarted:
            break;
        case DumpParser::Event::SetHeader:
            d.sets.append(DumpSet{s.setName, s.header, {}});
            break;
        case DumpParser::Event::Reading:
            // sets cannot be empty here, because a HeaderStarted step is always followed by
            // SetHeader before any Reading.
            d.sets.last().records.append(record);
            break;
        case DumpParser::Event::End:
            d.end = DumpEnd::Complete;
            return d;
        case DumpParser::Event::Malformed:
            d.end = DumpEnd::Malformed;
            return d;
        case DumpParser::Event::Orphan:
            d.end = DumpEnd::Orphan;
            return d;
        }
    }
}

QStringList logLines(const Dump& dump) {
    QStringList lines;
    for (const DumpSet& set : dump.sets) {
        lines << headerLine(set.name, set.header);
        // Numbering from 1 matches the parser's per-set count.
        for (qsizetype i = 0; i < set.records.size(); ++i)
            lines << recordLine(set.name, int32_t(i + 1), set.records.at(i));
    }
    return lines;
}

} // namespace velmora::logger
