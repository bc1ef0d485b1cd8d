#include "velmora/link/logger_window.h"

#include <QIcon>
#include <QPalette>

namespace velmora {

namespace {
// The system's highlighted-text colour.
constexpr uint32_t kHighlightText = 0x8000000E;

plat::VbLabel* picture(QWidget* parent, const char* name, const QString& resource, double top) {
    auto* image = new plat::VbLabel(parent);
    image->setObjectName(QLatin1String(name));
    image->setBackStyle(0);
    image->setPixmap(QIcon(resource).pixmap(plat::twipsToPx(Fm_datalogger::kImageSize)));
    image->setAlignment(Qt::AlignCenter);
    image->Move(Fm_datalogger::kImageLeft, top, Fm_datalogger::kImageSize,
                Fm_datalogger::kImageSize);
    return image;
}
} // namespace

namespace forms {
plat::FormRef<velmora::Fm_datalogger> Fm_datalogger([] { return new velmora::Fm_datalogger; });
} // namespace forms

Fm_datalogger::Fm_datalogger()
    : plat::VbForm(QStringLiteral("Fm_datalogger")) {
    setCaption(QStringLiteral("DataLogger"));
    setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.svg")));
    MoveFixedCentred(kWidthTwips, kHeightTwips);

    QWidget* c = client();
    QPalette p = c->palette();
    p.setColor(QPalette::Window, plat::vbColor(kHighlightText));
    c->setPalette(p);
    c->setAutoFillBackground(true);

    Image2 = picture(c, "Image2", QStringLiteral(":/velmora/toolbar/arr.svg"), kImage2Top);
    Image1 = picture(c, "Image1", QStringLiteral(":/velmora/link/computer.svg"), kImage1Top);
}

void Fm_datalogger::Form_QueryUnload(int& cancel, int unloadMode) {
    // Closing it does not stop the download, which still moves the arrow and unloads the
    // window at its end: a user's close only hides it.
    if (unloadMode == plat::vbFormControlMenu) {
        cancel = 1;
        Hide();
    }
}

} // namespace velmora
