#include "platform/vbform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionTitleBar>
#include <algorithm>
#include <cmath>

namespace plat {

namespace {
std::function<void(VbForm*)>& loadObserver() {
    static std::function<void(VbForm*)> observer;
    return observer;
}

// A dynamic property lives as long as the QObject itself, so it still answers while Qt deletes
// the children of a form whose own destructor has already run.
constexpr char kDestroying[] = "plat_destroying";
} // namespace

bool isBeingDestroyed(const QObject* o) {
    for (; o; o = o->parent())
        if (o->property(kDestroying).toBool()) return true;
    return false;
}

// The frame of a form inside an MDI area. It may be freed before the form, with the area or
// the window around it; Qt then deletes the form as its child, after the frame's own part is
// gone, so the form must learn of it here, while the frame is still whole.
class FormSubWindow : public QMdiSubWindow {
public:
    explicit FormSubWindow(VbForm* form)
        : m_form(form) {}
    ~FormSubWindow() override {
        if (!m_form) return;
        m_form->m_sub = nullptr;
        m_form->markDestroying();
    }
    // The form goes first and takes itself out.
    void forgetForm() { m_form = nullptr; }

protected:
    // The form hears of a size, place or state only after Qt has applied it: a maximized
    // sub-window gets its new size from the state change itself.
    void resizeEvent(QResizeEvent* e) override {
        QMdiSubWindow::resizeEvent(e);
        if (m_form && isVisible()) m_form->syncFromWidget();
    }
    void moveEvent(QMoveEvent* e) override {
        QMdiSubWindow::moveEvent(e);
        if (m_form && isVisible()) m_form->syncFromWidget();
    }
    void changeEvent(QEvent* e) override {
        if (!m_form || e->type() != QEvent::WindowStateChange) {
            QMdiSubWindow::changeEvent(e);
            return;
        }
        // A change the form made itself (setWindowState_) is already its state.
        const int state = stateOf(windowState());
        const bool fromOutside = state != m_form->m_windowState && isVisible();
        // The sizes that arrive while Qt applies the state belong to the new state.
        if (fromOutside) m_form->m_windowState = state;
        QMdiSubWindow::changeEvent(e);
        if (fromOutside) m_form->stateApplied();
    }

private:
    static int stateOf(Qt::WindowStates s) {
        return (s & Qt::WindowMinimized)   ? vbMinimized
               : (s & Qt::WindowMaximized) ? vbMaximized
                                           : vbNormal;
    }
    VbForm* m_form;
};

void VbForm::setLoadObserver(std::function<void(VbForm*)> observer) {
    loadObserver() = std::move(observer);
}

VbForm::VbForm(const QString& name, QMdiArea* mdiArea) {
    setObjectName(name);
    m_client = new QWidget(this);
    m_client->setObjectName(name + "_client");
    setCentralWidget(m_client);
    if (mdiArea) {
        auto* sub = new FormSubWindow(this);
        sub->setWidget(this);
        mdiArea->addSubWindow(sub);
        m_sub = sub;
        m_sub->setObjectName(name + "_sub");
        // The sub-window must outlive nothing: the form owns its lifetime, not the close box.
        m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
        m_sub->hide();
    } else {
        hide();
    }
}

VbForm::~VbForm() {
    markDestroying();
    if (m_sub) {
        auto* sub = static_cast<FormSubWindow*>(m_sub.data());
        m_sub = nullptr;
        sub->forgetForm();
        sub->setWidget(nullptr);
        sub->deleteLater();
    }
}

void VbForm::markDestroying() {
    m_destroying = true;
    setProperty(kDestroying, true);
}

void VbForm::load() {
    if (m_loaded) return;
    m_loaded = true;
    m_loading = true;
    if (loadObserver()) loadObserver()(this);
    Form_Load();
    m_loading = false;
    emit loaded();
}

bool VbForm::unload(int mode) {
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    if (cancel) return false;
    // Form_Unload may end the program, and Qt closes every window as it quits: this one is on
    // its way out already, so that close must not ask QueryUnload a second time.
    m_closingForUnload = true;
    Form_Unload(cancel);
    if (cancel) {
        m_closingForUnload = false;
        return false;
    }
    m_unloaded = true;
    setVisible_(false);
    m_closingForUnload = false;
    return true;
}

void VbForm::closeEvent(QCloseEvent* e) {
    if (m_closingForUnload || m_unloaded || m_destroying) {
        e->accept();
        return;
    }
    int cancel = 0;
    Form_QueryUnload(cancel, vbFormControlMenu);
    if (!cancel) Form_Unload(cancel);
    if (cancel) {
        e->ignore();
        return;
    }
    m_unloaded = true;
    m_visible = false;
    e->accept();
    if (m_sub) m_sub->hide();
}

void VbForm::setClientWidget(QWidget* w) {
    setCentralWidget(w); // frees the previous client
    m_client = w;
}

QWidget* VbForm::outer() const {
    if (m_sub) return m_sub;
    return const_cast<VbForm*>(this);
}

void VbForm::showInState(QWidget* w) {
    switch (m_windowState) {
    case vbMinimized:
        w->showMinimized();
        break;
    case vbMaximized:
        w->showMaximized();
        break;
    default:
        w->showNormal();
        break;
    }
}

void VbForm::setVisible_(bool v) {
    m_visible = v;
    if (v) {
        applyGeometry();
        if (m_sub) QMainWindow::setVisible(true);
        showInState(outer());
    } else if (m_sub) {
        m_sub->hide();
    } else {
        QMainWindow::setVisible(false);
    }
}

void VbForm::MoveFixedCentred(double width, double height) {
    double left = 0, top = 0;
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        left = pxToTwips(area.center().x()) - width / 2;
        top = pxToTwips(area.center().y()) - height / 2;
    }
    Move(left, top, width, height);
    setFixedSize(twipsToPx(width), twipsToPx(height));
}

