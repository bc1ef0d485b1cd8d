/*
 * The options window. It builds five tab pages of colour swatches, check boxes, font and size
 * lists, port choices and per-channel limit boxes. Form_Load loads their state from the settings
 * store, and OK writes it back and pushes fonts and colours onto the readout panels, graphs and
 * table. Small helpers create each control and tag it with its text id, and wireHandlers then
 * routes clicks, key presses and focus loss to the handlers. read_settings and save_settings walk
 * the setting keys, and storedText serves both as the value written and as the default when a key
 * is missing, so every control must exist before Form_Load runs. The default buttons only reset
 * controls; OK applies them, and it applies the table grid and colours only after the table's
 * default button has set table_defaults_pending.
 */
#include "velmora/settings/fmoption.h"

#include "platform/clock.h"
#include "platform/inistore.h"
#include "platform/vbfmt.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmb.h"
#include "velmora/readouts/frmd.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora {

namespace {

// White in the 0x00BBGGRR form the swatches hold; it is the design row colour and the colour an
// unticked grid-line swatch gets.
constexpr uint32_t kWhite = 0xFFFFFF;

// Text ids of the captions (the language step puts the texts on the controls by these tags).
constexpr int kTabBaseId = 1100;
// Text id of the message shown when the port box or a limit box is left holding no accepted
// number.
constexpr int kNotANumberId = 1419;

// The colours the graph tab's default button gives Picture2, by index (there is no 9).
constexpr uint32_t kGraphDefaultColours[18] = {
    0xFFFF, 0xFFFFFF, 0xFF,     0xFF0000, 0x80FF,   0x8000,   0xFF00,   0xFFFF00, 0x000000,
    0,      0xFF00FF, 0x800080, 0xFFC0FF, 0xC000C0, 0xFFFF00, 0xFFFF80, 0x808000, 0x404000};

// Sizes offered for the readout font; the table and graph font lists use the shorter kSmallSizes,
// and the line-width list offers 1 to 5.
const QStringList kReadoutSizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                   "20", "22", "24", "26", "28", "36", "48", "72"};
const QStringList kSmallSizes = {"8", "9", "10", "11", "12", "14", "16"};
const QStringList kLineWidths = {"1", "2", "3", "4", "5"};

const QString kReadoutFont = QStringLiteral("Times New Roman");
const QString kPlainFont = QStringLiteral("MS Sans Serif");

// The platform clock's current date in dateText's form, used as the sub title default and whenever
// the sub title box is ticked.
QString today() {
    return dateText(plat::clock().now().date());
}

// A null box counts as unticked, and only the value 1 counts as ticked.
bool ticked(const plat::VbCheckBox* box) {
    return box && box->Value() == 1;
}

// The numeric text id is stored as the object's tag string.
void tagged(QObject* o, int id) {
    plat::setTagOf(o, QString::number(id));
}

plat::VbLabel* label(QWidget* parent, const char* caption, int id) {
    auto* l = new plat::VbLabel(parent, QString::fromLatin1(caption));
    // Captions sit on the window's own face, not on an opaque label background.
    l->setBackStyle(0);
    tagged(l, id);
    return l;
}

// The design value is set before the tag, so the box starts in its design state.
plat::VbCheckBox* check(QWidget* parent, const char* caption, int id, int value) {
    auto* c = new plat::VbCheckBox(parent, QString::fromLatin1(caption));
    c->setValue(value);
    tagged(c, id);
    return c;
}

// An id of 0 leaves the frame untagged, as the limit tab does for its T1 to T4 frames whose titles
// are set directly.
QGroupBox* frame(QWidget* parent, const char* caption, int id) {
    auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
    if (id) tagged(g, id);
    return g;
}

// A fixed-size clickable swatch; its click is wired later in wireHandlers.
ColourBox* swatch(QWidget* parent, uint32_t colour) {
    auto* s = new ColourBox(parent, colour);
    s->setFixedSize(44, 18);
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

// Widest the open list of a box may grow, in pixels at 1x.
constexpr int kListPopupMaxWidth = 360;

plat::VbComboBox* combo(QWidget* parent, const QStringList& items, const QString& design) {
    auto* c = new plat::VbComboBox(parent);
    // A long entry (a stored font name can be of any length) must not widen the box and with
    // it the window past its design size: the box keeps the width its layout gives it, and
    // its open list shortens long entries in the middle.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the minimum-contents policy, four characters set the floor of the box width.
    c->setMinimumContentsLength(4);
    c->view()->setTextElideMode(Qt::ElideMiddle);
    // The cap applies only if the list view already has a popup parent at this point.
    if (QWidget* popup = c->view()->parentWidget()) popup->setMaximumWidth(kListPopupMaxWidth);
    for (const QString& item : items)
        c->AddItem(item);
    // An empty design text leaves the list as filled; the font lists start empty and are filled in
    // fillFontLists.
    if (!design.isEmpty()) c->setText_(design);
    return c;
}

// A disabled box shows its text greyed, as the classic controls did.
plat::VbTextBox* textBox(QWidget* parent, const QString& text) {
    auto* box = new plat::VbTextBox(parent, text);
    QPalette p = box->palette();
    // Only the Disabled group's text colour changes; the enabled look stays the platform's.
    p.setColor(QPalette::Disabled, QPalette::Text, plat::vbColor(0x80000011));
    box->setPalette(p);
    return box;
}

plat::VbCommandButton* button(QWidget* parent, const char* caption, int id) {
    auto* b = new plat::VbCommandButton(parent, QString::fromLatin1(caption));
    tagged(b, id);
    return b;
}

// A default button at the bottom right of a tab page.
void addDefaultButton(QVBoxLayout* page, plat::VbCommandButton* b) {
    // The stretch pushes the button to the right edge of its row.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(b);
    page->addLayout(row);
}

// The font a readout label gets from a list's name and size; names this machine lacks show
// in the system's substitute, "FixedSys" in the fixed-pitch system font.
QFont readoutFont(QFont f, const QString& name, const QString& size, bool bold, bool italic,
                  bool underline, bool strike) {
    // The name test ignores case, and an empty name keeps the family the font already has.
    if (name.compare(QLatin1String("FixedSys"), Qt::CaseInsensitive) == 0)
        f.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    else if (!name.isEmpty())
        f.setFamily(name);
    // A size the list does not hold as a number keeps the label's present size.
    if (vb::IsNumericStrict(size) && vb::Val(size) > 0) f.setPointSizeF(vb::Val(size));
    // The four styles are always set from the arguments, even when the name and size are kept.
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    return f;
}

} // namespace

