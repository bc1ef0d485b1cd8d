#include "velmora/link/fmsecomport.h"

#include <QIcon>

namespace velmora {

namespace {
constexpr double kWidthTwips = 4530;
constexpr double kHeightTwips = 2280;
// The pictures sit so that the row of dots runs through their middle.
constexpr double kImageTop = 540;
constexpr double kImageSize = 720;

plat::VbLabel* picture(QWidget* parent, const QString& resource, double left) {
    auto* image = new plat::VbLabel(parent);
    image->setBackStyle(0);
    image->setPixmap(QIcon(resource).pixmap(plat::twipsToPx(kImageSize)));
    image->setAlignment(Qt::AlignCenter);
    image->Move(left, kImageTop, kImageSize, kImageSize);
    return image;
}
} // namespace

FmSecomport::FmSecomport()
    : plat::VbForm(QStringLiteral("FmSecomport")) {
    // A fixed text: the search may run before any language file is loaded.
    setCaption(QStringLiteral("Search comport"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.svg")));
    MoveFixedCentred(kWidthTwips, kHeightTwips);

    QWidget* c = client();
    Image1 = picture(c, QStringLiteral(":/velmora/link/computer.svg"), 240);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2 = picture(c, QStringLiteral(":/velmora/link/meter.svg"), 3480);
    Image2->setObjectName(QStringLiteral("Image2"));

    Label1 = new plat::VbLabel(c, QStringLiteral("......."));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setBackStyle(0);
    QFont dots(QStringLiteral("MS Sans Serif"));
    dots.setStyleHint(QFont::SansSerif);
    dots.setPointSizeF(24);
    dots.setBold(true);
    Label1->setFont(dots);
    Label1->setForeColor(0x00804000);
    // Wide enough for the seven dots in the substitute face, which is wider than the design's.
    Label1->Move(kDotsStartLeft, kDotsTop, 1320, 585);
}

void FmSecomport::Form_QueryUnload(int& cancel, int unloadMode) {
    // The search owns the window's life; a user's close only hides it until the search ends.
    if (unloadMode == plat::vbFormControlMenu) {
        cancel = 1;
        Hide();
    }
}

} // namespace velmora
