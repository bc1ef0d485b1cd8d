// Every window of both programs and the launcher, at its design size and at 1.5 and 2.2 times
// it, in each shipped language: each visible control lies inside its container and inside the
// window's client area, each child window inside the main window, and every text a label,
// button, check box or value box shows is whole: its advance in the font it is drawn with fits
// the room the control draws it in, no sibling lies over a value box's text, and no text is
// shrunk below a readable size. The programs show the readings that are hardest to show
// (negative, overload, six and seven characters). Windows that a user cannot resize are
// checked at the size they have.
#include "install/fminstall.h"
#include "kavex/files/graphscope.h"
#include "kavex/files/tablecommands.h"
#include "kavex/files/tableopensave.h"
#include "kavex/files/tablewindow.h"
#include "kavex/graph/annoedit.h"
#include "kavex/graph/frmgraph.h"
#include "kavex/graph/initgraph.h"
#include "kavex/graph/realtime.h"
#include "kavex/graph/setupscale.h"
#include "kavex/logger/datalogger.h"
#include "kavex/logger/frmerr.h"
#include "kavex/logger/frmsetup.h"
#include "kavex/main/frmabout.h"
#include "kavex/main/frmmain.h"
#include "kavex/main/module.h"
#include "platform/chart/chartcustomize.h"
#include "platform/inistore.h"
#include "platform/relayout.h"
#include "support/velmora_fixture.h"
#include "velmora/files/data_files.h"
#include "velmora/files/print_dialog.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/link/fmsecomport.h"
#include "velmora/link/logger_window.h"
#include "velmora/readouts/fmmo.h"
#include "velmora/readouts/frmd.h"
#include "velmora/settings/fmoption.h"
#include "velmora/shell/fmloading.h"
#include "velmora/shell/form1.h"
#include "velmora/shell/frmabout.h"
#include "velmora/shell/mainfm.h"
#include "velmora/shell/startup.h"
#include "velmora/table/fmgrid.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Widgets whose children are their own parts (or scroll with their contents).
bool composite(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w) ||
           qobject_cast<const QDialogButtonBox*>(w);
}

std::string name(const QWidget* w) {
    QString n = w->objectName();
    if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
    return n.toStdString();
}

// The area a window gives its controls.
QWidget* clientOf(QWidget* window) {
    if (auto* form = qobject_cast<plat::VbForm*>(window)) return form->client();
    if (auto* main = qobject_cast<QMainWindow*>(window))
        if (main->centralWidget()) return main->centralWidget();
    return window;
}

// Rounding twips to pixels may move an edge by one pixel.
constexpr int kSlack = 1;

bool inside(const QRect& outer, const QRect& r) {
    return r.left() >= outer.left() - kSlack && r.top() >= outer.top() - kSlack &&
           r.right() <= outer.right() + kSlack && r.bottom() <= outer.bottom() + kSlack;
}

std::string text(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

// A finding: the window it belongs to and what lies where.
struct Finding {
    std::string window;
    std::string text;
};
using Findings = std::vector<Finding>;

// ---- Texts ----

// A text as a control draws it: in `font`, inside `room` (control coordinates), on one line
// unless `wrap`.
struct Shown {
    QString text;
    QFont font;
    QRect room;
    bool wrap = false;
};

// The widest digit of `font`, standing for any digit a box may take.
QChar widestDigit(const QFont& font) {
    const QFontMetricsF fm(font);
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(widest)) widest = QChar(d);
    return widest;
}

// What a box of digits holds at its widest: each of its `length` places the widest digit.
QString widestNumber(const QFont& font, int length) {
    return QString(length, widestDigit(font));
}

// The texts a box can be given beyond its present one: a box of a few digits (a short maximum
// length over a number, or a digit mask) any number of that length.
QStringList widestValues(const QLineEdit* box) {
    QString mask = box->inputMask().section(u';', 0, 0);
    if (!mask.isEmpty()) {
        for (QChar& c : mask)
            if (c == u'9' || c == u'0') c = widestDigit(box->font());
        return {mask};
    }
    bool number = false;
    box->text().toDouble(&number);
    if ((number || box->text().isEmpty()) && box->maxLength() <= 8)
        return {widestNumber(box->font(), box->maxLength())};
    return {};
}

