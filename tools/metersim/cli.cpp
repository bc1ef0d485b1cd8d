/*
 * Turns meter-sim option text into typed values and makes up temperatures for the meter and its
 * logger. The number, integer and list parsers use std::from_chars, so "." is the decimal point in
 * any locale. parseList spreads one to four entries over the four channels. parseFault maps a
 * fault name, with an optional "=N", onto a FaultChoice. makeLoggerSets lays out recorded sessions
 * that end at a given moment and fills them from one seeded RandomWalk. Each RandomWalk::next()
 * call moves every channel by a small random step that is pulled back toward that channel's own
 * baseline.
 */
#include "tools/metersim/cli.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace metersim {

namespace {

// Every parser here takes error as optional, so the pointer may be null and is written only when
// it is set.
void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// The whole text as a decimal number with "." whatever the locale; a leading "+" is allowed.
std::optional<double> parseNumber(QString text) {
    // from_chars does not accept a leading "+", so one "+" is stripped here; "++5" still has a "+"
    // after that and is refused.
    text = text.trimmed();
    if (text.startsWith(u'+')) text.remove(0, 1);
    if (text.isEmpty() || text.startsWith(u'+')) return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    double value = 0;
    const char* end = utf8.constData() + utf8.size();
    const auto [ptr, ec] = std::from_chars(utf8.constData(), end, value);
    // Trailing text is refused because ptr must reach the end: "25abc" fails. isfinite also
    // refuses "inf" and "nan", which from_chars would otherwise parse.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// No sign other than "-" is accepted. An overflowing value such as "99999999999" gives an error
// code and yields nothing.
std::optional<int> parseInt(const QString& text) {
    const QByteArray utf8 = text.trimmed().toUtf8();
    int value = 0;
    const char* end = utf8.constData() + utf8.size();
    const auto [ptr, ec] = std::from_chars(utf8.constData(), end, value);
    if (utf8.isEmpty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Splits "a,b,c" into one to four trimmed entries; missing entries repeat the last.
template <typename T, typename Parse>
std::optional<std::array<T, 4>> parseList(const QString& text, Parse parse, const char* what,
                                          QString* error) {
    // split keeps empty parts, so "K,,J" hands an empty middle entry to parse, and the parse then
    // refuses it.
    const QStringList parts = text.split(u',');
    if (text.trimmed().isEmpty() || parts.size() > 4) {
        setError(error, QStringLiteral("give one to four %1 separated by commas").arg(what));
        return std::nullopt;
    }
    std::array<T, 4> out{};
    for (int i = 0; i < 4; ++i) {
        // The index stops at the last part, so "K,J" fills the channels as K, J, J, J.
        const QString part = parts.at(std::min<qsizetype>(i, parts.size() - 1)).trimmed();
        const auto value = parse(part);
        if (!value) {
            setError(error, QStringLiteral("\"%1\" is not one of the %2").arg(part, what));
            return std::nullopt;
        }
        out[std::size_t(i)] = *value;
    }
    return out;
}

// A single letter maps to its position in letters, so K gives 0, J gives 1 and N gives 6. A letter
// that is not in the string fails at once and is never tried as a number. Any other text must be
// an integer from 0 to 15.
std::optional<uint8_t> parseType(const QString& text) {
    static const QString letters = QStringLiteral("KJTERSN");
    if (text.size() == 1 && text.at(0).isLetter()) {
        const qsizetype i = letters.indexOf(text.at(0).toUpper());
        if (i < 0) return std::nullopt;
        return uint8_t(i);
    }
    const auto n = parseInt(text);
    if (!n || *n < 0 || *n > 15) return std::nullopt;
    return uint8_t(*n);
}

} // namespace

std::optional<Types> parseTypes(const QString& text, QString* error) {
    return parseList<uint8_t>(text, parseType, "types (K J T E R S N or 0..15)", error);
}

// Upper-casing lets "ol" and "+ol" through. A bare "OL" counts as a positive overload.
std::optional<Reading> parseReading(const QString& raw) {
    const QString text = raw.trimmed().toUpper();
    if (text == QLatin1String("+OL") || text == QLatin1String("OL")) return Reading::plusOL();
    if (text == QLatin1String("-OL")) return Reading::minusOL();
    const auto value = parseNumber(text);
    if (!value) return std::nullopt;
    return Reading::value(*value);
}

std::optional<Readings> parseReadings(const QString& text, QString* error) {
    return parseList<Reading>(text, parseReading, "readings (numbers, +OL or -OL)", error);
}

std::optional<FaultChoice> parseFault(const QString& raw, QString* error) {
    const QString text = raw.trimmed().toLower();
    // The name is the text before the first "=". The value is everything after it, so "cut=3=4"
    // yields "3=4", which parseInt refuses.
    const QString name = text.section(u'=', 0, 0);
    const bool hasValue = text.contains(u'=');
    // Without "=" the value is 0, so the sign check below passes for the plain names. A negative N
    // is refused for every fault.
    const auto value = hasValue ? parseInt(text.section(u'=', 1)) : std::optional<int>(0);
    FaultChoice choice;
    auto bad = [&] {
        setError(error, QStringLiteral("unknown fault \"%1\"; use none, silent, garbage, bad-end, "
                                       "cut[=N], short or disconnect-after=N")
                            .arg(raw));
        return std::nullopt;
    };
    if (!value || *value < 0) return bad();
    if (name == QLatin1String("none") && !hasValue)
        choice.fault = Fault::None;
    else if (name == QLatin1String("silent") && !hasValue)
        choice.fault = Fault::Silent;
    else if (name == QLatin1String("garbage") && !hasValue)
        choice.fault = Fault::Garbage;
    else if (name == QLatin1String("bad-end") && !hasValue)
        choice.fault = Fault::BadEndByte;
    else if (name == QLatin1String("short") && !hasValue)
        choice.fault = Fault::ShortAnswer;
    else if (name == QLatin1String("cut")) {
        // A plain "cut" keeps the FaultChoice default cutLength.
        choice.fault = Fault::CutFrame;
        if (hasValue) choice.cutLength = *value;
    } else if ((name == QLatin1String("disconnect") && !hasValue) ||
               (name == QLatin1String("disconnect-after") && hasValue)) {
        // A plain "disconnect" leaves disconnectAfter at 0, which hangs up before any frame goes
        // out.
        choice.fault = Fault::Disconnect;
        choice.disconnectAfter = *value;
    } else {
        return bad();
    }
    return choice;
}

QList<LoggerSet> makeLoggerSets(int count, int records, const MeterConfig& config,
                                const QDateTime& end, uint32_t seed) {
    QList<LoggerSet> sets;
    // Negative counts act as zero: the result is an empty list, or sets with no records.
    count = std::max(count, 0);
    records = std::max(records, 0);
    const int channels = channelsOf(config.status);
    // This is the span of one set in seconds, for example 100 records × 5 s = 500 s.
    const qint64 length = qint64(records) * kLoggerSetSeconds;
    // The end moment loses its milliseconds, so every set start falls on a whole second.
    const QDateTime last = end.addMSecs(-end.time().msec());
    // One walk runs through all the sets, so each set's temperatures carry on from the previous
    // set.
    RandomWalk walk(seed);
    for (int i = 0; i < count; ++i) {
        LoggerSet set;
        set.types = config.types;
        set.status = config.status;
        set.intervalMin = 0;
        set.intervalSec = kLoggerSetSeconds;
        // Take count 2 and records 100, so each set spans 500 s. For i = 0, back = 2×500 + 1×600 =
        // 1600 s. For i = 1, back = 500 s, so the last set ends exactly at last, 600 s after the
        // first set ends.
        const qint64 back =
            qint64(count - i) * length + qint64(count - 1 - i) * kLoggerSetGapSeconds;
        set.start = last.addSecs(-back);
        for (int r = 0; r < records; ++r) {
            Readings readings = walk.next();
            // Channels beyond the count given by the status are overwritten with 0, whatever the
            // walk produced.
            for (int c = channels; c < 4; ++c)
                readings[std::size_t(c)] = Reading::value(0);
            set.records.append(readings);
        }
        sets.append(set);
    }
    return sets;
}

RandomWalk::RandomWalk(uint32_t seed)
    : random_(seed) {
    // Each channel gets its own baseline, drawn uniformly between 22 and 24 degrees; the walk
    // starts on it.
    std::uniform_real_distribution<double> start(22.0, 24.0);
    for (std::size_t i = 0; i < 4; ++i) {
        base_[i] = start(random_);
        value_[i] = base_[i];
    }
}

Readings RandomWalk::next() {
    std::normal_distribution<double> step(0.0, 0.03);
    Readings out;
    for (std::size_t i = 0; i < 4; ++i) {
        // A slight pull back to the channel's own room temperature keeps the walk near it.
        double v = value_[i] + step(random_) + 0.02 * (base_[i] - value_[i]);
        v = std::clamp(v, base_[i] - kMaxDeviation, base_[i] + kMaxDeviation);
        value_[i] = v;
        // Only the output is rounded to 0.1. value_ keeps full precision, so steps of a few
        // hundredths still add up over time.
        out[i] = Reading::value(std::round(v * 10.0) / 10.0);
    }
    return out;
}

} // namespace metersim
