/*
 * Builds a difference panel for one channel pair: a large reading at the left and three rows, each
 * holding a caption and a locked value box. The constructor places every control from design
 * numbers in twips, with widths across multiplied by scaleX, which is 1.003584 for frmB and 1 for
 * FrmB_2. Form_Load then applies the options window's font and colours and records the fonts the
 * re-layout caps. It sets last_w and last_h last, and only from then on does a resize lay the
 * panel out again. Form_QueryUnload turns a close from the title bar into hiding and updates the
 * view marks.
 */
#include "velmora/readouts/frmb.h"

#include "platform/vbfmt.h"
#include "velmora/settings/colour_box.h"

#include "velmora/readouts/frmd.h"
#include "velmora/readouts/panel_close.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

namespace velmora {

namespace {
// frmB's own scale across; FrmB_2 measures in twips.
constexpr double kTwipsPerUnit = 1.003584;
constexpr double kDesignTwipsWidth = 3825;
// The client height in twips. It is also the display area's height and the reference height the
// capped fonts are recorded at.
constexpr double kDesignHeight = 630;
// The design width in frmB's units, which both panels take as their first reference.
constexpr float kReferenceWidth = 3811.339f;

QFont designFont(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
} // namespace

// pair picks the object name, the caption, the row captions and their text ids; any pair other
// than 0 builds the T3-T4 panel.
frmB::frmB(int pair, QMdiArea* panelArea)
    : plat::VbForm(pair == 0 ? QStringLiteral("frmB") : QStringLiteral("FrmB_2"), panelArea)
    , m_pair(pair) {
    setCaption(pair == 0 ? QStringLiteral("T1-T2 Reading") : QStringLiteral("T3-T4 Reading"));
    setToolWindow();
    QWidget* c = client();
    // Both twins have the same design numbers, but frmB reads them in its own units across, so
    // its display area and rows are a few twips wider.
    const double areaWidth = 1740 * scaleX();
    const double rowWidth = 2075 * scaleX();

    Picture2 = new ColourBox(c, 0x00FFFFFF);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFrameStyle(QFrame::NoFrame);
    Picture2->Move(0, 0, areaWidth, kDesignHeight);
    Label1 = new plat::FitLabel(Picture2, kNoReading);
    Label1->setSizingTexts(readingSizingTexts());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(designFont(QStringLiteral("Times New Roman"), 27.75, true));
    Label1->setForeColor(0x0000C000);
    Label1->setBackColor(0);
    Label1->Move(0, 0, 1710, 620);

    // Rows top to bottom: first reading (0), second reading (2), difference (1).
    const double rowTop[3] = {0, 415, 205};
    const double rowHeight[3] = {220, 220, 235};
    const int firstId = pair == 0 ? 1200 : 1203;
    // The ids follow the rows top to bottom. For pair 0: row 0 (top 0) gets 1200, row 2 (top 205)
    // gets 1201, and row 1 (top 415) gets 1202.
    const int captionId[3] = {firstId, firstId + 2, firstId + 1};
    static const char* design[2][3] = {{"T1 Reading", "T1-T2", "T2 Reading"},
                                       {"T3 Reading", "T3-T4", "T4 Reading"}};
    const QFont small = designFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    for (int i = 0; i < 3; ++i) {
        auto* row = new ColourBox(c, 0x80000005);
        row->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        row->setFrameStyle(QFrame::Box | QFrame::Plain);
        row->Move(areaWidth, rowTop[i], rowWidth, rowHeight[i]);
        Picture1[size_t(i)] = row;
        Label2[size_t(i)] = new plat::FitLabel(row, QString::fromLatin1(design[pair][i]));
        Label2[size_t(i)]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        Label2[size_t(i)]->setTag(QString::number(captionId[i]));
        Label2[size_t(i)]->setFont(small);
        Label2[size_t(i)]->setBackColor(0x00C0C0C0);
        Label2[size_t(i)]->Move(30, 15, 1100, rowHeight[i] - 30);
        Text1[size_t(i)] = new plat::VbTextBox(row, QStringLiteral("0"));
        Text1[size_t(i)]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[size_t(i)]->setLocked(true);
        Text1[size_t(i)]->setFrame(false);
        Text1[size_t(i)]->setTextMargins(0, 0, 0, 0);
        Text1[size_t(i)]->setFont(small);
        Text1[size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Text1[size_t(i)]->Move(1150, 15, 780, rowHeight[i] - 30);
        // A right click on any value box goes through Text1_MouseDown as button 2.
        Text1[size_t(i)]->onRightClick = [this, i] { Text1_MouseDown(i, 2, 0, 0, 0); };
    }
    // The design client area of 3825 x 630 twips inside the small title bar and the border.
    Move(0, 0, kDesignTwipsWidth + 2 * kBorderTwips,
         kDesignHeight + captionTwips() + 2 * kBorderTwips);
}

double frmB::scaleX() const {
    return m_pair == 0 ? kTwipsPerUnit : 1.0;
}

void frmB::Form_Load() {
    // Font and colours come from the options window.
    fmOption& options = *forms::fmOption;
    QFont reading = Label1->font();
    reading.setFamily(options.Combo1[0]->Text());
    double size = 0;
    // The design's 27.75 pt stays when the options size is no number or is not above 0.
    if (vb::ToDouble(options.Combo1[1]->Text(), size) && size > 0) reading.setPointSizeF(size);
    Label1->setFont(reading);
    Label1->setForeColor(options.Picture12->BackColor());
    Label1->setBackColor(options.Picture13->BackColor());
    Picture2->setBackColor(options.Picture13->BackColor());
    std::vector<QWidget*> capped(Label2.begin(), Label2.end());
    capped.insert(capped.end(), Text1.begin(), Text1.end());
    // Records the six captions and value boxes at the design height of 630, so a later shrink can
    // take their fonts back.
    design_fonts.record(capped, kDesignHeight);
    fitValueBoxes();
    // Last: from now on every change of size lays the controls out again.
    last_w = kReferenceWidth;
    last_h = float(kDesignHeight);
}

void frmB::Form_QueryUnload(int& cancel, int unloadMode) {
    // The view mark is 4 for frmB and 5 for FrmB_2. The pair's channel marks are 0 and 1, or 2 and
    // 3.
    const int own = 4 + m_pair;
    if (unloadMode == plat::vbFormControlMenu) {
        if (viewMark(own)) {
            Hide();
            setViewMark(own, false);
        } else if (viewAllMark()) {
            recheckViewAfterClose(own);
            setViewMark(own, false);
            Hide();
        } else if (!viewMark(2 * m_pair) || !viewMark(2 * m_pair + 1)) {
            setViewMark(own, false);
            Hide();
        }
        // Every close from the title bar is cancelled, so the user only ever hides the panel.
        cancel = 1;
    } else if (viewMark(own)) {
        setViewMark(own, false);
    }
    focusMainWindow();
}

void frmB::Text1_MouseDown(int index, int button, int shift, float x, float y) {
    Q_UNUSED(index);
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    // Only the right button (2) acts; any other button does nothing.
    if (button != 2) return;
    if (MainFm* main = forms::MainFm.peek()) main->PopupMenu(QStringLiteral("Mblank"));
}

} // namespace velmora
