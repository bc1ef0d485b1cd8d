#include "velmora/readouts/frmd.h"

#include "velmora/readouts/frmb.h"
#include "velmora/readouts/panel_close.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"

namespace velmora {

namespace {
constexpr uint32_t kGrey = 0x00C0C0C0;
}

FrmD::FrmD(int channel, QMdiArea* panelArea)
    : plat::VbForm(QStringLiteral("FrmD_%1").arg(channel + 1), panelArea)
    , m_channel(channel) {
    setCaption(QStringLiteral("T%1 Reading").arg(channel + 1));
    QWidget* c = client();
    Label1 = new plat::VbLabel(c, kNoReading);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setForeColor(0x0000C000);
    Label1->setBackColor(0);
    Label4 = new plat::VbLabel(c, tr("Limit"));
    Label4->setVisible_(false);
    Label6 = new plat::VbLabel(c, tr("Rel"));
    Label6->setVisible_(false);
    Label7 = new plat::VbLabel(c);
    Label7->setVisible_(false);
    Label7->setBackStyle(0);
    Picture2 = new ColourBox(c, 0);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFrameStyle(QFrame::NoFrame);
    Picture2->lower();
    static const char* design[6] = {"--", "", "", "0", "0", "0"};
    for (int i = 0; i < 6; ++i) {
        Text1[i] = new plat::VbTextBox(c, QString::fromLatin1(design[i]));
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
    }
    Text1[0]->setLocked(true);
    Text1[1]->setLocked(true);
    Text1[2]->setLocked(true);
    Text8 = new plat::VbTextBox(c);
    Text8->setVisible_(false);
    Text3 = new plat::VbTextBox(c);
    Text3->setVisible_(false);
    Command11 = new plat::VbCommandButton(c, tr("Limit"));
    Command12 = new plat::VbCommandButton(c, tr("Rel"));
    for (int i = 0; i < 5; ++i) {
        Command1[i] = new plat::VbCommandButton(c, QStringLiteral("\u25B4"));
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command2[i] = new plat::VbCommandButton(c, QStringLiteral("\u25BE"));
        Command2[i]->setObjectName(QStringLiteral("Command2_%1").arg(i));
    }
    Move(0, 0, 3825, 855);
}

void FrmD::Form_Load() {
    // Reading font and colours come from the options window.
    forms::fmOption.get();
    Text1[2]->setText_(deg_label(0));
    Module1.ch_unit[m_channel] = 0;
    Text8->setText_(QStringLiteral("0"));
    Text3->setText_(kNoAverage);
    auto grey = [](plat::VbCommandButton* b) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, plat::vbColor(kGrey));
        b->setPalette(p);
    };
    grey(Command11);
    grey(Command12);
    Module1.alarm[m_channel] = kFalse;
}

void FrmD::Form_QueryUnload(int& cancel, int unloadMode) {
    const int own = m_channel;
    const int pairItem = m_channel < 2 ? 4 : 5;
    auto& diff = m_channel < 2 ? forms::frmB : forms::FrmB_2;
    if (unloadMode == plat::vbFormControlMenu) {
        if (viewMark(own)) {
            Hide();
            setViewMark(own, false);
            setViewMark(pairItem, false);
            if (frmB* d = diff.peek()) d->Hide();
        } else if (viewAllMark()) {
            recheckViewAfterClose(own);
            Hide();
            if (frmB* d = diff.peek()) d->Hide();
        }
        cancel = 1; // a user never destroys a panel
    } else if (viewMark(own)) {
        setViewMark(own, false);
        setViewMark(pairItem, false);
        diff.unload(unloadMode);
    } else if (viewAllMark()) {
        recheckViewAfterClose(own);
        diff.unload(unloadMode);
    }
    focusMainWindow();
}

} // namespace velmora