// The texts a control shows with their rooms; none for a control without text of its own.
std::vector<Shown> shownTexts(QWidget* w) {
    QStyle* style = w->style();
    std::vector<Shown> out;
    if (auto* fit = qobject_cast<plat::FitLabel*>(w)) {
        // It picks its own font size, down to what its room allows.
        if (!fit->text().isEmpty()) out.push_back({fit->text(), fit->shownFont(), fit->textRoom()});
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return out;
        const int m = label->margin();
        QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        const int indent = label->indent() >= 0 ? label->indent()
                           : label->frameWidth() > 0
                               ? QFontMetrics(label->font()).horizontalAdvance(u'x') / 2
                               : 0;
        room.setWidth(room.width() - indent);
        out.push_back({label->text(), label->font(), room, label->wordWrap()});
    } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
        Qt::ToolButtonStyle shows = tool->toolButtonStyle();
        if (shows == Qt::ToolButtonFollowStyle)
            shows =
                Qt::ToolButtonStyle(style->styleHint(QStyle::SH_ToolButtonStyle, nullptr, tool));
        // A button of an icon only shows its text when it has no icon.
        if (tool->text().isEmpty() || tool->arrowType() != Qt::NoArrow ||
            (shows == Qt::ToolButtonIconOnly && !tool->icon().isNull()))
            return out;
        const int fw = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
        QRect room = tool->rect().adjusted(fw, fw, -fw, -fw);
        if (tool->popupMode() == QToolButton::MenuButtonPopup)
            room.setWidth(room.width() -
                          style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, tool));
        if (!tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            room.setLeft(room.left() + tool->iconSize().width() + 4);
        out.push_back({tool->text(), tool->font(), room});
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return out;
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
        if (qobject_cast<QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
        if (auto* push = qobject_cast<QPushButton*>(button); push && push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        QRect room = style->subElementRect(contents, &opt, button);
        // An icon goes before the text with a gap of four pixels.
        if (!opt.icon.isNull()) room.setLeft(room.left() + opt.iconSize.width() + 4);
        out.push_back({button->text(), button->font(), room});
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.rect = edit->contentsRect();
        opt.lineWidth =
            edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        opt.state |= QStyle::State_Sunken;
        // The line edit keeps two pixels at each side and one above and below its text.
        const QRect room = style->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
                               .marginsRemoved(edit->textMargins())
                               .adjusted(2, 1, -2, -1);
        for (const QString& t : QStringList{edit->displayText()} + widestValues(edit))
            if (!t.isEmpty()) out.push_back({t, edit->font(), room});
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        QRect room =
            style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        room = combo->isEditable() ? room.adjusted(2, 1, -2, -1) : room.adjusted(1, 0, -1, 0);
        // It may show any of its items.
        for (int i = 0; i < combo->count(); ++i)
            if (!combo->itemText(i).isEmpty())
                out.push_back({combo->itemText(i), combo->font(), room});
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        QStyleOptionSpinBox opt;
        opt.initFrom(spin);
        opt.frame = spin->hasFrame();
        opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
        if (spin->buttonSymbols() != QAbstractSpinBox::NoButtons)
            opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        const QRect room =
            style->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, spin)
                .adjusted(2, 1, -2, -1);
        QStringList texts = {spin->text()};
        if (auto* box = qobject_cast<QSpinBox*>(spin))
            for (int v : {box->minimum(), box->maximum()})
                texts << box->prefix() + QString::number(v) + box->suffix();
        for (const QString& t : texts)
            out.push_back({t, spin->font(), room});
    }
    return out;
}

bool valueBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
}

