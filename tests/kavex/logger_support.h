#pragma once

// Helpers of the logger tests: a line that talks to the simulator's logger side in-process
// (answers are there at once, time comes from the FakeClock), and a clock that runs faster than
// real time for the commands that go through a real pseudo-terminal.

#include "kavex/logger/loggerprotocol.h"
#include "platform/clock.h"
#include "tools/kavexsim/kavexsim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace logger_testing {

// The program's end of the line, wired straight to a simulated logger.
class MeterLine : public kavex::LoggerLine {
public:
    kavexsim::LoggerMeter meter;
    QByteArray sent;     // everything the program wrote
    QByteArray inbox;    // what waits to be read
    bool broken = false; // writes fail (the adapter was pulled)
    int discards = 0;

    std::size_t waiting() override { return std::size_t(inbox.size()); }
    QByteArray read(std::size_t max) override {
        const QByteArray out = inbox.left(qsizetype(max));
        inbox.remove(0, out.size());
        return out;
    }
    bool write(const QByteArray& bytes) override {
        if (broken) return false;
        sent.append(bytes);
        for (const char b : bytes)
            if (const auto reply = meter.receive(b, plat::GetTickCount())) inbox.append(*reply);
        return true;
    }
    void discardInput() override {
        inbox.clear();
        ++discards;
    }
    // The letters the program sent, without the bytes of set-up blocks.
    int count(char letter) const { return int(sent.count(letter)); }
};

// Time runs `factor` times faster than the real clock: waits of the commands shrink, while the
// pseudo-terminal and the simulator's thread still get real time to answer.
class ScaledClock : public plat::Clock {
public:
    explicit ScaledClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                         int factor = 10)
        : m_start(std::move(start))
        , m_factor(factor) {
        m_timer.start();
    }
    uint32_t ticks() override { return uint32_t(1000 + m_timer.elapsed() * m_factor); }
    QDateTime now() override { return m_start.addMSecs(m_timer.elapsed() * m_factor); }
    void sleep(int ms) override {
        if (ms > 0) QThread::usleep(std::max<unsigned long>(1, 1000UL * ms / m_factor));
    }
    void idle(int ms) override {
        QCoreApplication::processEvents();
        sleep(std::min(std::max(ms, 1), 10));
    }

private:
    QElapsedTimer m_timer;
    QDateTime m_start;
    int m_factor;
};

// Waits (plat::waitMs, the commands' pauses) pass a hundred times faster than real time, while
// polls (plat::Sleep) and the tick count otherwise run on real time, so the pseudo-terminal and the
// simulator's thread get real time to answer. A download that pauses 100 ms after each of a
// thousand blocks stays quick, and still takes its blocks far slower than a flood comes.
class QuickWaitClock : public plat::Clock {
public:
    QuickWaitClock() { m_timer.start(); }
    uint32_t ticks() override { return uint32_t(1000 + m_timer.elapsed() + m_skipped); }
    QDateTime now() override {
        return QDateTime(QDate(2026, 4, 1), QTime(9, 30)).addMSecs(m_timer.elapsed() + m_skipped);
    }
    void sleep(int ms) override {
        if (ms > 0) QThread::msleep(ulong(ms));
    }
    void idle(int ms) override {
        QCoreApplication::processEvents();
        const int step = std::max(ms, 1);
        QThread::usleep(ulong(step) * 10);
        m_skipped += step;
    }

private:
    QElapsedTimer m_timer;
    int64_t m_skipped = 0;
};

// A set of n records whose readings count up from `from` tenths.
inline kavexsim::LoggerSet countingSet(const QDateTime& start, int interval, int n, int from = 0,
                                       bool celsius = true) {
    kavexsim::LoggerSet s;
    s.start = start;
    s.intervalSeconds = interval;
    s.celsius = celsius;
    for (int r = 0; r < n; ++r)
        s.records.push_back({int16_t(from + 4 * r), int16_t(from + 4 * r + 1),
                             int16_t(from + 4 * r + 2), int16_t(-(from + 4 * r + 3))});
    return s;
}

// The start of the first of three sets that the logger memory of several tests holds: 3 records
// at 330 s, 40 in Fahrenheit two days later, and 7 at 1 s the day after.
inline const QDateTime kThreeSetsStart(QDate(2025, 3, 9), QTime(14, 5, 7));
inline std::vector<kavexsim::LoggerSet> threeSets() {
    const QDateTime& t = kThreeSetsStart;
    return {countingSet(t, 330, 3, 250), countingSet(t.addDays(2), 2, 40, 100, false),
            countingSet(t.addDays(3), 1, 7)};
}

} // namespace logger_testing
