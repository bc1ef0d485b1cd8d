#pragma once

// Real-time graph recording. The main window's Run asks for the number of points and the
// sampling rate in TfrmSetupRealTime, clears the real-time graph and starts recording; the poll
// tick then hands the live readings to AddRealTimeSample every RealTimeRate ticks, which plots
// them and keeps the running maximum and minimum of each channel with their moments; Stop (or
// the last point filled) trims the chart to the samples taken and shows the averages. The X
// axis runs ahead of the newest sample by XSpan.
//
// The main window's methods CreateRealTimeGraph, btnRunClick, btnStopClick, AddRealTimeSample
// and setRealTimeClearEnabled are defined in realtime.cpp.

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavex {

// The running extremes of T1..T4 since Run.
struct RealTimeExtremes {
    std::array<float, 4> RealTimeMax{-9999.0f, -9999.0f, -9999.0f, -9999.0f};
    std::array<float, 4> RealTimeMin{9999.0f, 9999.0f, 9999.0f, 9999.0f};
};
RealTimeExtremes& realTimeExtremes();

// How long Stop waits for a running poll tick to finish (it processes no messages meanwhile).
inline constexpr int kStopWaitMs = 2500;

// "Real-Time Setup": the point count and the sampling rate of a recording.
class TfrmSetupRealTime : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetupRealTime(QWidget* parent = nullptr);

    QLineEdit* edtRealTimeNo = nullptr; // up to five digits
    QComboBox* ComboBox1 = nullptr;     // minutes "00".."60"
    QComboBox* ComboBox2 = nullptr;     // seconds "00".."60"
    QLineEdit* edtPeriod = nullptr;     // the recording period, display only
    QPushButton* btnStart = nullptr;    // "Start" (OK)
    QPushButton* btnCancel = nullptr;   // "Cancel"

    // A user's choice in either box: 00:00 becomes 00:02, and the period follows the rate and
    // the point count typed.
    void ComboBox1Change();
};

} // namespace kavex
