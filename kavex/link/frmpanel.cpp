/*
 * Draws the meter's front panel as a picture with transparent labels over it and clickable KeyArea
 * rectangles on top, and sends single-letter key commands to the meter through the main window's
 * Comm1. The main window pushes display state in through showIndicators and showValues. keySend
 * yields to a poll write in progress, waits up to kRxWaitMs for RxBusy to clear, then writes the
 * letter and beeps. The MAX/MIN key splits by time: pressing starts MMATimer, holding past
 * kLongPressTicks ticks sends the cancel key from the timer, and releasing earlier sends the
 * MAX/MIN key, with MMAPressed recording which happened. Closing waits for MaxMinBusy, detaches
 * PanelForm and unchecks the menu item.
 */
#include "kavex/link/frmpanel.h"

#include "kavex/main/frmmain.h"
#include "platform/beeper.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/relayout.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace kavex {

namespace {

// Bound, in milliseconds, on the wait for RxBusy before a key is sent.
constexpr int kRxWaitMs = 3000;
constexpr int kPollYieldMs = 100;
constexpr int kLongPressTicks = 2; // the key send goes out when the count passes this
// Starting pixel size for the readings; setFittedText steps down from this to 7.
constexpr int kReadingPixels = 13;
// Rows at the top of the meter picture that lie above the client area.
constexpr int kFaceHidden = 2;

QFont fontOf(const char* family, int pixels, bool bold = false) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

const QColor kLcdInk(20, 24, 20);

// With no width given, the label sizes itself to its text at (x, y); otherwise it takes the fixed
// rectangle. The transparent background lets the panel picture show through.
QLabel* lcdLabel(QWidget* parent, const char* name, const QString& text, const QFont& font, int x,
                 int y, int w = -1, int h = -1) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAutoFillBackground(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kLcdInk);
    l->setPalette(p);
    if (w < 0) {
        l->adjustSize();
        l->move(x, y);
    } else {
        l->setGeometry(x, y, w, h);
    }
    return l;
}

// A mark sized to its content, hidden until the meter reports it.
QLabel* mark(QWidget* parent, const char* name, const QString& text, int x, int y) {
    QLabel* l = lcdLabel(parent, name, text, fontOf("Arial", 8, true), x, y);
    l->hide();
    return l;
}

// The mark's geometry comes from the pixmap's size, so it shows the image unscaled.
QLabel* pictureMark(QWidget* parent, const char* name, const QPixmap& pm, int x, int y) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(pm);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setGeometry(x, y, pm.width(), pm.height());
    l->hide();
    return l;
}

} // namespace

void setFittedText(QLabel* label, const QString& text) {
    // The display's digits are narrow; the desktop's substitute font is not, so a long text
    // (the overload dashes, a four-digit reading) steps down in size instead of running into
    // the neighbouring reading.
    QFont f = label->font();
    // Tries 13, 12, ... 7 px and stops at the first size that fits the label width; if even 7 px
    // is too wide the loop ends at 7 and the text is set at that size anyway.
    for (int px = kReadingPixels; px >= 7; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text) <= label->width()) break;
    }
    label->setFont(f);
    label->setText(text);
}

// ---- KeyArea ----

KeyArea::KeyArea(QWidget* parent, const QString& name, const QRect& place, const QString& hint)
    : QWidget(parent) {
    setObjectName(name);
    setGeometry(place);
    setCursor(Qt::PointingHandCursor);
    if (!hint.isEmpty()) setToolTip(hint);
}

// m_leftDown records that a left press began in this area; onMouseDown receives every button, as
// an int.
void KeyArea::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_leftDown = true;
    if (onMouseDown) onMouseDown(int(e->button()));
    e->accept();
}

void KeyArea::mouseReleaseEvent(QMouseEvent* e) {
    QPointer<KeyArea> self = this;
    // A click needs a left release inside the area after a left press here, so dragging off before
    // release cancels it. onClick is skipped if onMouseUp destroyed the area.
    const bool click = e->button() == Qt::LeftButton && m_leftDown && rect().contains(e->pos());
    if (e->button() == Qt::LeftButton) m_leftDown = false;
    if (onMouseUp) onMouseUp(int(e->button()));
    if (self && click && onClick) onClick();
    e->accept();
}

// ---- PanelPicture ----

PanelPicture::PanelPicture(QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("imgPanel"));
    // The picture covers its whole area, so nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// window() picks what gets dragged; m_grab is the cursor's offset inside it at the press.
void PanelPicture::mousePressEvent(QMouseEvent* e) {
    QWidget* w = window ? window() : nullptr;
    if (e->button() != Qt::LeftButton || !w) {
        e->ignore();
        return;
    }
    m_dragging = true;
    m_grab = w->mapFromGlobal(e->globalPosition().toPoint());
    e->accept();
}