// Antialiased glyphs may reach half a pixel past their advance.
constexpr double kTextSlack = 0.5;
// Below this many pixels from the top of one line to the next a text is no longer readable.
constexpr double kReadablePixels = 7;

// The findings of the texts of control `c`.
void checkTexts(QWidget* c, const std::string& window, const std::string& at, Findings& out) {
    for (const Shown& t : shownTexts(c)) {
        const QFontMetricsF fm(t.font);
        // Across, the advance (the widest line); down, the lines' spacing, but for one line only
        // its ink: a glyph without ascenders or descenders may use the rest of the line box.
        QSizeF needed = t.wrap ? fm.boundingRect(QRectF(t.room),
                                                 Qt::TextWordWrap | Qt::TextShowMnemonic, t.text)
                                     .size()
                               : fm.size(Qt::TextShowMnemonic | Qt::TextExpandTabs, t.text);
        if (needed.height() <= fm.height())
            needed.setHeight(fm.tightBoundingRect(QString(t.text).remove(u'&')).height());
        const auto where = [&] { return at + " " + name(c) + " '" + t.text.toStdString() + "' "; };
        if (needed.width() > t.room.width() + kTextSlack ||
            needed.height() > t.room.height() + kTextSlack)
            out.push_back({window, where() + "needs " +
                                       std::to_string(int(std::ceil(needed.width()))) + "x" +
                                       std::to_string(int(std::ceil(needed.height()))) + " in " +
                                       text(t.room)});
        if (fm.height() < kReadablePixels)
            out.push_back(
                {window, where() + "is drawn " + std::to_string(int(fm.height())) + " px high"});
        // Controls raised over a value box hide what lies under them.
        if (!valueBox(c) || !c->parentWidget()) continue;
        const QObjectList& siblings = c->parentWidget()->children();
        const QRect room = t.room.translated(c->pos());
        for (qsizetype i = siblings.indexOf(c) + 1; i < siblings.size(); ++i)
            if (auto* s = qobject_cast<QWidget*>(siblings[i]); s && !s->isWindow() &&
                                                               s->isVisibleTo(c->parentWidget()) &&
                                                               s->geometry().intersects(room))
                out.push_back({window, where() + "lies under " + name(s) + " " +
                                           text(s->geometry()) + ", its text in " + text(room)});
    }
}

void walk(QWidget* container, QWidget* client, const std::string& window, const std::string& at,
          Findings& out) {
    for (QObject* o : container->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || !c->isVisibleTo(client) || qobject_cast<QMdiSubWindow*>(c) ||
            qobject_cast<plat::VbLine*>(c) || c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (c->width() <= 0 || c->height() <= 0) continue;
        if (!inside(container->rect(), c->geometry()))
            out.push_back({window, at + " " + name(c) + " " + text(c->geometry()) + " outside " +
                                       name(container) + " " + text(container->rect())});
        else if (const QRect inClient(c->mapTo(client, QPoint(0, 0)), c->size());
                 container != client && !inside(client->rect(), inClient))
            out.push_back({window, at + " " + name(c) + " " + text(inClient) +
                                       " outside the client area " + text(client->rect())});
        checkTexts(c, window, at, out);
        if (!composite(c)) walk(c, client, window, at, out);
    }
}

// The findings of one window, of the child windows inside it and of theirs.
// The language the windows show, in the names of kept pictures.
std::string g_language = "1033";

// With VELMORA_SCREENSHOT_DIR set, a picture of each window checked, as a user sees it.
void keepPicture(QWidget* window, const std::string& at) {
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QWidget* shown = window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) shown = sub;
    QString file = QString::fromStdString(g_language + "-" + name(window) + "-" + at);
    file.replace(u' ', u'_');
    shown->grab().save(dir + "/" + file + ".png");
}