fmOption::fmOption()
    : plat::VbForm(QStringLiteral("fmOption")) {
    setCaption(QStringLiteral("Option"));
    QWidget* c = client();
    auto* outerLayout = new QVBoxLayout(c);
    outerLayout->setContentsMargins(6, 6, 6, 6);

    // The tab widget carries the base text id, and each tab caption starts as its own id,
    // kTabBaseId + i, giving 1100 to 1104.
    SSTab1 = new QTabWidget(c);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    tagged(SSTab1, kTabBaseId);
    outerLayout->addWidget(SSTab1, 1);
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget;
        SSTab1->addTab(pages[i], QString::number(kTabBaseId + i));
    }
    buildReadoutTab(pages[0]);
    buildGraphTab(pages[1]);
    buildTableTab(pages[2]);
    buildPortTab(pages[3]);
    buildLimitTab(pages[4]);
    // First shown on the COM port tab; afterwards it keeps the tab last shown.
    SSTab1->setCurrentIndex(3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // OK and Cancel sit below the tabs, outside every page.
    Command1 = button(c, "OK", 1225);
    Command2 = button(c, "Cancel", 1226);
    Command1->setMinimumWidth(90);
    Command2->setMinimumWidth(90);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    outerLayout->addLayout(buttons);

    // Runs after all five builds, because it dereferences every button, swatch, check box and box
    // they create.
    wireHandlers();
    // Form_Load later moves the window back to the same left and top while keeping its present
    // size.
    Move(4500, 1000, 6945, 7410);
}

void fmOption::buildReadoutTab(QWidget* page) {
    auto* v = new QVBoxLayout(page);

    Frame1[0] = frame(page, " Monitor Display", 1210);
    auto* g = new QGridLayout(Frame1[0]);
    Label2[9] = label(Frame1[0], "Font", 1212);
    // The font list starts empty; fillFontLists fills it at Form_Load.
    Combo1[0] = combo(Frame1[0], {}, {});
    Label2[10] = label(Frame1[0], "Size", 1213);
    Combo1[1] = combo(Frame1[0], kReadoutSizes, QStringLiteral("28"));
    g->addWidget(Label2[9], 0, 0);
    g->addWidget(Combo1[0], 0, 1, 1, 3);
    g->addWidget(Label2[10], 1, 0);
    g->addWidget(Combo1[1], 1, 1);

    Label4 = label(Frame1[0], "Font", 1214);
    g->addWidget(Label4, 2, 0);
    static const char* const styles[4] = {"Bold", "Italic", "UnderLine", "Strikethru"};
    for (int i = 0; i < 4; ++i) {
        // Ids 1217 to 1220, with only Bold ticked. Each box spans two columns, two per row: i = 0
        // goes to row 2, column 1; i = 1 to row 2, column 3; i = 2 to row 3, column 1; i = 3 to
        // row 3, column 3.
        Check7[size_t(i)] = check(Frame1[0], styles[i], 1217 + i, i == 0 ? 1 : 0);
        g->addWidget(Check7[size_t(i)], 2 + i / 2, 1 + (i % 2) * 2, 1, 2);
    }

    Label2[6] = label(Frame1[0], "ForeColor", 1215);
    Picture12 = swatch(Frame1[0], 0x00FF00);
    Label9 = label(Frame1[0], "BackColor", 1216);
    Picture13 = swatch(Frame1[0], 0x80000007);
    g->addWidget(Label2[6], 4, 0);
    g->addWidget(Picture12, 4, 1);
    g->addWidget(Label9, 5, 0);
    g->addWidget(Picture13, 5, 1);
    // Equal stretch on columns 1 and 3 splits spare width between the two style columns.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    v->addWidget(Frame1[0]);

    Frame3[0] = frame(page, "T1/T2/T3/T4 Limit", 1211);
    auto* l = new QGridLayout(Frame3[0]);
    Label5[0] = label(Frame3[0], "Display Color (Hi)  ", 1221);
    // The Hi and Low overlay colour swatches, reset by Command5_Click and wired in wireHandlers.
    Picture10 = swatch(Frame3[0], 0xFF);
    Label5[1] = label(Frame3[0], "Display Color ( Low)", 1222);
    Picture11 = swatch(Frame3[0], 0xFFFF);
    Check1 = check(Frame3[0], "Beep voice", 1223, 1);
    l->addWidget(Label5[0], 0, 0);
    l->addWidget(Picture10, 0, 1);
    l->addWidget(Label5[1], 1, 0);
    l->addWidget(Picture11, 1, 1);
    l->addWidget(Check1, 2, 0, 1, 2);
    l->setColumnStretch(2, 1);
    v->addWidget(Frame3[0]);
    v->addStretch(1);

    // Resets this tab through Command5_Click.
    Command5 = button(page, "Primary ", 1224);
    addDefaultButton(v, Command5);
}

