#include "velmora/shell/frmabout.h"

#include "platform/dialogs.h"
#include "velmora/shared/module1.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr double kWidthTwips = 5730;
constexpr double kHeightTwips = 3555;
constexpr int kIconPx = 36; // 540 twips

// A grey line over a white one: the classic engraved separator, in fixed colours so that a
// dark desktop theme does not make it vanish against the box.
class EtchedLine : public QWidget {
public:
    explicit EtchedLine(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(0, 0, width() - 1, 0);
        p.setPen(Qt::white);
        p.drawLine(0, 1, width() - 1, 1);
    }
};

QPixmap programIcon(int logicalPx) {
    qreal ratio = 1.0;
    if (const QScreen* s = QGuiApplication::primaryScreen()) ratio = s->devicePixelRatio();
    const int px = qMax(1, qRound(logicalPx * ratio));
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/velmora/velmora.svg"));
    if (svg.isValid()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
    }
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(ratio);
    return pm;
}

plat::VbLabel* makeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new plat::VbLabel(parent, caption);
    l->setObjectName(QString::fromLatin1(name));
    l->setBackStyle(0);
    l->setWordWrap(false);
    return l;
}

// The chosen language's text for one of the box's ids; the design text stays when the table
// has none, so the box never shows blank buttons.
void putText(QLabel* label, int id) {
    const QString t = Module1.lang_text(id);
    if (!t.isEmpty()) label->setText(t);
}
void putText(QAbstractButton* button, int id) {
    const QString t = Module1.lang_text(id);
    if (!t.isEmpty()) button->setText(t);
}

} // namespace

frmAbout::frmAbout()
    : plat::VbForm(QStringLiteral("frmAbout")) {
    setCaption(QStringLiteral("About ") + kAppTitle);
    // A fixed dialog border without minimise or maximise box, kept out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Move(0, 0, kWidthTwips, kHeightTwips);
    setFixedSize(plat::twipsToPx(kWidthTwips), plat::twipsToPx(kHeightTwips));

    QWidget* c = client();

    picIcon = new QLabel(c);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setFixedSize(kIconPx, kIconPx);
    picIcon->setPixmap(programIcon(kIconPx));

    lblTitle = makeLabel(c, "lblTitle", kAppTitle);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setStyleHint(QFont::SansSerif);
    titleFont.setPointSizeF(14.25);
    lblTitle->setFont(titleFont);

    lblVersion = makeLabel(c, "lblVersion", QStringLiteral("Version :"));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblVersion->setTag(QString::number(kIdVersionLabel));
    Label3 = makeLabel(c, "Label3", QString::fromLatin1(kVersionText));

    Line1 = new EtchedLine(c);
    Line1->setObjectName(QStringLiteral("Line1"));

    Label1 = makeLabel(c, "Label1", QStringLiteral("System Default Language ID: "));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setTag(QString::number(kIdLanguageLabel));
    Label2 = makeLabel(c, "Label2", QString());

    // Design-time leftovers of the box; never shown.
    lblDescription = makeLabel(c, "lblDescription", QStringLiteral("App Description"));
    lblDescription->setVisible_(false);
    lblDisclaimer = makeLabel(c, "lblDisclaimer", QStringLiteral("Warning: ..."));
    lblDisclaimer->setVisible_(false);

    cmdOK = new plat::VbCommandButton(c, QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setTag(QString::number(kIdOK));
    // Drawn as the default button, and Enter presses it while it has the focus; Enter
    // elsewhere and Escape reach it through keyPressEvent.
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(88);
    cmdOK->onClick = [this] { unload(plat::vbFormCode); };

    cmdSysInfo = new plat::VbCommandButton(c, QStringLiteral("&System Info..."));
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setTag(QString::number(kIdSysInfo));
    cmdSysInfo->setAutoDefault(true); // Enter on the focused button presses that button
    cmdSysInfo->setMinimumWidth(88);
    cmdSysInfo->onClick = [this] { StartSysInfo(); };

    // The texts sit in one column beside the icon, the language line under the separator
    // halfway down and the buttons at the bottom right. Labels hug their values, so a longer
    // translation only pushes the value to the right.
    auto* version = new QHBoxLayout;
    version->setSpacing(4);
    version->addWidget(lblVersion);
    version->addWidget(Label3);
    version->addStretch(1);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(lblTitle);
    texts->addLayout(version);
    texts->addWidget(lblDescription);

    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(picIcon, 0, Qt::AlignTop);
    head->addLayout(texts, 1);

    auto* language = new QHBoxLayout;
    language->setSpacing(4);
    language->addSpacing(kIconPx + 14);
    language->addWidget(Label1);
    language->addWidget(Label2);
    language->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(lblDisclaimer, 1);
    buttons->addStretch(1);
    buttons->addWidget(cmdSysInfo);
    buttons->addWidget(cmdOK);

    auto* all = new QVBoxLayout(c);
    all->setContentsMargins(16, 16, 16, 14);
    all->setSpacing(10);
    all->addLayout(head);
    all->addStretch(1);
    all->addWidget(Line1);
    all->addLayout(language);
    all->addStretch(1);
    all->addLayout(buttons);

    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();
}

frmAbout::~frmAbout() {
    if (m_modalLoop) m_modalLoop->quit();
}

void frmAbout::Form_Load() {
    setCaption(QStringLiteral("About ") + kAppTitle);
    Label3->setCaption(QString::fromLatin1(kVersionText));
    lblTitle->setCaption(kAppTitle);
    // The desktop's language, not the one chosen for the program.
    Label2->setCaption(QString::number(Module1.system_lang_id()));
    // Every load, not only the first at start-up: the box is rebuilt for each showing.
    putText(Label1, kIdLanguageLabel);
    putText(lblVersion, kIdVersionLabel);
    putText(cmdOK, kIdOK);
    putText(cmdSysInfo, kIdSysInfo);
}

void frmAbout::StartSysInfo() {
    plat::MsgBox(QString::fromLatin1(kSysInfoUnavailable), plat::vbOKOnly, kAppTitle);
}

void frmAbout::centreOnScreen() {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const QSize size(plat::twipsToPx(Width()), plat::twipsToPx(Height()));
    const QPoint topLeft = area.center() - QPoint(size.width() / 2, size.height() / 2);
    Move(plat::pxToTwips(topLeft.x()), plat::pxToTwips(topLeft.y()), Width(), Height());
}

void frmAbout::ShowModal() {
    if (isUnloaded() || m_modalLoop) return;
    centreOnScreen();
    setWindowModality(Qt::ApplicationModal);
    Show();
    cmdOK->setFocus();
    activateWindow();
    if (isHidden()) return;

    // The box may be freed while the loop runs (its default instance is dropped once it is
    // unloaded), so nothing of it is touched after the loop unless it still exists.
    QPointer<frmAbout> self(this);
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (self) self->m_modalLoop = nullptr;
}

void frmAbout::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button has taken Enter itself; what arrives here presses OK.
        if (e->modifiers() & ~Qt::KeypadModifier) break;
        cmdOK->click();
        e->accept();
        return;
    default:
        break;
    }
    plat::VbForm::keyPressEvent(e);
}

void frmAbout::hideEvent(QHideEvent* e) {
    plat::VbForm::hideEvent(e);
    if (!e->spontaneous() && m_modalLoop) m_modalLoop->quit();
}

} // namespace velmora
