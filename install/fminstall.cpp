#include "install/fminstall.h"

#include "install/desktop.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSvgRenderer>
#include <QUrl>

// Resources of a static library are registered only when something asks for them.
static void initInstallResources() {
    Q_INIT_RESOURCE(install);
}

namespace install {

namespace {

struct ButtonPlace {
    int index;
    const char* caption;
    double top; // twips; every button is 5800 x 950 at left 1000
};

// Top to bottom, as the window shows them.
constexpr ButtonPlace kButtons[] = {
    {FmInstall::kInstall, "Install Velmora", 360},
    {FmInstall::kDriver, "USB Driver Install", 1680},
    {FmInstall::kManual, "User's Manual", 3000},
    {FmInstall::kHelp, "Help", 4200},
};

// The graphical button style: a flat teal face (red 0, green 192, blue 192) with a raised edge
// that sinks while pressed, and a dark edge while the button has the focus.
const char* const kButtonStyle = "QPushButton { background-color: rgb(0, 192, 192); color: black;"
                                 " border: 3px outset rgb(0, 160, 160); }"
                                 "QPushButton:focus { border: 3px solid rgb(0, 72, 72); }"
                                 "QPushButton:pressed { border: 3px inset rgb(0, 160, 160); }";

QImage renderSvg(const QString& resource, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    if (!renderer.isValid()) return {};
    QPainter p(&image);
    renderer.render(&p);
    return image;
}

} // namespace

FmInstall::FmInstall(const QString& mediumFolder, QWidget* parent)
    : QWidget(parent)
    , m_medium(mediumFolder) {
    initInstallResources();
    setObjectName(QStringLiteral("FmInstall"));
    setWindowTitle(kCaption);
    const QImage icon = renderSvg(QStringLiteral(":/install/install_icon.svg"), QSize(64, 64));
    if (!icon.isNull()) {
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
        // Message boxes asked while no window of the launcher is active (after the file
        // dialog, or between two questions at close) have no parent to take the icon from.
        QApplication::setWindowIcon(windowIcon());
    }
    m_background = renderSvg(QStringLiteral(":/install/background.svg"), QSize(524, 380));
    resize(kClientWidth, kClientHeight);

    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(21.75);
    font.setBold(true);
    for (const ButtonPlace& d : kButtons) {
        auto* b = new QPushButton(QString::fromLatin1(d.caption), this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(d.index));
        b->setFont(font);
        b->setStyleSheet(QString::fromLatin1(kButtonStyle));
        b->setFocusPolicy(Qt::StrongFocus);
        plat::moveTwips(b, 1000, d.top, 5800, 950);
        const int16_t index = int16_t(d.index);
        connect(b, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        m_buttons[std::size_t(d.index)] = b;
    }
    // Tab order: Install, USB driver, Help, manual.
    setTabOrder(m_buttons[kInstall], m_buttons[kDriver]);
    setTabOrder(m_buttons[kDriver], m_buttons[kHelp]);
    setTabOrder(m_buttons[kHelp], m_buttons[kManual]);
    m_buttons[kInstall]->setFocus();

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] {
        if (!m_helpFile.isEmpty()) showHelp();
    });
}

QPushButton* FmInstall::Command1(int index) const {
    if (index < 0 || index >= int(m_buttons.size())) return nullptr;
    return m_buttons[std::size_t(index)];
}

void FmInstall::Command1_Click(int16_t index) {
    switch (index) {
    case kInstall:
        plat::MsgBox(setupMessage(languageDestination()), plat::vbInformation, kCaption);
        break;
    case kDriver:
        plat::MsgBox(driverMessage(dialoutState()), plat::vbInformation, kCaption);
        break;
    case kHelp:
        m_helpFile = install::helpFile(m_medium);
        showHelp();
        break;
    case kManual:
        openManual();
        break;
    default:
        break;
    }
}

void FmInstall::showHelp() {
    if (!QFileInfo(m_helpFile).isFile()) {
        plat::MsgBox(helpFailedMessage(m_helpFile, true, true), plat::vbExclamation, kCaption);
        return;
    }
    if (!desktop().openUrl(QUrl::fromLocalFile(m_helpFile)))
        plat::MsgBox(helpFailedMessage(m_helpFile, false, desktopOpenerFound()),
                     plat::vbExclamation, kCaption);
}

void FmInstall::openManual() {
    plat::FileDialogRequest r;
    r.mode = plat::FileDialogRequest::Open;
    r.title = QStringLiteral("Open File");
    r.filters = {{QStringLiteral("Adobe PDF Files(*.pdf)"), QStringLiteral("*.pdf")}};
    r.filterIndex = 1;
    r.folder = manualStartFolder(m_medium);
    r.owner = this;
    const std::optional<plat::FileDialogAnswer> chosen = plat::ChooseFile(r);
    if (!chosen || chosen->path.isEmpty()) return;
    if (!desktop().openUrl(QUrl::fromLocalFile(chosen->path)))
        plat::MsgBox(manualFailedMessage(chosen->path, desktopOpenerFound()), plat::vbExclamation,
                     kCaption);
}

CopyReport FmInstall::CopyLanguageFiles() {
    const QString destination = languageDestination();
    const CopyReport report = copyLanguageFiles(
        languageSource(m_medium), destination, [](const QString& name, const QString& dest) {
            return plat::MsgBox(replaceQuestion(name, dest), plat::vbYesNoToAll | plat::vbQuestion,
                                kCaption);
        });
    if (!report.failed.isEmpty())
        plat::MsgBox(copyFailedMessage(report.failed, destination), plat::vbExclamation, kCaption);
    return report;
}

void FmInstall::closeEvent(QCloseEvent* e) {
    // Qt ignores a second close while this one waits in a replace question, so the copy runs
    // once per close.
    CopyLanguageFiles();
    // Help windows belong to the desktop's viewer here; there are none of ours to close.
    e->accept();
}

void FmInstall::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    if (m_background.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, m_background);
}

} // namespace install
