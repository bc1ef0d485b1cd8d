/*
 * Turns the meter's logger memory image into data-set heads and readings, and back into list texts
 * and a shortened image. parseLoggerImage reads the set count from the header and walks the sets
 * one after another from offset 256. It checks each set's markers against both the end pointer and
 * the image length. It then fills the flat value and time vectors in a second pass, once the total
 * entry count is known. Every byte read goes through byteAt or follows a passed check, so a short
 * image fails a check instead of being read past. truncatedLoggerImage cuts an image after a data
 * error and rewrites its header, so a new parse sees only the sets that passed.
 */
#include "kavex/logger/loggerimage.h"

#include "kavex/main/module.h"
#include "platform/vbfmt.h"

#include <algorithm>

namespace kavex {

namespace {

// A byte of the image, or nothing beyond its ends.
std::optional<uint8_t> byteAt(const QByteArray& image, int64_t offset) {
    if (offset < 0 || offset >= image.size()) return std::nullopt;
    return uint8_t(image[qsizetype(offset)]);
}

// Big-endian: bytes 0x01 0x2C give 300. A missing byte gives 0, so an image shorter than 10 bytes
// has a set count of 0.
int word(const QByteArray& image, int64_t offset) {
    const auto hi = byteAt(image, offset);
    const auto lo = byteAt(image, offset + 1);
    if (!hi || !lo) return 0;
    return (*hi << 8) | *lo;
}

// Reinterprets the unsigned word as signed: 0xFFF6 gives -10.
int16_t signedWord(const QByteArray& image, int64_t offset) {
    return int16_t(uint16_t(word(image, offset)));
}

QString twoDigits(int v) {
    const QString t = QString::number(v);
    return t.size() == 1 ? QStringLiteral("0") + t : t;
}

} // namespace

int loggerSetCount(const QByteArray& image) {
    return word(image, 8);
}

uint32_t loggerEndPointer(const QByteArray& image) {
    if (image.size() < 13) return 0;
    return (uint32_t(uint8_t(image[10])) << 16) | (uint32_t(uint8_t(image[11])) << 8) |
           uint32_t(uint8_t(image[12]));
}

// Example: 0x1B as a year byte gives hi 1 and lo 0xB - 0xA = 1, so 11. As any other byte it gives
// nothing.
std::optional<int> bcdValue(uint8_t byte, bool yearByte) {
    const int hi = byte >> 4;
    int lo = byte & 0x0F;
    // The meter writes the years 2010..2015 with a hexadecimal second digit.
    if (yearByte && hi == 1 && lo >= 0xA) lo -= 0xA;
    if (hi > 9 || lo > 9) return std::nullopt;
    return hi * 10 + lo;
}

// Each field falls back on its own. A month byte 0xFF takes now's month, while month 0x13 reads as
// 13, makes an invalid QDate, and the whole result becomes now.
QDateTime decodeSetStart(const std::array<uint8_t, 6>& b, const QDateTime& now) {
    const QDate today = now.date();
    const QTime clock = now.time();
    const auto year = bcdValue(b[0], true);
    const int y = year ? 2000 + *year : today.year();
    const int mo = bcdValue(b[1]).value_or(today.month());
    const int d = bcdValue(b[2]).value_or(today.day());
    const int h = bcdValue(b[3]).value_or(clock.hour());
    const int mi = bcdValue(b[4]).value_or(clock.minute());
    const int s = bcdValue(b[5]).value_or(clock.second());
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid()) return now;
    return QDateTime(date, time);
}