void fmOption::buildGraphTab(QWidget* page) {
    auto* v = new QVBoxLayout(page);
    v->setSpacing(4);

    Frame1[2] = frame(page, "Title  font / Tick font", 1230);
    auto* t = new QGridLayout(Frame1[2]);
    t->setVerticalSpacing(3);
    Label2[0] = label(Frame1[2], "Font", 1232);
    Combo3[0] = combo(Frame1[2], {}, {});
    Label2[3] = label(Frame1[2], "Size", 1233);
    Combo3[1] = combo(Frame1[2], kSmallSizes, QStringLiteral("8"));
    auto* fontRow = new QHBoxLayout;
    fontRow->setSpacing(6);
    fontRow->addWidget(Label2[0]);
    fontRow->addWidget(Combo3[0], 1);
    fontRow->addSpacing(8);
    fontRow->addWidget(Label2[3]);
    fontRow->addWidget(Combo3[1]);
    t->addLayout(fontRow, 0, 0, 1, 2);

    Check8[1] = check(Frame1[2], "Graph  Main Title :", 1234, 1);
    // The main title starts as the design text and is limited to kMainTitleMax characters.
    Text6[0] = textBox(Frame1[2], QStringLiteral("Nyr"));
    Text6[0]->setMaxLength(kMainTitleMax);
    Check8[0] = check(Frame1[2], "The Graph Main Title for the data file name.", 1235, 0);
    Check8[2] = check(Frame1[2], "Graph  Sub Title :", 1236, 1);
    // The sub title starts empty; Command4_Click and ticking Check8[2] fill it with today's date.
    Text6[1] = textBox(Frame1[2], {});
    t->addWidget(Check8[1], 1, 0);
    t->addWidget(Text6[0], 1, 1);
    t->addWidget(Check8[0], 2, 0, 1, 2);
    t->addWidget(Check8[2], 3, 0);
    t->addWidget(Text6[1], 3, 1);
    t->setColumnStretch(1, 1);
    v->addWidget(Frame1[2]);

    Frame3[1] = frame(page, "Graph", 1231);
    auto* g = new QGridLayout(Frame3[1]);
    g->setVerticalSpacing(1);
    g->setHorizontalSpacing(6);
    // One graph line row: its slot in Check2 and Picture2, caption, text id, design colour and
    // design tick.
    struct Line {
        int index;
        const char* caption;
        int id;
        uint32_t colour;
        int value;
    };
    // Left column: back colour, cursor, grid and the curves; right column: limit lines.
    static const Line left[9] = {{8, "Graph back color  ", 1237, 0x000000, 1},
                                 {0, " X,Y axial line color", 1238, 0x80FFFF, 1},
                                 {1, "Graph grid line color", 1245, 0xFFFFC0, 0},
                                 {2, "T1 scale line color", 1239, 0xC0, 1},
                                 {3, "T2 scale line color", 1240, 0xFF0000, 1},
                                 {4, "T3 scale line color", 1241, 0x80FF, 1},
                                 {5, "T4 scale line color", 1242, 0x8000, 1},
                                 {6, "T1-T2 scale line color", 1243, 0xFF00, 1},
                                 {7, "T3-T4 scale line color", 1244, 0xFFFF00, 1}};
    // Each row pairs a channel's Hi line (slots 10 to 13) with its Low line (slots 14 to 17).
    static const Line right[8] = {
        {10, "T1 Hi color", 1247, 0xFF00FF, 0}, {14, "T1 Low color", 1248, 0xFFFF00, 0},
        {11, "T2 Hi color", 1249, 0x800080, 0}, {15, "T2 Low color", 1250, 0xFFFF80, 0},
        {12, "T3 Hi color", 1251, 0xFFC0FF, 0}, {16, "T3 Low color", 1252, 0x808000, 0},
        {13, "T4 Hi color", 1253, 0xC000C0, 0}, {17, "T4 Low color", 1254, 0x404000, 0}};
    // Slot 9 is in neither table, so place never fills it; the null checks in wireHandlers,
    // Command4_Click and Picture2_Click cover that slot.
    auto place = [&](const Line& line, int row, int col) {
        const size_t i = size_t(line.index);
        Check2[i] = check(Frame3[1], line.caption, line.id, line.value);
        Picture2[i] = swatch(Frame3[1], line.colour);
        g->addWidget(Check2[i], row, col);
        g->addWidget(Picture2[i], row, col + 1);
    };
    // The left pairs fill columns 0 and 1 in rows 0 to 8, and the right pairs fill columns 3 and 4
    // in rows 0 to 7; column 2 is the stretching gap.
    for (int r = 0; r < 9; ++r)
        place(left[r], r, 0);
    for (int r = 0; r < 8; ++r)
        place(right[r], r, 3);
    g->setColumnMinimumWidth(2, 10);
    g->setColumnStretch(2, 1);

    // The tick-line width pair takes row 8 of the right column, under the eight limit rows.
    Check9 = check(Frame3[1], "Tick scale line size", 1246, 1);
    Combo3[2] = combo(Frame3[1], kLineWidths, QStringLiteral("1"));
    g->addWidget(Check9, 8, 3);
    g->addWidget(Combo3[2], 8, 4);
    v->addWidget(Frame3[1]);
    v->addStretch(1);

    Command4 = button(page, "Primary", 1255);
    addDefaultButton(v, Command4);
}

void fmOption::buildTableTab(QWidget* page) {
    auto* v = new QVBoxLayout(page);

    Frame1[1] = frame(page, " Tabula font", 1260);
    auto* f = new QGridLayout(Frame1[1]);
    Label2[2] = label(Frame1[1], "Font", 1262);
    Combo2[0] = combo(Frame1[1], {}, {});
    Label2[1] = label(Frame1[1], "Size", 1263);
    Combo2[1] = combo(Frame1[1], kSmallSizes, QStringLiteral("8"));
    f->addWidget(Label2[2], 0, 0);
    f->addWidget(Combo2[0], 0, 1, 1, 2);
    f->addWidget(Label2[1], 1, 0);
    f->addWidget(Combo2[1], 1, 1);
    f->setColumnStretch(2, 1);
    v->addWidget(Frame1[1]);

    Frame2 = frame(page, "Tabula grid", 1261);
    auto* g = new QGridLayout(Frame2);
    static const char* const lines[4] = {"Grid Lines", "GridFlat", "GridInset", "GridRaised"};
    for (int i = 0; i < 4; ++i) {
        // Ids 1264 to 1267, with the first two ticked. "Grid Lines" spans three columns from
        // column 0, and the other three are indented to column 1 with a span of two.
        Check3[size_t(i)] = check(Frame2, lines[i], 1264 + i, i < 2 ? 1 : 0);
        g->addWidget(Check3[size_t(i)], i, i == 0 ? 0 : 1, 1, i == 0 ? 3 : 2);
    }
    // The minimum width of column 0 makes the indent of the three grid styles.
    g->setColumnMinimumWidth(0, 20);
    Check4 = check(Frame2, "Data Row Back Color", 1268, 0);
    Picture8 = swatch(Frame2, kWhite);
    Check5 = check(Frame2, "Max  data Color", 1269, 1);
    Picture1 = swatch(Frame2, 0xFF);
    Check6 = check(Frame2, "Min data Color", 1270, 1);
    Picture3 = swatch(Frame2, 0xC000);
    // Row 4 holds nothing; it is an 8-pixel gap above the colour rows.
    g->setRowMinimumHeight(4, 8);
    g->addWidget(Check4, 5, 0, 1, 2);
    g->addWidget(Picture8, 5, 2);
    g->addWidget(Check5, 6, 0, 1, 2);
    g->addWidget(Picture1, 6, 2);
    g->addWidget(Check6, 7, 0, 1, 2);
    g->addWidget(Picture3, 7, 2);
    g->setColumnStretch(3, 1);
    v->addWidget(Frame2);
    v->addStretch(1);

    // Resets this tab through Command3_Click, which also marks the table defaults as pending for
    // OK.
    Command3 = button(page, "Primary", 1271);
    addDefaultButton(v, Command3);
}

