/*
 * Builds the three-button chooser for opening or saving a collection or a single data set. Each
 * button ends the dialog with its own answer code, and showChooser turns any other result into
 * kCancel.
 */
#include "kavex/files/tableopensave.h"

#include "kavex/graph/modal.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace kavex {

TfrmOpenSave::TfrmOpenSave(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmOpenSave"));
    setWindowTitle(QStringLiteral("Oepn"));
    setFixedSize(379, 163);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(29, 14, 29, 14);
    auto button = [this, layout](const char* name, const char* caption, int result) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(321, 33);
        b->setAutoDefault(false);
        layout->addWidget(b);
        // done(result) ends the modal run and makes that code its return value.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    btnOpenSets = button("btnOpenSets", "Save all data sets to a data set collection file(*.ch4)",
                         kCollection);
    btnOpenSingleSet =
        button("btnOpenSingleSet", "Save single selected  data set to a  file", kSingle);
    Button1 = button("Button1", "Cancel", kCancel);
}

int TfrmOpenSave::showChooser() {
    const int r = runModal(*this);
    // The close box or any other code from runModal counts as kCancel, so callers only ever see
    // the three constants.
    return r == kCollection || r == kSingle ? r : kCancel;
}

} // namespace kavex