LoggerParse parseLoggerImage(const QByteArray& image, int64_t imageEnd, const QDateTime& now) {
    LoggerParse out;
    const int count = loggerSetCount(image);
    if (count == 0) {
        out.result = LoggerNoSets;
        return out;
    }
    if (count > kLoggerMaxSets) {
        out.result = LoggerTooManySets;
        return out;
    }

    // A set is checked against both the end pointer and the image, so no read below leaves it.
    const int64_t lastByte = std::min<int64_t>(imageEnd, int64_t(image.size()) - 1);
    LoggerSets data;
    data.sets.reserve(std::size_t(count));
    int64_t p = kLoggerHeaderSize;
    std::size_t entries = 0;
    for (int k = 0; k < count; ++k) {
        // The count n sits at p+12..13 and the records start at p+14, so the end markers lie at
        // p+14+8n and e = p+15+8n. For example, p 256 with n 2 gives e 287.
        const int n = word(image, p + 12);
        const int64_t e = p + 15 + int64_t(kRecordSize) * n;
        // The && order matters: e <= lastByte is tested before the end markers. Once it holds,
        // every byte up to e exists, so the direct indexing below stays inside the image.
        const bool valid = byteAt(image, p) == kSetMarkerA5 &&
                           byteAt(image, p + 1) == kSetMarker5A && e <= lastByte &&
                           byteAt(image, e - 1) == kSetMarker5A && byteAt(image, e) == kSetMarkerA5;
        if (!valid) {
            out.result = LoggerBadSet;
            out.failedSet = k;
            // The byte just before the failed set's A5 marker. For set 0 this is 255, a value
            // truncatedLoggerImage rejects.
            out.lastGoodByte = int(p - 1);
            return out;
        }
        std::array<uint8_t, 6> date{};
        for (int i = 0; i < 6; ++i)
            date[std::size_t(i)] = uint8_t(image[qsizetype(p + 3 + i)]);
        DataSetInfo set;
        set.start = toTDateTime(decodeSetStart(date, now));
        set.rate = signedWord(image, p + 9);
        set.unit = uint8_t(image[qsizetype(p + 11)]);
        set.count = n;
        set.offset = int(p);
        data.sets.push_back(set);
        data.first.push_back(entries);
        // Four readings per record.
        entries += std::size_t(4) * std::size_t(n);
        // The next set starts right after this set's closing A5.
        p = e + 1;
    }

    data.values.reserve(entries);
    data.times.reserve(entries);
    for (const DataSetInfo& set : data.sets) {
        for (int r = 0; r < set.count; ++r) {
            // Rate in seconds over 86400 gives days: record 3 at a rate of 60 lies 180/86400 =
            // 0.00208 days after the start.
            const double t = set.start + double(r) * double(set.rate) / 86400.0;
            for (int c = 0; c < 4; ++c) {
                // T1..T4 are big-endian int16 tenths: a raw -123 becomes -12.3.
                const int raw =
                    signedWord(image, int64_t(set.offset) + 14 + kRecordSize * r + 2 * c);
                data.values.push_back(float(double(raw) * 0.1));
                data.times.push_back(t);
            }
        }
    }
    out.result = LoggerParsed;
    out.data = std::move(data);
    return out;
}

QString dataSetRateText(int seconds) {
    // Truncating division, as the stored interval is signed.
    return twoDigits(seconds / 60) + u':' + twoDigits(seconds % 60);
}

// k counts from 0 and shows from 1.
std::array<QString, 6> dataSetRow(int k, const DataSetInfo& set) {
    const QDateTime start = fromTDateTime(set.start);
    return {QString::number(k + 1),
            vb::ShortDate(start.date()),
            vb::FormatDateTime(start, QStringLiteral("hh:nn:ss")),
            dataSetRateText(set.rate),
            QString::number(set.count),
            (set.unit & 0x01) ? QStringLiteral("C") : QStringLiteral("F")};
}

// End pointer 1000 gives 1257 bytes, or the whole image when it is shorter.
qsizetype workingCopyLength(const QByteArray& image) {
    const int64_t wanted = int64_t(loggerEndPointer(image)) + 257;
    return qsizetype(std::min<int64_t>(wanted, image.size()));
}

// A lastGoodByte of at least 256 guarantees that header bytes 8..12 exist in the cut copy, and
// keep must fit the 16-bit count. Example: keep 3 and lastGoodByte 0x1234 write 00 03 at bytes
// 8..9 and 00 12 34 at bytes 10..12.
QByteArray truncatedLoggerImage(const QByteArray& image, int keep, int lastGoodByte) {
    if (keep <= 0 || lastGoodByte < kLoggerHeaderSize || lastGoodByte >= image.size() ||
        keep > 0xFFFF)
        return {};
    QByteArray out = image.left(lastGoodByte + 1);
    out[8] = char(keep >> 8);
    out[9] = char(keep & 0xFF);
    out[10] = char((lastGoodByte >> 16) & 0xFF);
    out[11] = char((lastGoodByte >> 8) & 0xFF);
    out[12] = char(lastGoodByte & 0xFF);
    return out;
}

} // namespace kavex