void fmOption::buildPortTab(QWidget* page) {
    auto* v = new QVBoxLayout(page);

    Frame1[3] = frame(page, "Com port", 1280);
    auto* g = new QGridLayout(Frame1[3]);
    Check10[0] = check(Frame1[3], "Auto scan  com port", 1281, 1);
    Check10[1] = check(Frame1[3], "Select  Port", 1282, 0);
    g->addWidget(Check10[0], 0, 0, 1, 4);
    g->addWidget(Check10[1], 1, 0, 1, 4);

    // An exclusive group with ids 0 to 7, so at most one port option is chosen at a time.
    m_ports = new QButtonGroup(this);
    m_ports->setExclusive(true);
    for (int i = 0; i < 8; ++i) {
        const QString caption =
            i < 7 ? QStringLiteral("COM %1").arg(i + 1) : QStringLiteral("COM ");
        Option1[size_t(i)] = new plat::VbOptionButton(Frame1[3], caption);
        m_ports->addButton(Option1[size_t(i)], i);
        // The design has scanning on, so the fixed-port choice starts disabled.
        Option1[size_t(i)]->setEnabled_(false);
    }
    // COM 1 is the design choice.
    Option1[0]->setValue(true);
    for (int i = 0; i < 7; ++i)
        g->addWidget(Option1[size_t(i)], 2 + i % 4, 1 + i / 4);
    // The typed port starts at kFirstBoxPort, limited to kPortBoxMaxLength characters, and stays
    // disabled while scanning is on.
    Text1 = textBox(Frame1[3], QString::number(kFirstBoxPort));
    Text1->setMaxLength(kPortBoxMaxLength);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFixedWidth(44);
    Text1->setEnabled_(false);
    auto* com = new QHBoxLayout;
    com->setSpacing(0);
    com->addWidget(Option1[7]);
    com->addWidget(Text1);
    com->addStretch(1);
    g->addLayout(com, 5, 2);
    g->setColumnMinimumWidth(0, 20);
    g->setColumnStretch(3, 1);
    v->addWidget(Frame1[3]);
    v->addStretch(1);

    Command6 = button(page, "Primary", 1283);
    addDefaultButton(v, Command6);
}

void fmOption::buildLimitTab(QWidget* page) {
    auto* v = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    // Maps channel n to its box pair; slot 0 is Hi and slot 1 is Low, the same order limitBox
    // uses.
    std::array<std::array<plat::VbTextBox*, 2>*, 4> boxes = {&Text2, &Text3, &Text4, &Text5};
    // The Hi and Low labels of channel n: Label1(0, 1), (3, 2), (5, 4), (7, 6).
    static const int hiLabel[4] = {0, 3, 5, 7};
    static const int loLabel[4] = {1, 2, 4, 6};
    for (int n = 0; n < 4; ++n) {
        QGroupBox* f = frame(page, "", 0);
        f->setTitle(QStringLiteral("T%1").arg(n + 1));
        Frame4[size_t(n)] = f;
        auto* l = new QGridLayout(f);
        for (int i = 0; i < 2; ++i) {
            const int labelIndex = i == 0 ? hiLabel[n] : loLabel[n];
            Label1[size_t(labelIndex)] = label(f, i == 0 ? "Hi" : "Low", i == 0 ? 1290 : 1291);
            // Every limit box starts as "0" until Form_Load reads the stored value or
            // Command7_Click sets the channel range.
            auto* box = textBox(f, QStringLiteral("0"));
            box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            (*boxes[size_t(n)])[size_t(i)] = box;
            l->addWidget(Label1[size_t(labelIndex)], i, 0);
            l->addWidget(box, i, 1);
        }
        l->setColumnStretch(1, 1);
        // A 2 by 2 grid: T1 is at the top left, T2 at the top right, T3 at the bottom left and T4
        // at the bottom right.
        grid->addWidget(f, n / 2, n % 2);
    }
    v->addLayout(grid);
    v->addStretch(1);

    Command7 = button(page, "Primary", 1298);
    addDefaultButton(v, Command7);
}