// A channel panel's Hi and Low captions ("上限", "下限") are one pair: drawn at one size.
void checkLimitCaptions(QWidget* window, const std::string& at, Findings& out) {
    auto* panel = qobject_cast<velmora::FrmD*>(window);
    if (!panel) return;
    plat::FitLabel* hi = panel->Label2[5];
    plat::FitLabel* low = panel->Label2[6];
    if (!hi->isVisibleTo(window) || !low->isVisibleTo(window)) return;
    const double hiPoints = hi->shownFont().pointSizeF();
    const double lowPoints = low->shownFont().pointSizeF();
    if (hiPoints != lowPoints)
        out.push_back({name(window), at + " '" + hi->text().toStdString() + "' is drawn at " +
                                         QString::number(hiPoints).toStdString() + " pt, '" +
                                         low->text().toStdString() + "' at " +
                                         QString::number(lowPoints).toStdString() + " pt"});
}

void check(QWidget* window, const std::string& at, Findings& out) {
    keepPicture(window, at);
    QWidget* client = clientOf(window);
    walk(client, client, name(window), at, out);
    checkLimitCaptions(window, at, out);
    QList<QMdiArea*> areas = client->findChildren<QMdiArea*>();
    if (auto* own = qobject_cast<QMdiArea*>(client)) areas.prepend(own);
    for (QMdiArea* area : areas) {
        if (!area->isVisibleTo(window)) continue;
        // Areas inside a child window are that window's to check.
        bool nested = false;
        for (QWidget* p = area; p && p != client; p = p->parentWidget())
            nested = nested || qobject_cast<QMdiSubWindow*>(p);
        if (nested) continue;
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (!sub->isVisible() || sub->isMinimized()) continue;
            QWidget* inner = sub->widget();
            if (!sub->isMaximized() && !inside(area->viewport()->rect(), sub->geometry()))
                out.push_back({name(inner), at + " " + name(inner) + " " + text(sub->geometry()) +
                                                " outside " + name(window) + " " +
                                                text(area->viewport()->rect())});
            check(inner, at, out);
        }
    }
}
std::string of(const Findings& all, const std::string& window) {
    std::string s;
    for (const Finding& f : all)
        if (f.window == window) s += "\n  " + f.text;
    return s;
}

const double kFactors[] = {1.0, 1.5, 2.2};

std::string factorName(double f) {
    return f == 1.0 ? "1x" : f == 1.5 ? "1.5x" : "2.2x";
}

// Brings `resized` to its present (design) size and to each factor of it in turn, as a user
// drags its frame, and calls `at` after each; a window of fixed size is seen at that size only.
void forEachSize(QWidget* resized, bool fixed, const std::function<void(double)>& at) {
    const QSize design = resized->size();
    for (double f : kFactors) {
        if (f != 1.0) {
            if (fixed) break;
            resized->resize(QSize(int(design.width() * f), int(design.height() * f)));
            QCoreApplication::processEvents();
        }
        at(f);
    }
}

// The window at its design size and at each factor of it, resized through `frame` (the window
// itself when it has none); the findings go under `label`.
void checkSizes(QWidget* frame, QWidget* w, bool fixed, const std::string& label, Findings& out) {
    forEachSize(frame, fixed, [&](double f) {
        Findings found;
        check(w, factorName(f), found);
        for (Finding& x : found)
            out.push_back({label, x.window + ": " + x.text});
    });
}
void checkSizes(QWidget* w, const std::string& label, Findings& out) {
    checkSizes(w, w, w->minimumSize() == w->maximumSize(), label, out);
}

// Qt's print dialogs for the print requests, scripted answers for everything else.
class QtPrintDialogs : public plat::ScriptedDialogs {
public:
    std::optional<plat::PrintAnswer> printDialog(const plat::PrintRequest& r) override {
        return qt.printDialog(r);
    }
    plat::QtDialogs qt;
};

