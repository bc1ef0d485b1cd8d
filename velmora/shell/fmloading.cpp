#include "velmora/shell/fmloading.h"

#include "velmora/shared/module1.h"

#include <QVBoxLayout>
#include <cmath>

namespace velmora {

// ---- VbProgressBar ----

// ---- FmLoading ----

namespace {
constexpr double kWidthTwips = 6225;
constexpr double kHeightTwips = 1725;
} // namespace

FmLoading::FmLoading()
    : plat::VbForm(QStringLiteral("FmLoading")) {
    setCaption(QStringLiteral("Data Loading"));
    // Fixed single border, close box only; an ordinary top-level window of its own.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    MoveFixedCentred(kWidthTwips, kHeightTwips);

    QWidget* c = client();
    Label1 = new plat::VbLabel(c, QStringLiteral("Loading ......."));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBackStyle(0);
    QFont big(QStringLiteral("MS Sans Serif"));
    big.setStyleHint(QFont::SansSerif);
    big.setPointSizeF(18);
    Label1->setFont(big);

    ProgressBar1 = new plat::VbProgressBar(c);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->bar()->setFixedHeight(22);

    auto* box = new QVBoxLayout(c);
    box->setContentsMargins(18, 14, 18, 18);
    box->setSpacing(10);
    box->addWidget(Label1);
    box->addStretch(1);
    box->addWidget(ProgressBar1);
}

void FmLoading::Form_Load() {
    Module1.msg_text = Module1.lang_text(kIdLoading);
    // A language file without this line keeps the design text rather than an empty dialog.
    if (!Module1.msg_text.isEmpty()) Label1->setCaption(Module1.msg_text);
}

void FmLoading::Form_QueryUnload(int& cancel, int unloadMode) {
    // The caller still updates and finally unloads the dialog; a user's close only hides it.
    if (unloadMode == plat::vbFormControlMenu) {
        Hide();
        cancel = 1;
    }
}

void FmLoading::Refresh() {
    if (Visible()) repaint();
}

} // namespace velmora