void fmOption::wireHandlers() {
    Command1->onClick = [this] { Command1_Click(); };
    Command2->onClick = [this] { Command2_Click(); };
    Command3->onClick = [this] { Command3_Click(); };
    Command4->onClick = [this] { Command4_Click(); };
    Command5->onClick = [this] { Command5_Click(); };
    Command6->onClick = [this] { Command6_Click(); };
    Command7->onClick = [this] { Command7_Click(); };

    Picture1->onClick = [this] { Picture1_Click(); };
    Picture3->onClick = [this] { Picture3_Click(); };
    Picture8->onClick = [this] { Picture8_Click(); };
    Picture10->onClick = [this] { Picture10_Click(); };
    Picture11->onClick = [this] { Picture11_Click(); };
    Picture12->onClick = [this] { Picture12_Click(); };
    Picture13->onClick = [this] { Picture13_Click(); };
    for (int i = 0; i < 18; ++i) {
        // Skips the unfilled slot 9, which has neither a box nor a swatch.
        if (!Check2[size_t(i)]) continue;
        Check2[size_t(i)]->onClick = [this, i] { Check2_Click(i); };
        Picture2[size_t(i)]->onClick = [this, i] { Picture2_Click(i); };
    }
    for (int i = 0; i < 4; ++i)
        Check3[size_t(i)]->onClick = [this, i] { Check3_Click(i); };
    Check4->onClick = [this] { Check4_Click(); };
    for (int i = 0; i < 3; ++i)
        Check8[size_t(i)]->onClick = [this, i] { Check8_Click(i); };
    for (int i = 0; i < 2; ++i)
        Check10[size_t(i)]->onClick = [this, i] { Check10_Click(i); };
    for (int i = 0; i < 8; ++i)
        Option1[size_t(i)]->onClick = [this, i] { Option1_Click(i); };

    // The numeric boxes offer no edit menu: a right click shows the main window's blank menu.
    auto blankMenu = [] {
        if (MainFm* main = forms::MainFm.peek()) main->PopupMenu(QStringLiteral("Mblank"));
    };
    // The key is passed by reference, so the handler can refuse it by setting it to 0.
    Text1->onKeyPress = [this](int& key) { Text1_KeyPress(key); };
    Text1->onLostFocus = [this] { Text1_LostFocus(); };
    Text1->onRightClick = blankMenu;
    for (int n = 0; n < 4; ++n)
        for (int i = 0; i < 2; ++i) {
            plat::VbTextBox* box = limitBox(n, i);
            // Each lambda captures its channel and slot, so all eight boxes share the two limit
            // handlers.
            box->onKeyPress = [this, n, i](int& key) { limit_KeyPress(n, i, key); };
            box->onLostFocus = [this, n, i] { limit_LostFocus(n, i); };
            box->onRightClick = blankMenu;
        }
}

// Returns null for a slot outside 0 to 1 or a channel outside 0 to 3; limit_LostFocus depends on
// this for its guard.
plat::VbTextBox* fmOption::limitBox(int channel, int index) const {
    if (index < 0 || index > 1) return nullptr;
    switch (channel) {
    case 0:
        return Text2[size_t(index)];
    case 1:
        return Text3[size_t(index)];
    case 2:
        return Text4[size_t(index)];
    case 3:
        return Text5[size_t(index)];
    default:
        return nullptr;
    }
}

// ---- load, store ----

void fmOption::fillFontLists() {
    // The family list is read once and copied into all three lists, and each list is cleared first
    // so a repeated load adds no duplicates.
    const QStringList families = QFontDatabase::families();
    for (plat::VbComboBox* list : {Combo1[0], Combo2[0], Combo3[0]}) {
        list->Clear();
        for (const QString& family : families)
            list->AddItem(family);
    }
    // The design fonts stay selectable even where this machine lacks them.
    Combo1[0]->setText_(kReadoutFont);
    Combo3[0]->setText_(kPlainFont);
    Combo2[0]->setText_(kPlainFont);
}

void fmOption::Form_Load() {
    // Keeps the present size and moves the window back to its design position.
    Move(4500, 1000, Width(), Height());
    // The table default flag and the custom colours of the colour dialog start fresh on each load.
    table_defaults_pending = 0;
    custom_colours.fill(0);
    // The lists must be filled and set to the design fonts before read_settings, because
    // storedText returns a list's current text as the default for a missing key.
    fillFontLists();
    read_settings();
    // The scan pair ends with exactly one box ticked, the port choice usable only without
    // scanning.
    if (ticked(Check10[0])) {
        Check10[1]->setValue(0);
        for (plat::VbOptionButton* o : Option1)
            o->setEnabled_(false);
        Text1->setEnabled_(false);
    }
    // When both boxes were stored ticked, the first branch has already cleared Check10[1], so
    // scanning wins.
    if (ticked(Check10[1])) {
        Check10[0]->setValue(0);
        for (plat::VbOptionButton* o : Option1)
            o->setEnabled_(true);
        // The typed port box is usable only when the eighth option is the chosen one.
        Text1->setEnabled_(Option1[7]->Value());
    }
}

void fmOption::Form_QueryUnload(int& cancel, int unloadMode) {
    // Closing from the window's control menu only hides the window and cancels the unload; any
    // other unload mode goes ahead.
    if (unloadMode == plat::vbFormControlMenu) {
        Hide();
        cancel = 1;
    }
}

// storedText and readKey dereference the result without a check, so every Check key must name one
// of these controls with an index in range.
plat::VbCheckBox* fmOption::checkOf(const SettingKey& key) const {
    const size_t i = size_t(key.index);
    switch (key.control) {
    case SettingControl::Check1:
        return Check1;
    case SettingControl::Check7:
        return Check7[i];
    case SettingControl::Check2:
        return Check2[i];
    case SettingControl::Check8:
        return Check8[i];
    case SettingControl::Check9:
        return Check9;
    case SettingControl::Check4:
        return Check4;
    case SettingControl::Check5:
        return Check5;
    case SettingControl::Check6:
        return Check6;
    case SettingControl::Check3:
        return Check3[i];
    case SettingControl::Check10:
        return Check10[i];
    default:
        return nullptr;
    }
}

// Maps a Colour key to its swatch; the index is used only for the Picture2 slots.
ColourBox* fmOption::swatchOf(const SettingKey& key) const {
    switch (key.control) {
    case SettingControl::Picture12:
        return Picture12;
    case SettingControl::Picture13:
        return Picture13;
    case SettingControl::Picture10:
        return Picture10;
    case SettingControl::Picture11:
        return Picture11;
    case SettingControl::Picture2:
        return Picture2[size_t(key.index)];
    case SettingControl::Picture1:
        return Picture1;
    case SettingControl::Picture3:
        return Picture3;
    case SettingControl::Picture8:
        return Picture8;
    default:
        return nullptr;
    }
}

