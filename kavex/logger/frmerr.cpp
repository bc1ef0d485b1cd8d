/*
 * Builds the download's error dialog at a fixed 346 by 97 pixels, with a word-wrapped message
 * across the top and three buttons in a row beneath it. Each button ends the modal run with its
 * own result code, so the caller can tell Try Again, Fixed and Cancel apart.
 */
#include "kavex/logger/frmerr.h"

#include <QLabel>
#include <QPushButton>

namespace kavex {

TfrmErr::TfrmErr(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmErr"));
    setWindowTitle(QStringLiteral("Error Message"));
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(13);
    setFont(f);
    setFixedSize(346, 97);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 0, 346, 49);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setContentsMargins(4, 4, 4, 0);

    auto button = [this](const char* name, const QString& caption, QRect r, int result) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(r);
        // Turning off auto-default keeps a focused button from becoming the default one.
        b->setAutoDefault(false);
        // done(result) closes the dialog and hands the button's code back as the modal result.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    Button2 = button("Button2", QStringLiteral("Try Again"), QRect(16, 64, 73, 25), kRetry);
    Button1 =
        button("Button1", QStringLiteral("Fixed the error "), QRect(104, 64, 105, 25), kFixed);
    Button3 = button("Button3", QStringLiteral("Cancel"), QRect(224, 64, 105, 25), kCancel);
}

} // namespace kavex
