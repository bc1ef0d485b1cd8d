#pragma once

// TfrmErr: the download's error dialog, "Try Again", "Fixed the error " and "Cancel" under the
// message. Its modal result tells the download what to do next.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kavex {

class TfrmErr : public QDialog {
    Q_OBJECT
public:
    // Modal results of the buttons; closing the window gives Rejected (0), taken as Cancel.
    static constexpr int kRetry = 4;
    static constexpr int kFixed = 1;
    static constexpr int kCancel = 2;

    explicit TfrmErr(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* Button2 = nullptr; // "Try Again"
    QPushButton* Button1 = nullptr; // "Fixed the error "
    QPushButton* Button3 = nullptr; // "Cancel"
};

} // namespace kavex