// Maps a Font or Size key to its list; the index selects the name list (0), the size list (1), or
// for Combo3 the line-width list (2).
plat::VbComboBox* fmOption::comboOf(const SettingKey& key) const {
    switch (key.control) {
    case SettingControl::Combo1:
        return Combo1[size_t(key.index)];
    case SettingControl::Combo2:
        return Combo2[size_t(key.index)];
    case SettingControl::Combo3:
        return Combo3[size_t(key.index)];
    default:
        return nullptr;
    }
}

// Gives the text a key would hold for the present controls; it is both the value saved and the
// default when reading.
QString fmOption::storedText(const SettingKey& key) const {
    switch (key.kind) {
    case SettingKind::Colour:
        return colourToStore(swatchOf(key)->BackColor());
    case SettingKind::Check:
        return QString::number(checkOf(key)->Value());
    case SettingKind::Font:
    case SettingKind::Size:
        return comboOf(key)->Text();
    case SettingKind::Text: {
        const QString text = Text6[size_t(key.index)]->Text();
        // The sub title passes through subTitleToStore with today's date, and the main title
        // through titleToStore.
        return key.index == 1 ? subTitleToStore(text, plat::clock().now().date())
                              : titleToStore(text);
    }
    case SettingKind::Port:
        // The port key stores Module1.port_index rather than any control; save_settings updates it
        // from the controls first.
        return QString::number(Module1.port_index);
    }
    return {};
}

void fmOption::readKey(const SettingKey& key, const QString& value) {
    // A value that does not convert leaves its control as it is; the other keys still count.
    switch (key.kind) {
    case SettingKind::Colour:
        if (const auto c = colourFromStore(value)) swatchOf(key)->setBackColor(*c);
        break;
    case SettingKind::Check:
        if (const auto v = checkFromStore(value)) checkOf(key)->setValue(*v);
        break;
    case SettingKind::Font:
        // An unknown font name is kept as an item, so that OK writes it back unchanged.
        if (!vb::Trim(value).isEmpty()) comboOf(key)->setText_(storedTextCapped(value));
        break;
    case SettingKind::Size: {
        plat::VbComboBox* list = comboOf(key);
        // A size is taken only if it matches an item exactly and with the same case; for example
        // "28" is taken, while "27" or " 28" leaves the present size.
        if (list->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
            list->setText_(value);
        break;
    }
    case SettingKind::Text:
        if (key.index == 0)
            Text6[0]->setText_(mainTitleFromStore(value));
        else
            Text6[1]->setText_(subTitleFromStore(value, plat::clock().now().date()));
        break;
    case SettingKind::Port:
        // A port value that does not convert keeps the present index, but the option controls are
        // still set from that index below.
        if (const auto p = portFromStore(value)) Module1.port_index = *p;
        // An index of 7 or more selects the eighth option and shows index + 1 in Text1, so 9 shows
        // as "10"; indexes 0 to 6 select their own option, and a negative index leaves the options
        // untouched.
        if (Module1.port_index >= 7) {
            Option1[7]->setValue(true);
            Text1->setText_(QString::number(Module1.port_index + 1));
        } else if (Module1.port_index >= 0) {
            Option1[size_t(Module1.port_index)]->setValue(true);
        }
        break;
    }
}

void fmOption::read_settings() {
    // Each key is read with its control's present text as the default, so a missing key hands
    // readKey the same value and leaves the control unchanged.
    for (const SettingKey& key : settingKeys()) {
        const QString value = plat::GetSetting(kSettingsApp, kSettingsSection,
                                               QLatin1String(key.readName), storedText(key));
        readKey(key, value);
    }
}

bool fmOption::save_settings(plat::WriteError* error) {
    // Runs first so that the Port key writes the newly chosen port.
    Module1.port_index = chosenPortIndex();
    if (error) *error = {};
    // All keys go into one rewrite of the store: written one by one, a large store froze the
    // window for seconds. Every key is tried, so one that is refused does not cost the others.
    plat::SettingsTransaction store(kSettingsApp);
    bool all = true;
    for (const SettingKey* key : settingWriteOrder()) {
        plat::WriteError failure;
        if (plat::SaveSetting(kSettingsApp, kSettingsSection, QLatin1String(key->writeName),
                              storedText(*key), &failure))
            continue;
        // Only the first refused key's failure is reported; later failures just make the result
        // false.
        if (all && error) *error = failure;
        all = false;
    }
    plat::WriteError failure;
    // A failed commit replaces any reported key failure and returns false even when every key was
    // accepted.
    if (store.commit(&failure)) return all;
    if (error) *error = failure;
    return false;
}

int16_t fmOption::chosenPortIndex() const {
    int selected = -1;
    for (int i = 0; i < 8; ++i)
        if (Option1[size_t(i)]->Value()) selected = i;
    return derivePortIndex(selected, Text1->Text(), Module1.port_index);
}

// ---- OK, Cancel ----

void fmOption::Command1_Click() {
    // The settings stay in force for this run all the same; the user learns that they will
    // be gone at the next start.
    plat::WriteError failure;
    if (!save_settings(&failure)) show_store_failure(failure);
    // Order on OK: the monitor fonts, the readout fore and back colours, the graphs, then the
    // table font; the table grid and colours follow only after the table default button.
    moni_set();
    applyReadoutForeColour();
    applyReadoutBackColour();
    redrawGraphs();
    applyTableFont();
    // The flag is compared with kTrue and is cleared once the table defaults have been applied.
    if (table_defaults_pending == kTrue) {
        setGridLinesFromBoxes();
        applyRowColour();
        refresh_table_back();
        mark_table_max();
        mark_table_min();
        table_defaults_pending = kFalse;
    }
    Hide();
}

void fmOption::Command2_Click() {
    // Cancel only hides the window; the controls keep any edits, which a later OK would apply.
    Hide();
}

void fmOption::redrawGraphs() {
    // The review graph first, then the real-time graph. With an empty table the frames are
    // redrawn whether shown or not; with data only a shown graph runs its Review.
    const bool empty = tableFirstCellEmpty();
    GraphWindow* graphs[2] = {&*forms::frmgraph2, &*forms::frmGraph};
    // ---- graph area: the graphs take the title font first ----
    for (GraphWindow* graph : graphs) {
        graph->Picture1->setFontName(Combo3[0]->Text());
        // The size list's text is converted with Val, so the chosen number becomes the point size.
        graph->Picture1->setFontSize(vb::Val(Combo3[1]->Text()));
    }
    // ---- end of graph area ----
    for (GraphWindow* graph : graphs) {
        if (empty) {
            graph->RE_display();
            graph->data(); // graph area: draws nothing on an empty table
        } else if (graph->Visible()) {
            graph->Command2_Click();
        }
    }
}

// ---- default buttons ----

void fmOption::Command5_Click() {
    // Resets the readout tab's controls only; unlike the swatch clicks, nothing reaches the panels
    // until OK.
    Combo1[0]->setText_(kReadoutFont);
    Combo1[1]->setText_(QStringLiteral("28"));
    for (int i = 0; i < 4; ++i)
        Check7[size_t(i)]->setValue(i == 0 ? 1 : 0);
    Picture10->setBackColor(0xFF);
    Picture11->setBackColor(0xFFFF);
    Picture12->setBackColor(0xFF00);
    Picture13->setBackColor(0x000000);
    Check1->setValue(1);
}

void fmOption::Command4_Click() {
    Check8[0]->setValue(0);
    Check8[1]->setValue(1);
    Check8[2]->setValue(1);
    // Design ticks: every left-column line except the grid line (slot 1) is ticked, and the eight
    // limit lines (slots 10 to 17) are unticked.
    Check2[0]->setValue(1);
    Check2[1]->setValue(0);
    for (int i = 2; i <= 8; ++i)
        Check2[size_t(i)]->setValue(1);
    for (int i = 10; i <= 17; ++i)
        Check2[size_t(i)]->setValue(0);
    Check9->setValue(1);
    for (int i = 0; i < 18; ++i)
        if (Picture2[size_t(i)]) Picture2[size_t(i)]->setBackColor(kGraphDefaultColours[i]);
    Text6[0]->setText_(QStringLiteral("Nyr"));
    // The sub title resets to today's date, the same text ticking its box gives.
    Text6[1]->setText_(today());
    Combo3[0]->setText_(kPlainFont);
    Combo3[1]->setText_(QStringLiteral("8"));
    Combo3[2]->setText_(QStringLiteral("1"));
}

void fmOption::Command3_Click() {
    Picture1->setBackColor(0xFF);
    Picture3->setBackColor(0xFFFF);
    Picture8->setBackColor(kWhite);
    Check5->setValue(1);
    Check6->setValue(1);
    Check3[0]->setValue(1);
    Check3[1]->setValue(1);
    Check3[2]->setValue(0);
    Check3[3]->setValue(0);
    Combo2[0]->setText_(kPlainFont);
    Combo2[1]->setText_(QStringLiteral("8"));
    // Makes the next OK apply the grid lines, row colour, table back colour and max and min marks.
    table_defaults_pending = kTrue;
}

void fmOption::Command6_Click() {
    // Ticks the scan box and resets the typed port; the chosen option is left as it is.
    Check10[0]->setValue(1);
    Text1->setText_(QString::number(kFirstBoxPort));
}

void fmOption::Command7_Click() {
    for (int n = 0; n < 4; ++n) {
        // A channel that is on gets its range ends as limits, and a channel that is off gets "0"
        // in both boxes.
        const bool on = Module1.ch_on[size_t(n)] != 0;
        limitBox(n, 0)->setText_(on ? rangeText(Module1.range_hi[size_t(n)]) : QStringLiteral("0"));
        limitBox(n, 1)->setText_(on ? rangeText(Module1.range_lo[size_t(n)]) : QStringLiteral("0"));
    }
    // The new limits are copied to each panel only after all four channels are set, Hi into
    // Text1[5] and Low into Text1[3], the same slots limit_LostFocus writes.
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n)->Text1[5]->setText_(limitBox(n, 0)->Text());
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n)->Text1[3]->setText_(limitBox(n, 1)->Text());
}

