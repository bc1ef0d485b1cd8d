#pragma once

// TfrmAnnoEdit: the small box that asks for the text of a text mark, made for one mark.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kavex {

class TfrmAnnoEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAnnoEdit(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel
};

} // namespace kavex
