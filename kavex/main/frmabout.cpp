#include "kavex/main/frmabout.h"

#include "kavex/main/frmmain.h"
#include "kavex/main/glyphs.h"
#include "kavex/main/versioninfo.h"
#include "platform/dialogs.h"
#include "platform/relayout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace kavex {

QPointer<TfrmAbout> frmAbout;

namespace {

QFont sansFont(int pixels, bool bold, bool italic = false) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h, const QFont& f) {
    auto* l = new QLabel(text, parent);
    l->setFont(f);
    l->setGeometry(x, y, w, h);
    return l;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    plat::setNoTitleText(this);
    setWindowIcon(programIcon());
    setFont(sansFont(11, false));
    setFixedSize(311, 95);

    // The design's 306 pixels ran 3 past the client area's right edge, where nothing shows. The
    // desktop's substitute of the design's narrow face is wider: the title steps down in size
    // until it is whole.
    const QString title = QStringLiteral("Four Channel Thermometer Software");
    Label3 = label(this, title, 8, 16, 311 - 8, 20,
                   plat::fittedPixelFont(sansFont(16, true, true), title, 311 - 8));
    QPalette blue = Label3->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label3->setPalette(blue);
    // Up to the version, so that the substitute face shows the word whole.
    Label1 = label(this, QStringLiteral("Version:"), 8, 59, 72 - 8, 16, sansFont(13, true));
    // The design text is replaced before the form is ever seen.
    Label2 = label(this, QStringLiteral("Label2"), 72, 59, 69, 16, sansFont(13, true));

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(okGlyph());
    BitBtn1->setGeometry(216, 64, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    VersionInfo1 = new TVersionInfo(this);
    VersionInfo1->setFileVersionLabel(Label2);
    VersionInfo1->Loaded();
}

TfrmAbout::~TfrmAbout() {
    FormClose();
}

void TfrmAbout::BitBtn1Click() {
    close();
}

void TfrmAbout::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TfrmAbout::FormClose() {
    if (frmAbout == this) frmAbout = nullptr;
    if (frmMain && frmMain->about_box == this) frmMain->about_box = nullptr;
}

TfrmAbout* TfrmAbout::showSplash() {
    auto* splash = new TfrmAbout(nullptr);
    frmAbout = splash;
    splash->BitBtn1->hide();
    splash->show();
    // Centred on the screen, as the design asks; the desktop may ignore the move.
    if (const QScreen* screen = splash->screen()) {
        const QRect r = screen->availableGeometry();
        splash->move(r.center() - QPoint(splash->width() / 2, splash->height() / 2));
    }
    splash->repaint();
    QApplication::processEvents();
    return splash;
}

} // namespace kavex
