#include "velmora/graph/frmgraph.h"

#include "platform/vbfmt.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

#include <cmath>

namespace velmora {

GraphWindow::GraphWindow(const QString& name, QMdiArea* area)
    : plat::VbForm(name, area) {
    static const char* design[5] = {"0", nullptr, "1", "0", "1"};
    for (int i = 0; i < 5; ++i) {
        if (!design[i]) continue;
        Text1[i] = new plat::VbTextBox(client(), QString::fromLatin1(design[i]));
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setAlignment(Qt::AlignRight);
    }
    for (int i = 0; i < 2; ++i) {
        Check3[i] = new plat::VbCheckBox(client());
        Check3[i]->setObjectName(QStringLiteral("Check3_%1").arg(i));
    }
}

void GraphWindow::Form_QueryUnload(int& cancel, int unloadMode) {
    if (auto* m = forms::MainFm->menu(QStringLiteral("mngr"))) m->setChecked(false);
    if (unloadMode == plat::vbFormControlMenu) {
        Hide();
        cancel = 1;
    }
}

frmGraph::frmGraph(QMdiArea* area)
    : GraphWindow(QStringLiteral("frmGraph"), area) {
    setCaption(tr("Real time graph"));
    plat::setTagOf(this, QStringLiteral("1056"));
}

void GraphWindow::placeInMainWindow() {
    const MainFm& main = *forms::MainFm;
    Move(0, 0, main.ScaleWidth() - 4040 * main.Width() / 12000.0, 4575 * main.Height() / 8850.0);
}

void frmgraph2::Form_Load() {
    placeInMainWindow();
}

void frmGraph::Form_Load() {
    placeInMainWindow();
    // Legend colours come from the options window.
    forms::fmOption.get();
    Check3[0]->setValue(1);
    Check3[1]->setValue(1);
    Text1[3]->setEnabled_(false);
    Text1[4]->setEnabled_(false);
    Module1.y_bottom = int32_t(std::nearbyint(vb::Val(Text1[3]->Text())));
    Module1.y_div = float(vb::Val(Text1[4]->Text()));
}

frmgraph2::frmgraph2(QMdiArea* area)
    : GraphWindow(QStringLiteral("frmgraph2"), area) {
    setCaption(tr("Review graph"));
    plat::setTagOf(this, QStringLiteral("1058"));
    Check3[0]->setValue(1);
    Check3[1]->setValue(1);
    Text1[3]->setEnabled_(false);
    Text1[4]->setEnabled_(false);
}

} // namespace velmora