void VbForm::Move(double left, double top, double width, double height) {
    auto ok = [](double v) { return std::isfinite(v) && v >= 0; };
    // Positions may be negative (a window placed at -60, -60), sizes may not.
    if (std::isfinite(left)) m_left = left;
    if (std::isfinite(top)) m_top = top;
    bool sized = false;
    if (ok(width) && width != m_width) {
        m_width = width;
        sized = true;
    }
    if (ok(height) && height != m_height) {
        m_height = height;
        sized = true;
    }
    applyGeometry();
    if (sized) runResize();
}

namespace {
// The small title bar of tool windows inside an MDI area.
class ToolWindowStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TitleBarHeight) return twipsToPx(VbForm::kToolCaptionTwips);
        if (metric == PM_MdiSubWindowFrameWidth) return twipsToPx(VbForm::kBorderTwips);
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // The close box is drawn here, in every style, with its cross scaled to the box: styles
    // draw the cross with margins made for their own title bar, and in the small one what
    // Fusion's margins leave of it is a dot.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
        if (control != CC_TitleBar || !bar || !(bar->subControls & SC_TitleBarCloseButton) ||
            !(bar->titleBarFlags & Qt::WindowSystemMenuHint)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionTitleBar rest(*bar);
        rest.subControls &= ~SC_TitleBarCloseButton;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        const QRect box = subControlRect(CC_TitleBar, bar, SC_TitleBarCloseButton, widget);
        if (box.isValid()) drawCloseBox(*bar, box, painter);
    }

private:
    static void drawCloseBox(const QStyleOptionTitleBar& bar, const QRect& box, QPainter* p) {
        const bool active = bar.titleBarState & State_Active;
        const bool pointed = bar.activeSubControls & SC_TitleBarCloseButton;
        const QPalette& pal = bar.palette;
        p->save();
        if (pointed && (bar.state & State_Sunken))
            p->fillRect(box.adjusted(1, 1, -1, -1), pal.highlight().color().darker(120));
        else if (pointed && (bar.state & State_MouseOver))
            p->fillRect(box.adjusted(1, 1, -1, -1),
                        active ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 24));
        // A frame with cut corners, as Fusion's title buttons have.
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setPen(active ? pal.highlight().color().darker(180) : pal.button().color().darker(160));
        const QLine frame[4] = {QLine(box.left() + 2, box.top(), box.right() - 2, box.top()),
                                QLine(box.left() + 2, box.bottom(), box.right() - 2, box.bottom()),
                                QLine(box.left(), box.top() + 2, box.left(), box.bottom() - 2),
                                QLine(box.right(), box.top() + 2, box.right(), box.bottom() - 2)};
        p->drawLines(frame, 4);
        p->drawPoints(QPolygon(
            {QPoint(box.left() + 1, box.top() + 1), QPoint(box.right() - 1, box.top() + 1),
             QPoint(box.left() + 1, box.bottom() - 1), QPoint(box.right() - 1, box.bottom() - 1)}));
        // The cross over the middle half of the box, its strokes an eighth of the box wide; both
        // grow with the box and with the screen's scale, as the title text does.
        const qreal side = std::min(box.width(), box.height());
        const qreal arm = std::max<qreal>(2.0, side / 4.0);
        const QPointF c = QRectF(box).center();
        QPen pen(pal.color(active ? QPalette::HighlightedText : QPalette::WindowText),
                 std::max<qreal>(1.5, side / 8.0), Qt::SolidLine, Qt::RoundCap);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(pen);
        p->drawLine(QLineF(c.x() - arm, c.y() - arm, c.x() + arm, c.y() + arm));
        p->drawLine(QLineF(c.x() - arm, c.y() + arm, c.x() + arm, c.y() - arm));
        p->restore();
    }
};
} // namespace