// The program's print dialog (style 0) or its page set-up variant (style 1), checked while it is
// up and then cancelled.
void checkPrintDialog(int style, const std::string& label, Findings& out) {
    plat::Dialogs& before = plat::dialogs();
    QtPrintDialogs qt;
    qt.onUnscripted = [](const QString&) {};
    plat::setDialogs(&qt);
    bool seen = false;
    // The timer goes with this guard should the dialog not run its own loop.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg) return;
        seen = true;
        QCoreApplication::processEvents();
        checkSizes(dlg, label, out);
        if (auto* box = qobject_cast<QDialog*>(dlg))
            box->reject();
        else
            dlg->close();
    });
    velmora::cPrnDlg d;
    d.setStyle(style);
    d.setMinPage(1);
    d.setMaxPage(999);
    d.setFromPage(1);
    d.setToPage(20);
    d.ShowPrinterDialog();
    plat::setDialogs(&before);
    if (!seen) out.push_back({label, "the dialog was not shown"});
}

// Every window of the started program at every size, the children both as the main window
// lays them out and as a user drags them.
Findings velmoraWindows() {
    using namespace velmora;
    Findings out;
    MainFm& main = *forms::MainFm;
    main.mnVieAll_Click();
    forms::FmGrid->Show();
    forms::frmGraph->Show();
    forms::frmgraph2->Show();
    const std::vector<plat::VbForm*> children = {&*forms::FmMo, &*forms::FmGrid, &*forms::frmGraph,
                                                 &*forms::frmgraph2};
    // Each child's design size: the size it loads with in the main window's design size.
    std::vector<std::pair<double, double>> design;
    for (plat::VbForm* child : children)
        design.emplace_back(child->Width(), child->Height());
    main.mnArr_icons_Click();
    QCoreApplication::processEvents();
    for (double f : kFactors) {
        main.setWindowState_(plat::vbNormal);
        main.Move(0, 0, 12000 * f, 8850 * f);
        QCoreApplication::processEvents();
        check(&main, "main " + factorName(f), out);
    }
    // A user drags each child, as the main window has arranged it, to each factor of its design
    // size.
    for (size_t i = 0; i < children.size(); ++i) {
        plat::VbForm* child = children[i];
        main.mnArr_icons_Click();
        QCoreApplication::processEvents();
        for (double f : kFactors) {
            child->Move(child->Left(), child->Top(), design[i].first * f, design[i].second * f);
            QCoreApplication::processEvents();
            check(child, "dragged " + factorName(f), out);
        }
    }
    const std::vector<plat::VbForm*> own = {&*forms::fmOption,      &*forms::frmAbout,
                                            &*forms::FmSecomport,   &*forms::form1,
                                            &*forms::Fm_datalogger, &*forms::FmLoading};
    for (plat::VbForm* w : own) {
        w->Show();
        QCoreApplication::processEvents();
        forEachSize(w, w->minimumSize() == w->maximumSize(),
                    [&](double f) { check(w, factorName(f), out); });
        w->Hide();
    }
    checkPrintDialog(0, "PrintDialog", out);
    checkPrintDialog(1, "PageSetupDialog", out);
    return out;
}

// The shipped languages.
const char* const kLanguages[] = {"1033", "1028", "2052"};

std::string allOf(const Findings& all) {
    std::string s;
    for (const Finding& f : all)
        s += "\n  " + f.window + ": " + f.text;
    return s;
}

class VelmoraContainment : public VelmoraTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        ASSERT_TRUE(useShippedLanguageFiles()) << "the build copies velmora/lang beside the tests";
        plat::SaveSetting("regtest", "Velmora", "Lang_English", GetParam());
        g_language = GetParam();
        dialogs.onUnscripted = [](const QString&) {};
        velmora::main_proc();
    }
    void TearDown() override {
        g_language = "1033";
        VelmoraTest::TearDown();
    }

    // Opens a file whose readings are the hardest to show: negative, overload, six and seven
    // characters (a difference of two far readings), so that the table's extremes, the panels
    // and the graph's scale boxes show them.
    void openHardestReadings() {
        velmora::files::DataTable t;
        const QStringList rows[] = {{"-198.0", "1234.5", "+OL", "25.3", "-1432.5", "-OL"},
                                    {"1234.5", "-198.0", "-OL", "1371.9", "1432.5", "+OL"},
                                    {"25.3", "-1432.5", "1234.5", "-198.0", "1457.8", "1432.5"}};
        for (int i = 0; i < 30; ++i) {
            velmora::files::GridRow r;
            r[0] = QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            r[1] = QStringLiteral("2024/03/05");
            r[2] = QStringLiteral("14:00:%1").arg(i, 2, 10, QLatin1Char('0'));
            for (int c = 0; c < 6; ++c)
                r[size_t(3 + c)] = rows[i % 3][c];
            r[9] = QStringLiteral("\u00B0C");
            t.rows.push_back(r);
        }
        t.letters = {"K", "K", "K", "K"};
        const QString path = root + "/hardest.txt";
        ASSERT_FALSE(velmora::files::write_txt_file(path, t).failed());
        dialogs.answerFile(plat::FileDialogAnswer{path, 1});
        velmora::forms::MainFm->mnOpen_Click();
        QCoreApplication::processEvents();
    }
};