// ---- colours ----

std::optional<uint32_t> fmOption::askColour(plat::CustomColours& custom) {
    plat::ColourRequest request;
    // The dialog always opens on colour 0 and the window's current custom colours, not on the
    // swatch's colour.
    request.initial = 0;
    request.custom = custom_colours;
    request.owner = this;
    const std::optional<plat::ColourAnswer> answer = plat::ChooseColor(request);
    // On cancel the caller's custom colours are left as they were.
    if (!answer) return std::nullopt;
    custom = answer->custom;
    return answer->colour;
}

bool fmOption::chooseInto(ColourBox* swatch) {
    // The custom colours change only when a colour is chosen; a cancelled dialog leaves them and
    // the swatch as they were, and returns false.
    plat::CustomColours custom = custom_colours;
    const std::optional<uint32_t> colour = askColour(custom);
    if (!colour) return false;
    swatch->setBackColor(*colour);
    custom_colours = custom;
    return true;
}

void fmOption::Picture10_Click() {
    chooseInto(Picture10);
}

void fmOption::Picture11_Click() {
    chooseInto(Picture11);
}

void fmOption::Picture12_Click() {
    chooseInto(Picture12);
    // The readout fore colour is pushed to the panels at once, even when the dialog was cancelled,
    // which then re-applies the present colour.
    applyReadoutForeColour();
}

void fmOption::Picture13_Click() {
    chooseInto(Picture13);
    // The readout back colour is pushed to the panels at once, in the same way.
    applyReadoutBackColour();
}

void fmOption::Picture2_Click(int index) {
    // Ignores slots outside 0 to 17, the unfilled slot 9, and any line whose check box is
    // unticked.
    if (index < 0 || index >= 18 || !Picture2[size_t(index)]) return;
    if (!ticked(Check2[size_t(index)])) return;
    chooseInto(Picture2[size_t(index)]);
}