void VbForm::setToolWindow() {
    m_captionTwips = kToolCaptionTwips;
    const Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_sub) {
        auto* style = new ToolWindowStyle;
        style->setParent(m_sub);
        m_sub->setStyle(style);
        m_sub->setWindowFlags(Qt::SubWindow | flags);
    } else {
        setWindowFlags(Qt::Tool | flags);
    }
}

bool VbForm::showsMaximized() const {
    return m_windowState == vbMaximized && m_visible && outer()->isVisible();
}

// The form's own widget is its client area with the menus and tool bars: the title bar and the
// borders of a sub-window lie around it, and those of a top-level window are drawn by the
// window manager outside the window.
double VbForm::ScaleWidth() const {
    if (showsMaximized()) return pxToTwips(width());
    if (!m_sub) return m_width;
    return std::max(0.0, m_width - 2 * kBorderTwips);
}

double VbForm::ScaleHeight() const {
    if (showsMaximized()) return std::max(0.0, pxToTwips(height()) - chromeTwips());
    if (!m_sub) return std::max(0.0, m_height - chromeTwips());
    return std::max(0.0, m_height - m_captionTwips - 2 * kBorderTwips - chromeTwips());
}

void VbForm::setWindowState_(int state) {
    if (state == m_windowState) return;
    m_windowState = state;
    if (m_visible) showInState(outer());
    stateApplied();
}

void VbForm::SetFocus() {
    if (!m_visible) return;
    if (m_sub) {
        if (QMdiArea* area = m_sub->mdiArea()) area->setActiveSubWindow(m_sub);
    } else {
        activateWindow();
        raise();
    }
}

void VbForm::applyGeometry() {
    if (m_windowState != vbNormal) return;
    QWidget* w = outer();
    m_applying = true;
    QRect r(twipsToPx(m_left), twipsToPx(m_top), std::max(1, twipsToPx(m_width)),
            std::max(1, twipsToPx(m_height)));
    if (m_sub) {
        w->setGeometry(r);
    } else {
        // The window manager draws the frame around the window, not inside it: a window placed
        // above or left of the screen's edge (the original's -60, -60 hid its border there)
        // would start with its title bar off the screen, by more the larger the scale.
        QPoint topLeft = r.topLeft();
        if (const QScreen* screen = w->screen()) {
            const QRect area = screen->availableGeometry();
            topLeft = QPoint(std::max(topLeft.x(), area.left()), std::max(topLeft.y(), area.top()));
        }
        w->move(topLeft);
        w->resize(r.size());
    }
    m_applying = false;
}

void VbForm::syncFromWidget() {
    if (m_applying) return;
    QWidget* w = outer();
    // The size a maximized window fills is not its own, which its normal state gets back;
    // the layout follows it all the same.
    if (m_windowState == vbMaximized) {
        if (w->size() != m_maximizedSize) {
            m_maximizedSize = w->size();
            runResize();
        }
        return;
    }
    if (m_windowState != vbNormal) return;
    QRect r = m_sub ? w->geometry() : QRect(w->pos(), w->size());
    m_left = pxToTwips(r.x());
    m_top = pxToTwips(r.y());
    double nw = pxToTwips(r.width()), nh = pxToTwips(r.height());
    bool sized = nw != m_width || nh != m_height;
    m_width = nw;
    m_height = nh;
    if (sized) runResize();
}

void VbForm::stateApplied() {
    if (m_windowState == vbNormal) applyGeometry();
    m_maximizedSize = m_windowState == vbMaximized ? outer()->size() : QSize();
    runResize();
}

void VbForm::runResize() {
    // A Resize handler that writes the form's own size must not recurse.
    if (m_inResize || m_destroying) return;
    m_inResize = true;
    Form_Resize();
    m_inResize = false;
}

void VbForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (!m_sub && m_visible && isVisible()) syncFromWidget();
}

void VbForm::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    if (!m_sub && m_visible && isVisible() && !m_applying && m_windowState == vbNormal) {
        m_left = pxToTwips(pos().x());
        m_top = pxToTwips(pos().y());
    }
}

} // namespace plat
