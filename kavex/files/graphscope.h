#pragma once

// TfrmScope: the small dialog that asks for a range of points or rows and the unit of the range
// check, and serves as the progress window of long operations (graph export, table save and
// open, table to graph, logger download). A new one is made for each use; a range dialog and
// the progress window after it are two instances.
//
// Every control placed directly on the form starts hidden; the configuration chosen shows what
// it needs. In a progress window (shown modelessly) Cancel only raises cancelPressed(), which
// the running loop looks at; in a modal range dialog it closes the dialog.

#include "platform/progressbar.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kavex {

class TfrmScope : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScope(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* radAll = nullptr; // "&All", checked
    QRadioButton* radNo = nullptr;  // "&Select"
    QLabel* Label1 = nullptr;       // "&from"
    QLabel* Label2 = nullptr;       // "&to"
    QLineEdit* edtSelFrom = nullptr;
    QLineEdit* edtSelTo = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel
    plat::VbProgressBar* Progress1 = nullptr;
    QLabel* SText1 = nullptr; // "bytes received"
    QLabel* SText2 = nullptr; // "total bytes"
    QLabel* lblBytesReceived = nullptr;
    QLabel* lblTotalBytes = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "Degree C", checked
    QRadioButton* RadioButton2 = nullptr; // "Degree F"

    // The range dialog: caption, the range group, OK and Cancel, and the unit choice when asked
    // for (graph export) or hidden (table save); 200 high. The boxes get "1" and `count`.
    void configureRange(const QString& caption, int count, bool withUnits);
    // A progress window: caption, the status text, the bar when asked for and Cancel when asked
    // for; the unit choice hidden; 145 high.
    void configureProgress(const QString& caption, const QString& status, bool withBar,
                           bool withCancel);

    // Clicking one unit unchecks the other.
    void RadioButton1Click();
    void RadioButton2Click();
    bool celsius() const;

    // The Cancel button was pressed (the progress window's "modal result" became Cancel).
    bool cancelPressed() const { return m_cancelPressed; }

private:
    bool m_cancelPressed = false;
    QButtonGroup* m_units = nullptr;
};

} // namespace kavex