TEST_P(VelmoraContainment, EveryWindowHoldsItsControlsAndTexts) {
    openHardestReadings();
    EXPECT_EQ(allOf(velmoraWindows()), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, VelmoraContainment, ::testing::ValuesIn(kLanguages));

class OtherContainment : public ::testing::Test {
protected:
    void SetUp() override {
        root = testing_support::freshDir("containment");
        plat::Paths::setProgramDir(root + "/program");
        plat::Paths::setConfigDir(root + "/config");
        plat::Paths::setDataDir("velmora", root + "/data");
        QDir().mkpath(root + "/program");
        QDir().mkpath(root + "/docs");
        dialogs.onUnscripted = [](const QString&) {};
        plat::setDialogs(&dialogs);
        plat::resetTermination();
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        plat::setDialogs(nullptr);
        plat::resetTermination();
        plat::Paths::resetOverrides();
    }

    // The window at each size, with every other top-level window it opened.
    static std::string checkResized(QWidget* window) {
        Findings findings;
        forEachSize(window, false, [&](double f) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible() || qobject_cast<QMenu*>(top)) continue;
                check(top, factorName(f), findings);
            }
        });
        std::string s;
        for (const Finding& f : findings)
            s += "\n  " + f.window + ": " + f.text;
        return s;
    }

    QString root;
    plat::ScriptedDialogs dialogs;
};

TEST_F(OtherContainment, KavexMainWindowAndItsWindows) {
    kavex::TfrmMain::setDocumentsDirOverride(root + "/docs");
    qputenv("METER_PORTS", "");
    auto* frm = new kavex::TfrmMain();
    frm->resize(1000, 700);
    frm->show();
    frm->FormShow();
    frm->MainTimer->setEnabled(false);
    QCoreApplication::processEvents();
    const std::string findings = checkResized(frm);
    delete frm;
    kavex::TfrmMain::setDocumentsDirOverride(std::nullopt);
    qunsetenv("METER_PORTS");
    EXPECT_EQ(findings, "");
}

// Kavex's windows that the main window opens on a command: the child windows as the program
// places them and then dragged to each size, and the dialogs shown without their modal loop.
const std::vector<std::string> kKavexWindows = {
    "RealTimeGraph", "Graph",          "DataLogger", "Setup",    "Table",
    "Err",           "RangeWithUnits", "Range",      "Progress", "OpenSave",
    "AnnoEdit",      "SetupRealTime",  "SetupScale", "About",    "ChartCustomize"};

