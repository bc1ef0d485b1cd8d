#pragma once

// TfrmOpenSave: the chooser the Open command (and the Save command of the data-logger window)
// shows first: a whole data-set collection, a single file, or nothing. A new one is made for
// each use.

#include <QDialog>

class QPushButton;

namespace kavex {

class TfrmOpenSave : public QDialog {
    Q_OBJECT
public:
    // The answers, as the three buttons give them.
    static constexpr int kCollection = 1; // btnOpenSets (OK)
    static constexpr int kSingle = 7;     // btnOpenSingleSet (No)
    static constexpr int kCancel = 2;     // Button1 and the close box

    explicit TfrmOpenSave(QWidget* parent = nullptr);

    QPushButton* btnOpenSets = nullptr;
    QPushButton* btnOpenSingleSet = nullptr;
    QPushButton* Button1 = nullptr;

    // Shown modally (through the program's modal runner): kCollection, kSingle or kCancel.
    int showChooser();
};

} // namespace kavex
