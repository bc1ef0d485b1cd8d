#pragma once

// The program-wide state of Velmora and its shared routines. Every window reads and writes
// this state directly; it lives for the whole run. Flags hold -1 for true and 0 for false.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace velmora {

constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
constexpr int kFirstTextId = 1001;
constexpr int kLastTextId = 1459;

// Work modes; the number also names the mode's log file modeN.log.
enum WorkMode : int16_t { kModeRealTime = 0, kModeLogger = 1, kModeFile = 2, kModeIdle = 5 };

struct BitsCache {
    int32_t filled = 0;
    std::array<QString, 256> table;
};

struct Module1State {
    // Mode and link
    int16_t work_mode = 0;
    int16_t linked = 0;
    int16_t cfg_ready = 0;
    int16_t port_index = 0;
    int16_t meter_status = 0;
    QString ch_code;
    QString common_type;
    int16_t type_max = 0;
    int16_t type_mismatch = 0;
    int16_t silent_ticks = 0;

    // Channel state, index 0..3 = T1..T4
    std::array<int16_t, 4> ch_type{};
    std::array<int16_t, 4> ch_unit{};
    std::array<int16_t, 4> ch_on{};
    int16_t diff12_on = 0;
    int16_t diff34_on = 0;
    std::array<QString, 4> raw_reading;
    std::array<QString, 4> shown_reading;
    std::array<float, 4> range_hi{};
    std::array<float, 4> range_lo{};
    std::array<int16_t, 4> alarm{};

    // Recording state
    int32_t rec_no = 0;
    int32_t rec_interval = 0;
    int32_t slot_tick = 0;
    int16_t clock_first_row = 0;
    QString set_name;
    int16_t log_file_no = 0;
    std::array<int32_t, 501> logger_rec_count{};
    int32_t logger_year = 0;

    // Extremes of the shown data set
    std::array<QString, 4> ch_max;
    std::array<QString, 4> ch_min;
    QString diff12_max, diff12_min, diff34_max, diff34_min;

    // Coordination flags
    int16_t list_lock = 0;
    int16_t file_opening = 0;
    int16_t mon_hidden_by_table = 0;
    int16_t scale_busy = 0;

    // Vertical scale of the real-time graph
    float y_div = 0;
    int32_t y_bottom = 0;
    int32_t y_top = 0;
    float extent_max = 0;
    float extent_min = 0;
    float tick_max = 0;
    float tick_min = 0;

    // Language state
    int32_t lang_id = 0;
    QString sys_lcid;
    std::array<int32_t, 31> lang_menu_lcid{};
    std::array<QString, kLastTextId - kFirstTextId + 1> lang_table;

    // Scratch
    QString msg_text;
    int16_t type_byte12 = 0;
    int16_t type_byte34 = 0;
    int16_t rate_sec = 0;
    int16_t rate_min = 0;
    BitsCache bits_cache;
    int32_t grid_old_proc = 0;

    // Constant tables (filled by the start-up)
    std::array<QString, 7> type_letters;
    std::array<std::array<float, 2>, 7> type_range{};
    std::array<float, 3> conv_scale{};
    std::array<float, 3> conv_offset{};

    // ---- shared routines ----

    // Waits ms milliseconds while window messages run (handlers may run inside).
    void wait_ms(int32_t ms);
    // The 8-character bit text of the low 8 bits of b, most significant bit first.
    static QString byte_bits(int32_t b);
    // Bit text of a byte from the table filled at first use; b outside 0..255 gives "".
    QString bits_of(int32_t b);
    // Value of a 32-character bit text; any other length gives 0.
    static int32_t bits_value(const QString& text);
    static QString file_part(const QString& path);
    static int16_t FileExists(const QString& path);
    static int16_t is_leap_year(int16_t year);
    static QString pad_left(const QString& text, int16_t width, const QString& fill);
    static QString to_binary(int64_t n);

    // The desktop's language as a Windows language id.
    int32_t system_lang_id() const;
    // Text of a language id ("" for an id outside the table).
    QString lang_text(int id) const;
    QString& lang_entry(int id);
};

// The one instance, named as the program's code module.
extern Module1State Module1;

// Degree label of a unit index: the degree sign followed by C, F or K.
QString deg_label(int unit);

// The sentinel texts of readings and table cells.
inline const QString kOverHigh = QStringLiteral("+OL");
inline const QString kOverLow = QStringLiteral("-OL");
inline const QString kChannelOff = QStringLiteral("OFF");
inline const QString kNoReading = QStringLiteral("???.?");
inline const QString kNoAverage = QStringLiteral("--");
inline const QString kNoTitle = QStringLiteral("***");

// Length of each month of a normal year (the table window's month table).
inline constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The program's title, as message boxes show it.
inline const QString kAppTitle = QStringLiteral("Velmora");

} // namespace velmora
