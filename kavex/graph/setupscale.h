#pragma once

// TfrmSetupScale: the Y-axis dialog, the minimum, maximum and title of each channel's axis and
// the choice to keep the result as the graph template. Made for one use.

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kavex {

class TfrmSetupScale : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetupScale(QWidget* parent = nullptr);

    QLineEdit* edtT1Min = nullptr;
    QLineEdit* edtT1Max = nullptr;
    QLineEdit* edtCH1 = nullptr;
    QLineEdit* edtT2Min = nullptr;
    QLineEdit* edtT2Max = nullptr;
    QLineEdit* edtCH2 = nullptr;
    QLineEdit* edtT3Min = nullptr;
    QLineEdit* edtT3Max = nullptr;
    QLineEdit* edtCH3 = nullptr;
    QLineEdit* edtT4Min = nullptr;
    QLineEdit* edtT4Max = nullptr;
    QLineEdit* edtCH4 = nullptr;
    QCheckBox* chkSave = nullptr;   // "Save this setting "
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel

    // By channel T1..T4.
    std::array<QLineEdit*, 4> minBoxes() const { return {edtT1Min, edtT2Min, edtT3Min, edtT4Min}; }
    std::array<QLineEdit*, 4> maxBoxes() const { return {edtT1Max, edtT2Max, edtT3Max, edtT4Max}; }
    std::array<QLineEdit*, 4> titleBoxes() const { return {edtCH1, edtCH2, edtCH3, edtCH4}; }
};

} // namespace kavex
