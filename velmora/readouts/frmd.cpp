#include "velmora/readouts/frmd.h"

#include "platform/vbfmt.h"
#include "velmora/settings/colour_box.h"

#include "velmora/readouts/frmb.h"
#include "velmora/readouts/panel_close.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"

namespace velmora {

namespace {
constexpr uint32_t kGrey = 0x00C0C0C0;
}

namespace {
constexpr uint32_t kReadingGreen = 0x0000C000;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kWindowColour = 0x80000005;

QFont designFont(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The small framed groups at the right of a channel panel: caption, value box and, where the
// value can be stepped, an arrow pair at the right end.
struct Group {
    double left, top, width;
    const char* caption; // nullptr: no caption label
    const char* tag;
    double captionWidth;
};
constexpr double kRowHeight = 225;
constexpr double kArrowWidth = 150;
} // namespace

FrmD::FrmD(int channel, QMdiArea* panelArea)
    : plat::VbForm(QStringLiteral("FrmD_%1").arg(channel + 1), panelArea)
    , m_channel(channel) {
    setCaption(QStringLiteral("T%1 Reading").arg(channel + 1));
    setToolWindow();
    QWidget* c = client();
    const QFont small = designFont(QStringLiteral("MS Sans Serif"), 8.25, true);

    // Display area at the left: the big reading, its alarm overlay and the two indicators.
    Picture2 = new ColourBox(c, 0);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFrameStyle(QFrame::NoFrame);
    Picture2->Move(0, 0, 1740, 890);
    Label1 = new plat::VbLabel(Picture2, kNoReading);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(designFont(QStringLiteral("Times New Roman"), 27.75, true));
    Label1->setForeColor(kReadingGreen);
    Label1->setBackColor(0);
    Label1->Move(-30, -60, 1740, 660);
    Label7 = new plat::VbLabel(Picture2);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label7->setFont(Label1->font());
    Label7->setForeColor(kWhite);
    Label7->setBackStyle(0);
    Label7->Move(-30, -60, 1740, 660);
    Label7->setVisible_(false);
    Label6 = new plat::VbLabel(Picture2, QStringLiteral("Rel"));
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setTag(QStringLiteral("1168"));
    Label6->Move(240, 600, 615, 225);
    Label4 = new plat::VbLabel(Picture2, QStringLiteral("Limit"));
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setTag(QStringLiteral("1167"));
    Label4->Move(960, 600, 720, 225);
    for (plat::VbLabel* indicator : {Label6, Label4}) {
        indicator->setFont(designFont(QStringLiteral("MS Sans Serif"), 9.75, true));
        indicator->setForeColor(kWhite);
        indicator->setBackColor(0);
        indicator->setVisible_(false);
    }

    // The substitute of the design's narrow sans serif is wider; a condensed face keeps the
    // limits readable in their small boxes.
    QFont values = small;
    values.setBold(false);
    values.setStretch(QFont::SemiCondensed);
    static const char* design[6] = {"--", "", "", "0", "0", "0"};
    for (int i = 0; i < 6; ++i) {
        Text1[i] = new plat::VbTextBox(c, QString::fromLatin1(design[i]));
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setFrame(false);
        Text1[i]->setTextMargins(0, 0, 0, 0);
        Text1[i]->setFont(values);
        Text1[i]->setAlignment(i <= 2 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    }
    Text1[0]->setLocked(true);
    Text1[1]->setLocked(true);
    Text1[2]->setLocked(true);
    // The average's state, below the visible area.
    Text8 = new plat::VbTextBox(c);
    Text8->setVisible_(false);
    Text3 = new plat::VbTextBox(c);
    Text3->setVisible_(false);
    Command11 = new plat::VbCommandButton(c, QStringLiteral("Limit"));
    Command11->setObjectName(QStringLiteral("Command11"));
    Command11->setTag(QStringLiteral("1163"));
    Command12 = new plat::VbCommandButton(c, QStringLiteral("Rel"));
    Command12->setObjectName(QStringLiteral("Command12"));
    Command12->setTag(QStringLiteral("1164"));
    for (plat::VbCommandButton* b : {Command11, Command12}) {
        b->setFont(small);
        b->setFlat(false);
    }
    for (int i = 0; i < 5; ++i) {
        Command1[i] = new plat::VbCommandButton(c, QStringLiteral("\u25B4"));
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command2[i] = new plat::VbCommandButton(c, QStringLiteral("\u25BE"));
        Command2[i]->setObjectName(QStringLiteral("Command2_%1").arg(i));
        for (plat::VbCommandButton* b : {Command1[i], Command2[i]}) {
            b->setFont(designFont(QStringLiteral("DejaVu Sans"), 5.5, false));
            b->setStyleSheet(QStringLiteral("padding: 0px; margin: 0px;"));
        }
    }

    // Groups: AVG, Unit, Type, Limit, Rel, Hi, Low, with the box and arrows each one holds.
    // The short Hi and Low captions leave their boxes room for a whole range end ("1372.0").
    const Group groups[7] = {
        {1740, 0, 1030, "AVG", "1160", 420},    {2760, 0, 1065, "Unit", "1161", 420},
        {1740, 215, 2085, "Type", "1162", 420}, {1740, 420, 700, nullptr, nullptr, 0},
        {2430, 420, 1395, nullptr, nullptr, 0}, {1740, 630, 990, "Hi", "1165", 210},
        {2715, 630, 1110, "Low", "1166", 330},
    };
    const int boxOf[7] = {0, 2, 1, -1, 4, 5, 3};
    const int arrowsOf[7] = {-1, 0, 1, -1, 2, 3, 4};
    for (int g = 0; g < 7; ++g) {
        const Group& grp = groups[g];
        auto* frame = new ColourBox(c, kWindowColour);
        frame->setObjectName(QStringLiteral("Picture1_%1").arg(g));
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->Move(grp.left, grp.top, grp.width, kRowHeight);
        frame->lower();
        Picture1[size_t(g)] = frame;
        double x = grp.left + 15;
        double right = grp.left + grp.width - 15;
        if (grp.caption) {
            auto* caption = new plat::VbLabel(c, QString::fromLatin1(grp.caption));
            caption->setObjectName(QStringLiteral("Label2_%1").arg(g));
            caption->setTag(QString::fromLatin1(grp.tag));
            caption->setFont(small);
            caption->setBackColor(0x00C0C0C0);
            caption->setAlignment(Qt::AlignCenter);
            caption->Move(x, grp.top + 15, grp.captionWidth, kRowHeight - 30);
            Label2[size_t(g)] = caption;
            x += grp.captionWidth + 15;
        }
        if (g == 3) {
            Command11->Move(grp.left, grp.top, grp.width, kRowHeight);
            continue;
        }
        if (g == 4) {
            Command12->Move(x - 15, grp.top, 500, kRowHeight);
            x += 500;
        }
        if (arrowsOf[g] >= 0) {
            const int a = arrowsOf[g];
            right -= kArrowWidth;
            Command1[size_t(a)]->Move(right, grp.top + 15, kArrowWidth, (kRowHeight - 30) / 2);
            Command2[size_t(a)]->Move(right, grp.top + kRowHeight / 2, kArrowWidth,
                                      (kRowHeight - 30) / 2);
            right -= 15;
        }
        Text1[size_t(boxOf[g])]->Move(x, grp.top + 15, right - x, kRowHeight - 30);
    }
    Text8->Move(1740, 1200, 600, 285);
    Text3->Move(2400, 1200, 600, 285);
    Move(0, 0, 3825, 855);
    wireHandlers();
}

void FrmD::wireHandlers() {
    for (int i = 0; i < 5; ++i) {
        Command1[size_t(i)]->onClick = [this, i] { Command1_Click(i); };
        Command2[size_t(i)]->onClick = [this, i] { Command2_Click(i); };
    }
    Command11->onClick = [this] { Command11_Click(); };
    Command12->onClick = [this] { Command12_Click(); };
    for (int i = 0; i < 6; ++i) {
        plat::VbTextBox* box = Text1[size_t(i)];
        box->onKeyPress = [this, i](int& key) { Text1_KeyPress(i, key); };
        box->onLostFocus = [this, i] { Text1_LostFocus(i); };
        box->onRightClick = [this, i] { Text1_MouseDown(i, 2, 0, 0, 0); };
    }
}

void FrmD::setModeButtonBack(int which, uint32_t colour) {
    plat::VbCommandButton* button = which == 0 ? Command11 : Command12;
    m_modeBack[size_t(which)] = colour;
    QPalette p = button->palette();
    p.setColor(QPalette::Button, plat::vbColor(colour));
    button->setPalette(p);
}

void FrmD::Form_Load() {
    // Reading font and colours come from the options window.
    fmOption& options = *forms::fmOption;
    QFont reading = Label1->font();
    reading.setFamily(options.Combo1[0]->Text());
    double size = 0;
    if (vb::ToDouble(options.Combo1[1]->Text(), size) && size > 0) reading.setPointSizeF(size);
    Label1->setFont(reading);
    QFont overlay = Label7->font();
    overlay.setFamily(reading.family());
    overlay.setPointSizeF(reading.pointSizeF());
    Label7->setFont(overlay);
    Label1->setForeColor(options.Picture12->BackColor());
    const uint32_t back = options.Picture13->BackColor();
    Label1->setBackColor(back);
    Label4->setBackColor(back);
    Label6->setBackColor(back);
    Picture2->setBackColor(back);

    Text1[2]->setText_(deg_label(0));
    Module1.ch_unit[m_channel] = 0;
    Text8->setText_(QStringLiteral("0"));
    Text3->setText_(kNoAverage);
    setModeButtonBack(0, kGrey);
    setModeButtonBack(1, kGrey);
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