void PanelPicture::mouseMoveEvent(QMouseEvent* e) {
    QWidget* w = window ? window() : nullptr;
    if (!m_dragging || !w || !(e->buttons() & Qt::LeftButton)) return;
    // The window is placed so the grabbed point stays under the cursor, using parent coordinates
    // for an MDI frame and screen coordinates for a top-level window.
    const QPoint inParent = w->parentWidget()
                                ? w->parentWidget()->mapFromGlobal(e->globalPosition().toPoint())
                                : e->globalPosition().toPoint();
    w->move(inParent - m_grab);
    e->accept();
}

void PanelPicture::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) m_dragging = false;
    e->accept();
}

// ---- TfrmPanel ----

TfrmPanel::TfrmPanel(TfrmMain* owner)
    : m_main(owner) {
    setObjectName(QStringLiteral("frmPanel"));
    setWindowTitle(QStringLiteral("PANEL"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The fixed size is the client area plus a one-pixel border on each side.
    setFixedSize(kClientWidth + 2, kClientHeight + 2);
    setContentsMargins(1, 1, 1, 1);

    // The client area starts inside the one-pixel border.
    auto* client = new QWidget(this);
    client->setGeometry(1, 1, kClientWidth, kClientHeight);

    imgPanel = new PanelPicture(client);
    // The face is drawn two pixels above the client area, so its top two rows were never seen;
    // the picture starts below them and stays inside the window.
    const QPixmap face = panelFace();
    imgPanel->setPixmap(face.copy(0, kFaceHidden, face.width(), face.height() - kFaceHidden));
    imgPanel->setGeometry(0, 0, face.width(), face.height() - kFaceHidden);
    // A drag on the picture moves the MDI frame when the panel is hosted in one, and otherwise the
    // panel itself.
    imgPanel->window = [this]() -> QWidget* {
        if (m_main)
            if (QMdiSubWindow* sub = m_main->childFrameOf(this)) return sub;
        return this;
    };

    btnClose = new KeyArea(client, QStringLiteral("btnClose"), QRect(21, 189, 42, 28),
                           QStringLiteral("Close PANEL"));
    btnT1_T2 = new KeyArea(client, QStringLiteral("btnT1_T2"), QRect(83, 190, 44, 28));
    btnHOLD = new KeyArea(client, QStringLiteral("btnHOLD"), QRect(22, 243, 42, 28));
    btnMMA = new KeyArea(
        client, QStringLiteral("btnMMA"), QRect(84, 244, 42, 28),
        QStringLiteral(
            "single click to change AVG/MAX/MIN mode, mouse down 2 seconds  to cancel ."));
    btnRec = new KeyArea(client, QStringLiteral("btnRec"), QRect(23, 293, 41, 31));
    btnCF = new KeyArea(client, QStringLiteral("btnCF"), QRect(78, 296, 51, 29));

    btnClose->onClick = [this] { btnCloseClick(); };
    btnT1_T2->onClick = [this] { btnT1_T2Click(); };
    btnHOLD->onClick = [this] { btnHOLDClick(); };
    btnRec->onClick = [this] { btnRecClick(); };
    btnCF->onClick = [this] { btnCFClick(); };
    // MMA reacts to press and release, not to a click, so that hold time can choose between two
    // keys.
    btnMMA->onMouseDown = [this](int) { btnMMAMouseDown(); };
    btnMMA->onMouseUp = [this](int) { btnMMAMouseUp(); };

    const QFont reading = fontOf("Arial Black", kReadingPixels, true);
    const QFont name = fontOf("Arial", 11);
    const QString dashes = QString::fromLatin1(kOverloadText);
    lblT1Value = lcdLabel(client, "lblT1Value", {}, reading, 33, 88, 44, 18);
    lblT2Value = lcdLabel(client, "lblT2Value", {}, reading, 35, 120, 44, 18);
    lblT3Value = lcdLabel(client, "lblT3Value", {}, reading, 88, 88, 44, 18);
    lblT4Value = lcdLabel(client, "lblT4Value", {}, reading, 86, 121, 44, 18);
    // Every reading starts out showing the overload dashes until the first showValues.
    for (QLabel* l : {lblT1Value, lblT2Value, lblT3Value, lblT4Value}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setFittedText(l, dashes);
    }

    Label4 = lcdLabel(client, "Label4", QStringLiteral("T1"), name, 33, 74, 14, 14);
    Label5 = lcdLabel(client, "Label5", QStringLiteral("T2"), name, 33, 109, 14, 14);
    lblT3 = lcdLabel(client, "lblT3", QStringLiteral("T3"), name, 89, 74, 14, 14);
    lblT4 = lcdLabel(client, "lblT4", QStringLiteral("T4"), name, 89, 109, 14, 14);
    // Two pixels wider than the design, for the substitute face's wider letter.
    Label7 = lcdLabel(client, "Label7", QStringLiteral("K"), fontOf("MS Sans Serif", 9, true), 11,
                      135, 9, 13);

    lblREC = mark(client, "lblREC", QStringLiteral("REC"), 21, 137);
    lblMAX = mark(client, "lblMAX", QStringLiteral("MAX"), 42, 137);
    lblMIN = mark(client, "lblMIN", QStringLiteral("MIN"), 66, 137);
    lblHold = mark(client, "lblHold", QStringLiteral("HOLD"), 86, 137);
    lblRel = mark(client, "lblRel", QStringLiteral("REL"), 115, 137);

    const QString c = QStringLiteral("\u00B0C");
    const QString f = QStringLiteral("\u00B0F");
    imgT1C = mark(client, "imgT1C", c, 48, 75);
    imgt1F = mark(client, "imgt1F", f, 63, 75);
    imgT2C = mark(client, "imgT2C", c, 48, 111);
    imgT2F = mark(client, "imgT2F", f, 63, 111);
    imgT3C = mark(client, "imgT3C", c, 104, 75);
    imgT3F = mark(client, "imgT3F", f, 119, 75);
    imgT4C = mark(client, "imgT4C", c, 104, 110);
    imgT4F = mark(client, "imgT4F", f, 119, 110);
    imgBAT = pictureMark(client, "imgBAT", batteryMark(), 15, 104);
    imgAutoOff = pictureMark(client, "imgAutoOff", autoOffMark(), 15, 73);

    lblNoConnection = new QLabel(QStringLiteral("No Connection"), client);
    lblNoConnection->setObjectName(QStringLiteral("lblNoConnection"));
    // Smaller than the design's size where the substitute face is too wide for the display.
    lblNoConnection->setFont(
        plat::fittedPixelFont(fontOf("MS Sans Serif", 17, true), lblNoConnection->text(), 119));
    lblNoConnection->setGeometry(16, 88, 119, 20);
    lblNoConnection->setAlignment(Qt::AlignCenter);
    lblNoConnection->setAutoFillBackground(false);
    {
        QPalette p = lblNoConnection->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        lblNoConnection->setPalette(p);
    }
    lblNoConnection->hide();

    // The key areas lie above the picture and the display texts.
    for (KeyArea* k : {btnClose, btnT1_T2, btnHOLD, btnMMA, btnRec, btnCF})
        k->raise();

    // At a 1 s interval each tick counts one second held; MMATimerTimer sends the cancel key on
    // the tick after kLongPressTicks.
    MMATimer = new plat::VbTimer(this);
    MMATimer->setInterval(1000);
    MMATimer->onTimer = [this] { MMATimerTimer(); };
}

TfrmPanel::~TfrmPanel() = default;

// Channels 0..3 map to T1..T4; any other number gives nullptr.
QLabel* TfrmPanel::valueLabel(int channel) const {
    switch (channel) {
    case 0:
        return lblT1Value;
    case 1:
        return lblT2Value;
    case 2:
        return lblT3Value;
    case 3:
        return lblT4Value;
    default:
        return nullptr;
    }
}

void TfrmPanel::showIndicators(const PanelIndicators& p) {
    // While REC blinks its visibility is left to the blinker; otherwise it follows recSteady.
    if (!p.recBlink) lblREC->setVisible(p.recSteady);
    lblHold->setVisible(p.hold);
    lblRel->setVisible(p.rel);
    switch (p.displayMode) {
    case 0:
        lblMAX->hide();
        lblMIN->hide();
        break;
    case 2:
        lblMAX->show();
        lblMIN->hide();
        break;
    case 4:
        lblMAX->hide();
        lblMIN->show();
        break;
    default: // MAX/MIN: the blink timer shows and hides both
        break;
    }
    imgAutoOff->setVisible(p.autoOff);
    // T3's unit marks are excluded here because the T1/T2 mode below hides them.
    for (QLabel* l : {imgT1C, imgT2C, imgT4C})
        l->setVisible(p.celsius);
    for (QLabel* l : {imgt1F, imgT2F, imgT4F})
        l->setVisible(!p.celsius);
    imgBAT->setVisible(p.batteryLow);
    if (p.t1t2Mode) {
        for (QLabel* l : {imgT3C, imgT3F, lblT3, lblT4})
            l->hide();
    } else {
        imgT3C->setVisible(p.celsius);
        imgT3F->setVisible(!p.celsius);
        lblT3->show();
        lblT4->show();
    }
}

void TfrmPanel::showValues(const std::array<QString, 4>& texts) {
    for (int n = 0; n < 4; ++n)
        setFittedText(valueLabel(n), texts[std::size_t(n)]);
}

// ---- keys ----

void TfrmPanel::keySend(TfrmMain* mainWindow, char letter) {
    QPointer<TfrmMain> main = mainWindow;
    if (!main) return;
    // Yields kPollYieldMs to a poll write in progress, then rechecks the main window, since it may
    // be gone after Delay.
    if (main->PollWriting) main->Delay(kPollYieldMs);
    if (!main) return;
    const uint32_t start = plat::GetTickCount();
    // Waits in 10 ms sleeps while RxBusy holds; after kRxWaitMs it sends anyway if still
    // connected.
    while (main->RxBusy && plat::ticksSince(start) < kRxWaitMs)
        plat::clock().sleep(10);
    if (!main->Connected) return;
    main->Comm1.write(QByteArray(1, letter));
    plat::beeper().systemBeep();
}

void TfrmPanel::btnHOLDClick() {
    keySend(m_main, kKeyHold);
}

void TfrmPanel::btnRecClick() {
    keySend(m_main, kKeyRec);
}

void TfrmPanel::btnCFClick() {
    keySend(m_main, kKeyUnit);
}

void TfrmPanel::btnT1_T2Click() {
    keySend(m_main, kKeyT1T2);
}

// Each press restarts the count from zero and starts the timer.
void TfrmPanel::btnMMAMouseDown() {
    if (!m_main) return;
    m_main->MMAPressed = true;
    m_main->MMATicks = 0;
    MMATimer->setEnabled(true);
}

void TfrmPanel::MMATimerTimer() {
    QPointer<TfrmPanel> self = this;
    QPointer<TfrmMain> main = m_main;
    if (!main) return;
    main->MMATicks += 1;
    // Ticks 1 and 2 return early; the third sends the cancel key and clears the press, so the
    // following release sends nothing.
    if (main->MMATicks <= kLongPressTicks) return;
    keySend(main, kKeyMaxMinCancel);
    if (main) {
        main->MMAPressed = false;
        main->MMATicks = 0;
    }
    // The timer is touched only if the panel still exists after keySend.
    if (self) MMATimer->setEnabled(false);
}

// A release with no connection only shows a message. Otherwise, if the long press has not fired,
// it stops the timer and sends the MAX/MIN key after the same RxBusy wait as keySend.
void TfrmPanel::btnMMAMouseUp() {
    QPointer<TfrmPanel> self = this;
    QPointer<TfrmMain> main = m_main;
    if (!main) return;
    if (!main->Connected) {
        plat::MsgBox(QStringLiteral("No Connection"));
        return;
    }
    if (main->PollWriting) main->Delay(kPollYieldMs);
    // The long press may have gone out meanwhile; then the release sends nothing.
    if (!main || !main->MMAPressed) return;
    main->MMAPressed = false;
    main->MMATicks = 0;
    if (self) MMATimer->setEnabled(false);
    const uint32_t start = plat::GetTickCount();
    while (main->RxBusy && plat::ticksSince(start) < kRxWaitMs)
        plat::clock().sleep(10);
    if (!main->Connected) return;
    main->Comm1.write(QByteArray(1, kKeyMaxMin));
    plat::beeper().systemBeep();
}

// When hosted, the MDI frame is closed so that the frame goes along with the panel.
void TfrmPanel::btnCloseClick() {
    if (QMdiSubWindow* sub = m_main ? m_main->childFrameOf(this) : nullptr)
        sub->close();
    else
        close();
}

// Output to graph stays disabled while the panel is the active window.
void TfrmPanel::FormActivate() {
    if (m_main) m_main->btnOutputToGraph->setEnabled(false);
}

// ---- closing ----

bool TfrmPanel::FormCloseQuery() {
    // The blink handler processes no messages; this only waits when the close comes from a
    // wait nested inside it, so it is bounded.
    const uint32_t start = plat::GetTickCount();
    // Bounded at 3000 ms; the function always returns true, so the close is never refused.
    while (m_main && m_main->MaxMinBusy && plat::ticksSince(start) < 3000)
        plat::waitMs(10);
    return true;
}

void TfrmPanel::FormClose() {
    MMATimer->setEnabled(false);
    if (!m_main) return;
    // PanelForm is cleared only when it points to this panel.
    if (m_main->PanelForm == this) m_main->PanelForm = nullptr;
    m_main->menu(QStringLiteral("ControlPanel1"))->setChecked(false);
}

// Runs the close query, then the close handler, before accepting the event.
void TfrmPanel::closeEvent(QCloseEvent* e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

} // namespace kavex
