// The text rules of a recorded row, and the slots of the row recording on a fake clock.

#include "platform/flexgrid.h"
#include "platform/mscomm.h"
#include "support/velmora_fixture.h"
#include "velmora/link/recording.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

using namespace velmora;

namespace {

// The time string is advanced by the interval and wraps past midnight. For example, 10:59:30 plus
// 90000 ms (90 s) gives 11:01:00, and 1500 ms from 00:00:00 gives 00:00:02. Unparsable text gives
// an empty string.
TEST(RowTime, AddsTheIntervalAndWrapsAtMidnight) {
    struct Case {
        const char* previous;
        int32_t ms;
        const char* next;
    };
    const Case cases[] = {
        {"23:59:59", 1000, "00:00:00"},    {"10:59:30", 90000, "11:01:00"},
        {"10:00:01", 3599000, "11:00:00"}, {"12:00:00", 5000, "12:00:05"},
        {"00:00:00", 1500, "00:00:02"},    {"garbage", 1000, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recording::nextRowTime(c.previous, c.ms), c.next) << c.previous << " " << c.ms;
}

// The difference is a minus b. An overloaded a keeps its own text, and an overloaded b gives the
// opposite sign (25.3 minus +OL is -OL). An empty a gives the fallback third argument.
TEST(DifferenceText, FollowsTheOverloadRules) {
    struct Case {
        const char* a;
        const char* b;
        const char* text;
    };
    const Case cases[] = {
        {"25.3", "20.1", "5.2"},  {"25.3", "+OL", "-OL"}, {"25.3", "-OL", "+OL"},
        {"-OL", "20.1", "-OL"},   {"+OL", "+OL", "+OL"},  {"", "20.1", "prev"},
        {"20.1", "25.3", "-5.2"}, {"0.0", "0.0", "0.0"},
    };
    // The two inputs are streamed so that a failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(recording::differenceText(c.a, c.b, "prev"), c.text) << c.a << " " << c.b;
}

} // namespace