void fmOption::applyReadoutForeColour() {
    // Sets the Label1 text colour on the four channel panels and on both frmB panels.
    const uint32_t c = Picture12->BackColor();
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n)->Label1->setForeColor(c);
    forms::frmB->Label1->setForeColor(c);
    forms::FrmB_2->Label1->setForeColor(c);
}

void fmOption::applyReadoutBackColour() {
    // The one back colour goes to every readout display area: Label1, Picture2, Label4 and Label6
    // of the channel panels, and Label1 and Picture2 of both frmB panels.
    const uint32_t c = Picture13->BackColor();
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n)->Label1->setBackColor(c);
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n)->Picture2->setBackColor(c);
    forms::frmB->Label1->setBackColor(c);
    forms::FrmB_2->Label1->setBackColor(c);
    forms::frmB->Picture2->setBackColor(c);
    forms::FrmB_2->Picture2->setBackColor(c);
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n)->Label4->setBackColor(c);
    for (int n = 0; n < 4; ++n)
        forms::FrmD_n(n)->Label6->setBackColor(c);
}

void fmOption::moni_set() {
    FmMo* monitor = forms::FmMo.peek();
    // Fonts reach the panels only while the monitor window is open and shown; otherwise OK leaves
    // the panel fonts unchanged.
    if (!monitor || !monitor->Visible()) return;
    const QString name = Combo1[0]->Text();
    const QString size = Combo1[1]->Text();
    const bool bold = ticked(Check7[0]);
    const bool italic = ticked(Check7[1]);
    const bool underline = ticked(Check7[2]);
    const bool strike = ticked(Check7[3]);
    for (int n = 0; n < 4; ++n) {
        FrmD& panel = *forms::FrmD_n(n);
        // The readout label takes the name, the size and all four style boxes.
        panel.Label1->setFont(
            readoutFont(panel.Label1->font(), name, size, bold, italic, underline, strike));
        // The alarm overlay takes the name and size only.
        QFont overlay = panel.Label7->font();
        panel.Label7->setFont(readoutFont(overlay, name, size, overlay.bold(), overlay.italic(),
                                          overlay.underline(), overlay.strikeOut()));
    }
    // Both frmB panels get the same readout font as the channel panels.
    for (frmB* panel : {&*forms::frmB, &*forms::FrmB_2})
        panel->Label1->setFont(
            readoutFont(panel->Label1->font(), name, size, bold, italic, underline, strike));
}

// ---- check boxes and options ----

void fmOption::Check2_Click(int index) {
    // Unticking the grid lines whitens their swatch; ticking again does not bring it back.
    if (index == 1 && Check2[1]->Value() == 0) Picture2[1]->setBackColor(kWhite);
}

void fmOption::Check8_Click(int index) {
    if (index == 1) {
        // Ticking the main title box makes the title editable, and unticking it greys the title
        // out.
        Text6[0]->setEnabled_(ticked(Check8[1]));
    } else if (index == 2) {
        if (ticked(Check8[2])) {
            // Ticking the sub title box always replaces its text with today's date.
            Text6[1]->setText_(today());
            Text6[1]->setEnabled_(true);
        } else {
            Text6[1]->setEnabled_(false);
        }
    }
}

void fmOption::Check10_Click(int index) {
    auto portsEnabled = [this](bool on) {
        for (plat::VbOptionButton* o : Option1)
            o->setEnabled_(on);
        Text1->setEnabled_(on && Option1[7]->Value());
    };
    // Each box sets its partner, whose handler then finds the pair consistent.
    const bool scan = index == 0 ? ticked(Check10[0]) : !ticked(Check10[1]);
    if (scan) {
        if (index == 0)
            Check10[1]->setValue(0);
        else
            Check10[0]->setValue(1);
    } else {
        if (index == 0)
            Check10[1]->setValue(1);
        else
            Check10[0]->setValue(0);
    }
    portsEnabled(!scan);
}

void fmOption::Option1_Click(int index) {
    // Only the eighth option enables the typed port; choosing any of the first seven disables it.
    Text1->setEnabled_(index == 7);
}

// ---- the port box and the limit boxes ----

void fmOption::showMessage(int id) {
    // The message text is looked up by id and kept in Module1.msg_text before the box shows it.
    Module1.msg_text = Module1.lang_text(id);
    plat::MsgBox(Module1.msg_text, plat::vbOKOnly, kAppTitle);
}

void fmOption::Text1_KeyPress(int& keyAscii) {
    // A key that portBoxKeyAllowed refuses becomes 0, so the box never receives it.
    if (!portBoxKeyAllowed(keyAscii)) keyAscii = 0;
}

void fmOption::Text1_LostFocus() {
    const PortBoxCheck c = checkPortBox(Text1->Text());
    // Any message comes first, and then the checked text always replaces the box text.
    if (c.complain) showMessage(kNotANumberId);
    Text1->setText_(c.text);
}

void fmOption::limit_KeyPress(int channel, int index, int& keyAscii) {
    Q_UNUSED(channel);
    Q_UNUSED(index);
    // All eight limit boxes share one key rule, so the channel and slot go unused here.
    if (!limitBoxKeyAllowed(keyAscii)) keyAscii = 0;
}

void fmOption::limit_LostFocus(int channel, int index) {
    plat::VbTextBox* own = limitBox(channel, index);
    plat::VbTextBox* other = limitBox(channel, 1 - index);
    if (!own || !other) return;
    const size_t c = size_t(channel);
    // The box is checked against its partner and the channel's range; index == 0 tells
    // checkLimitBox that it is the Hi box.
    const LimitBoxCheck r = checkLimitBox(own->Text(), other->Text(), index == 0,
                                          Module1.range_hi[c], Module1.range_lo[c]);
    if (r.complain) showMessage(kNotANumberId);
    own->setText_(r.text);
    // The panel copy is made only when the check asks for it, Hi into Text1[5] and Low into
    // Text1[3].
    if (r.copyToPanel) forms::FrmD_n(channel)->Text1[index == 0 ? 5 : 3]->setText_(r.text);
}

} // namespace velmora
