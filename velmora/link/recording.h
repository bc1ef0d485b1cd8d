#pragma once

// The text rules of a recorded row, free of windows.

#include <QString>
#include <cstdint>
#include <optional>

namespace velmora::recording {

// The Time cell of the next row: the previous row's "hh:nn:ss" plus the interval in whole
// seconds, wrapping at midnight without a date carry. An interval that is not whole seconds
// counts to the nearest second. A previous text that is no time gives an empty text.
QString nextRowTime(const QString& previous, int32_t intervalMs);

// The difference panel's text from the shown readings a and b of a pair; `previous` is what the
// panel holds now and stays when a is neither a number nor an overload text.
QString differenceText(const QString& a, const QString& b, const QString& previous);

// While one stands, the row recording judges its slots by this tick count (the start of the
// acquisition tick) instead of the clock: the time a tick spends reading makes no slot due that
// was not due when the tick began. They nest.
class DueAt {
public:
    explicit DueAt(uint32_t ticks);
    ~DueAt();
    DueAt(const DueAt&) = delete;
    DueAt& operator=(const DueAt&) = delete;

private:
    std::optional<uint32_t> previous_;
};
// The tick count the slots are judged by now.
uint32_t slotClock();

} // namespace velmora::recording
