/*
 * Builds the Y-axis scale dialog: one group per channel T1..T4 with minimum, maximum and title
 * edits, a save check box, and OK and Cancel buttons tied to accept and reject. Each edit is
 * stored in its public member pointer so callers can fill the dialog and read it back once it
 * closes. The dialog itself neither validates nor applies anything.
 */
#include "kavex/graph/setupscale.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavex {

TfrmSetupScale::TfrmSetupScale(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    const QString caption = QStringLiteral("Y Axis Maximum And Minimum Scale Setup");
    setObjectName(QStringLiteral("frmSetupScale"));
    setWindowTitle(caption);
    // The font is set by pixel size, 11 px, not point size, so the fixed layout keeps its
    // proportions.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    resize(414, 253);

    auto* outer = new QVBoxLayout(this);
    auto* all = new QGroupBox(caption, this);
    auto* channels = new QHBoxLayout(all);
    // These arrays hold the addresses of the member pointers, letting one loop create and store
    // each channel's edits; index c is channel T(c+1).
    QLineEdit** mins[4] = {&edtT1Min, &edtT2Min, &edtT3Min, &edtT4Min};
    QLineEdit** maxs[4] = {&edtT1Max, &edtT2Max, &edtT3Max, &edtT4Max};
    QLineEdit** titles[4] = {&edtCH1, &edtCH2, &edtCH3, &edtCH4};
    for (int c = 0; c < 4; ++c) {
        const QString t = QStringLiteral("T%1").arg(c + 1);
        auto* box = new QGroupBox(t, all);
        auto* g = new QGridLayout(box);
        // Each edit is parented to its channel's group box, and its object name follows the member
        // it is stored in.
        auto edit = [box](const QString& name) {
            auto* e = new QLineEdit(box);
            e->setObjectName(name);
            return e;
        };
        *mins[c] = edit(QStringLiteral("edt%1Min").arg(t));
        *maxs[c] = edit(QStringLiteral("edt%1Max").arg(t));
        *titles[c] = edit(QStringLiteral("edtCH%1").arg(c + 1));
        // One column per channel, with labels and edits alternating down rows 0..5.
        g->addWidget(new QLabel(QStringLiteral("MIN"), box), 0, 0);
        g->addWidget(*mins[c], 1, 0);
        g->addWidget(new QLabel(QStringLiteral("MAX"), box), 2, 0);
        g->addWidget(*maxs[c], 3, 0);
        g->addWidget(new QLabel(QStringLiteral("CH Title"), box), 4, 0);
        g->addWidget(*titles[c], 5, 0);
        channels->addWidget(box);
    }
    outer->addWidget(all);

    auto* bottom = new QHBoxLayout;
    chkSave = new QCheckBox(QStringLiteral("Save this setting "), this);
    chkSave->setObjectName(QStringLiteral("chkSave"));
    bottom->addWidget(chkSave);
    bottom->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    outer->addLayout(bottom);
    // The buttons end the dialog with Accepted or Rejected, which runModal returns.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace kavex