Findings kavexWindows(kavex::TfrmMain& frm, const QString& docs) {
    using namespace kavex;
    Findings out;
    const double now = toTDateTime(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));

    // A graph window as the table-to-graph and file commands set it up.
    auto* graph = new TfrmGraph(&frm);
    graph->setWindowTitle(QStringLiteral("Graph"));
    QMdiSubWindow* sub = frm.addChild(graph);
    const QSize area = frm.mdiArea()->viewport()->size();
    sub->setGeometry(0, 0, std::max(area.width(), 400), std::max(area.height() - 40, 300));
    sub->show();
    InitGraph(graph->PESGraph1, 4, 100.0f, -20.0f, now + 40 * 10 / 86400.0, now, 40);
    graph->UpdateStatistics();

    TfrmGraph* logger = prepareDataLoggerWindow(frm, now);
    frm.Setup1Click();

    QFile file(docs + "/table.txt");
    if (file.open(QIODevice::WriteOnly)) {
        file.write("2024/03/01\t10:00:00\t25.3\t-198.0\tOL\t1234.5\t\r\n"
                   "2024/03/01\t10:00:02\t-1432.5\t-199.9\tOL\t1234.6\t\r\n");
        file.close();
    }
    TfrmList* table = OpenTableFile(docs + "/table.txt", u'\t');
    QCoreApplication::processEvents();

    const std::vector<std::pair<std::string, QWidget*>> children = {
        {"RealTimeGraph", frm.RealTimeGraphWindow.data()},
        {"Graph", graph},
        {"DataLogger", logger},
        {"Setup", frmSetup.data()},
        {"Table", table}};
    for (const auto& [label, child] : children) {
        QMdiSubWindow* frame = child ? frm.childFrameOf(child) : nullptr;
        if (!frame) {
            out.push_back({label, "the window was not opened"});
            continue;
        }
        frame->showNormal();
        QCoreApplication::processEvents();
        checkSizes(frame, child, frame->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint),
                   label, out);
        frame->showMinimized();
    }

    // The dialogs, shown without their modal loop.
    std::vector<std::pair<std::string, QDialog*>> dialogs;
    dialogs.emplace_back("Err", new TfrmErr(&frm));
    auto* units = new TfrmScope(&frm);
    units->configureRange(QStringLiteral("Save File"), 500, true);
    dialogs.emplace_back("RangeWithUnits", units);
    auto* range = new TfrmScope(&frm);
    range->configureRange(QStringLiteral("Save File"), 500, false);
    dialogs.emplace_back("Range", range);
    auto* progress = new TfrmScope(&frm);
    progress->configureProgress(QStringLiteral("Saving Progress"), QStringLiteral("saving....."),
                                true, true);
    dialogs.emplace_back("Progress", progress);
    dialogs.emplace_back("OpenSave", new TfrmOpenSave(&frm));
    dialogs.emplace_back("AnnoEdit", new TfrmAnnoEdit(&frm));
    dialogs.emplace_back("SetupRealTime", new TfrmSetupRealTime(&frm));
    dialogs.emplace_back("SetupScale", new TfrmSetupScale(&frm));
    dialogs.emplace_back("About", new TfrmAbout(&frm));
    dialogs.emplace_back("ChartCustomize",
                         new plat::ChartCustomizeDialog(graph->PESGraph1->state(), 0, &frm));
    for (const auto& [label, dialog] : dialogs) {
        dialog->show();
        QCoreApplication::processEvents();
        checkSizes(dialog, label, out);
        delete dialog;
    }
    return out;
}

class KavexWindow : public OtherContainment, public ::testing::WithParamInterface<std::string> {};

TEST_P(KavexWindow, EveryControlLiesInsideItsContainerAndWindow) {
    kavex::TfrmMain::setDocumentsDirOverride(root + "/docs");
    qputenv("METER_PORTS", "");
    auto* frm = new kavex::TfrmMain();
    frm->resize(900, 640);
    frm->show();
    frm->FormShow();
    frm->MainTimer->setEnabled(false);
    QCoreApplication::processEvents();
    const Findings all = kavexWindows(*frm, root + "/docs");
    delete frm;
    kavex::TfrmMain::setDocumentsDirOverride(std::nullopt);
    qunsetenv("METER_PORTS");
    EXPECT_EQ(of(all, GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, KavexWindow, ::testing::ValuesIn(kKavexWindows),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

TEST_F(OtherContainment, Launcher) {
    install::FmInstall window(root);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(checkResized(&window), "");
}

} // namespace
