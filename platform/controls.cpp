#include "platform/controls.h"

#include <cmath>

#include "platform/vbform.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <array>

namespace plat {

namespace {
// The classic desktop colours (0xRRGGBB), indexed by system colour number.
constexpr std::array<uint32_t, 25> kSystemColours = {
    0xD4D0C8, // 0 scroll bar
    0x3A6EA5, // 1 desktop
    0x0A246A, // 2 active caption
    0x808080, // 3 inactive caption
    0xD4D0C8, // 4 menu
    0xFFFFFF, // 5 window
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 caption text
    0xD4D0C8, // 10 active border
    0xD4D0C8, // 11 inactive border
    0x808080, // 12 application workspace
    0x0A246A, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xD4D0C8, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xD4D0C8, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x404040, // 21 3-D dark shadow
    0xD4D0C8, // 22 3-D light
    0x000000, // 23 tool-tip text
    0xFFFFE1, // 24 tool-tip back
};
} // namespace

QColor vbColor(uint32_t value) {
    if (value & 0x80000000u) {
        uint32_t n = value & 0xFF;
        uint32_t rgb = n < kSystemColours.size() ? kSystemColours[n] : 0;
        return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

uint32_t fromQColor(const QColor& c) {
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

QString tagOf(const QObject* o) {
    return o->property("vbTag").toString();
}
void setTagOf(QObject* o, const QString& tag) {
    o->setProperty("vbTag", tag);
}

bool ownVisible(const QWidget* w) {
    return !w->testAttribute(Qt::WA_WState_ExplicitShowHide) || !w->isHidden();
}

bool ownEnabled(const QWidget* w) {
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

namespace {
// The twips a control was last placed at. Pixels round 15 twips to one, so positions built up
// step by step (a label moved 50 twips at a time) would drift if they were read back from the
// pixel geometry; the exact values are kept as long as nothing else moved the control.
constexpr const char* kTwipsProperty = "vbTwipsGeometry";

QRect pixelsOf(const QRectF& t) {
    return QRect(twipsToPx(t.x()), twipsToPx(t.y()), std::max(0, twipsToPx(t.width())),
                 std::max(0, twipsToPx(t.height())));
}

QRectF twipsOf(const QWidget* w) {
    const QVariant v = w->property(kTwipsProperty);
    if (v.isValid()) {
        const QRectF t = v.toRectF();
        if (pixelsOf(t) == w->geometry()) return t;
    }
    const QRect g = w->geometry();
    return QRectF(pxToTwips(g.x()), pxToTwips(g.y()), pxToTwips(g.width()), pxToTwips(g.height()));
}
} // namespace

void moveTwips(QWidget* w, double left, double top, double width, double height) {
    // A non-finite value would be undefined once rounded to pixels: keep the old one.
    const QRectF old = twipsOf(w);
    if (!std::isfinite(left)) left = old.x();
    if (!std::isfinite(top)) top = old.y();
    if (!std::isfinite(width) || width < 0) width = old.width();
    if (!std::isfinite(height) || height < 0) height = old.height();
    const QRectF t(left, top, width, height);
    w->setProperty(kTwipsProperty, t);
    w->setGeometry(pixelsOf(t));
}
double leftTwips(const QWidget* w) {
    return twipsOf(w).x();
}
double topTwips(const QWidget* w) {
    return twipsOf(w).y();
}
double widthTwips(const QWidget* w) {
    return twipsOf(w).width();
}
double heightTwips(const QWidget* w) {
    return twipsOf(w).height();
}

void ColorHolder::applyColors(QWidget* w, QPalette::ColorRole foreRole,
                              QPalette::ColorRole backRole) {
    QPalette p = w->palette();
    p.setColor(foreRole, vbColor(m_fore));
    p.setColor(backRole, vbColor(m_back));
    w->setPalette(p);
}

// ---- Label ----

VbLabel::VbLabel(QWidget* parent, const QString& caption)
    : VbControl<QLabel>(caption, parent) {
    setAutoFillBackground(true);
    applyColors(this, QPalette::WindowText, QPalette::Window);
}

void VbLabel::setForeColor(uint32_t c) {
    m_fore = c;
    applyColors(this, QPalette::WindowText, QPalette::Window);
}

void VbLabel::setBackColor(uint32_t c) {
    m_back = c;
    applyColors(this, QPalette::WindowText, QPalette::Window);
}

void VbLabel::setBackStyle(int s) {
    m_backStyle = s;
    setAutoFillBackground(s != 0);
}

void VbLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && Enabled() && rect().contains(e->position().toPoint()) &&
        onClick && !isBeingDestroyed(this))
        onClick();
}

void VbLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    QLabel::mouseDoubleClickEvent(e);
    if (Enabled() && onDblClick && !isBeingDestroyed(this)) onDblClick();
}

// ---- TextBox ----

VbTextBox::VbTextBox(QWidget* parent, const QString& text)
    : VbControl<QLineEdit>(text, parent) {
    m_fore = 0x80000008;
    m_back = 0x80000005;
    applyColors(this, QPalette::Text, QPalette::Base);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (onChange && !isBeingDestroyed(this)) onChange();
    });
}

void VbTextBox::setForeColor(uint32_t c) {
    m_fore = c;
    applyColors(this, QPalette::Text, QPalette::Base);
}

void VbTextBox::setBackColor(uint32_t c) {
    m_back = c;
    applyColors(this, QPalette::Text, QPalette::Base);
}

void VbTextBox::keyPressEvent(QKeyEvent* e) {
    if (onKeyPress && !isBeingDestroyed(this)) {
        // Cut, copy and paste would change the box (or the clipboard) past the filter, whatever
        // keys the desktop binds them to (Shift+Delete, Ctrl+Insert, Shift+Insert included).
        if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) ||
            e->matches(QKeySequence::Copy) ||
            (e->key() == Qt::Key_Insert && (e->modifiers() & Qt::ShiftModifier))) {
            e->accept();
            return;
        }
        int key = 0;
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        if (e->key() == Qt::Key_Backspace)
            key = 8;
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            key = 13;
        else if (e->key() == Qt::Key_Escape)
            key = 27;
        else if (ctrl && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            // A Ctrl chord with a letter is the control character the filter judges
            // (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24), as the keyboard delivered it to the old boxes.
            key = e->key() - Qt::Key_A + 1;
        else if (!e->text().isEmpty() && !ctrl)
            key = e->text().at(0).unicode();
        if (key != 0) {
            int original = key;
            onKeyPress(key);
            if (key == 0) {
                e->accept();
                return;
            }
            if (key != original && key >= 32) {
                insert(QString(QChar(key)));
                e->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

void VbTextBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A pop-up menu or a switch to another application is no real leave of the box.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
    if (m_inLostFocus || !onLostFocus || isBeingDestroyed(this)) return;
    m_inLostFocus = true;
    onLostFocus();
    m_inLostFocus = false;
}

void VbTextBox::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (onGotFocus && !isBeingDestroyed(this)) onGotFocus();
}

void VbTextBox::contextMenuEvent(QContextMenuEvent* e) {
    if (onRightClick && !isBeingDestroyed(this)) {
        e->accept();
        onRightClick();
        return;
    }
    QLineEdit::contextMenuEvent(e);
}

void VbTextBox::mousePressEvent(QMouseEvent* e) {
    if (onKeyPress && e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void VbTextBox::mouseReleaseEvent(QMouseEvent* e) {
    // X11 pastes the primary selection on a middle-button release.
    if (onKeyPress && e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void VbTextBox::dropEvent(QDropEvent* e) {
    if (onKeyPress) {
        e->ignore();
        return;
    }
    QLineEdit::dropEvent(e);
}

void VbTextBox::dragEnterEvent(QDragEnterEvent* e) {
    if (onKeyPress) {
        e->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(e);
}

// ---- CheckBox ----

VbCheckBox::VbCheckBox(QWidget* parent, const QString& caption)
    : VbControl<QCheckBox>(caption, parent) {
    connect(this, &QCheckBox::stateChanged, this, [this] {
        if (onClick && !isBeingDestroyed(this)) onClick();
    });
}

int VbCheckBox::Value() const {
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void VbCheckBox::setValue(int v) {
    if (v == 2) setTristate(true);
    setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// ---- OptionButton ----

VbOptionButton::VbOptionButton(QWidget* parent, const QString& caption)
    : VbControl<QRadioButton>(caption, parent) {
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on && onClick && !isBeingDestroyed(this)) onClick();
    });
}

// ---- CommandButton ----

VbCommandButton::VbCommandButton(QWidget* parent, const QString& caption)
    : VbControl<QPushButton>(caption, parent) {
    // Takes the focus, so that the box being edited runs its LostFocus check first.
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (onClick && !isBeingDestroyed(this)) onClick();
    });
}

void VbCommandButton::setValue(bool pressed) {
    if (pressed && onClick && !isBeingDestroyed(this)) onClick();
}

// ---- ListBox ----

VbListBox::VbListBox(QWidget* parent)
    : VbControl<QListWidget>(parent) {
    // Every item is one line of text: without this, scrolling to an item re-measures them all,
    // which makes lists of a thousand sets slow.
    setUniformItemSizes(true);
    connect(this, &QListWidget::currentRowChanged, this, &VbListBox::userRowChanged);
}

void VbListBox::userRowChanged(int row) {
    if (m_codeChange) return;
    m_listIndex = row;
    if (row >= 0 && onClick && !isBeingDestroyed(this)) onClick();
}

void VbListBox::AddItem(const QString& item, int index) {
    QSignalBlocker block(this);
    if (index < 0 || index > count()) {
        addItem(item);
    } else {
        insertItem(index, item);
        if (m_listIndex >= index) ++m_listIndex;
    }
    if (m_listIndex >= 0) setCurrentRow(m_listIndex);
}

void VbListBox::RemoveItem(int index) {
    if (index < 0 || index >= count()) return;
    // Qt selects a neighbour of a removed current item; that must not look like a choice.
    QSignalBlocker block(this);
    delete takeItem(index);
    if (m_listIndex == index)
        m_listIndex = -1;
    else if (m_listIndex > index)
        --m_listIndex;
    if (m_listIndex < 0) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(m_listIndex);
    }
}

void VbListBox::Clear() {
    QSignalBlocker block(this);
    clear();
    m_listIndex = -1;
}

QString VbListBox::List(int index) const {
    QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void VbListBox::setList(int index, const QString& text) {
    if (QListWidgetItem* it = item(index)) it->setText(text);
}

void VbListBox::setListIndex(int index) {
    if (index < -1 || index >= count()) return;
    m_codeChange = true;
    if (index < 0) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(index);
    }
    m_codeChange = false;
    m_listIndex = index;
    if (onClick && !isBeingDestroyed(this)) onClick();
}

int VbListBox::TopIndex() const {
    QModelIndex i = indexAt(QPoint(1, 1));
    return i.isValid() ? i.row() : 0;
}

void VbListBox::setTopIndex(int index) {
    if (QListWidgetItem* it = item(index)) scrollToItem(it, QAbstractItemView::PositionAtTop);
}

void VbListBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // A right press keeps the selection.
        e->accept();
        if (onRightPress && !isBeingDestroyed(this)) onRightPress();
        return;
    }
    QListWidget::mousePressEvent(e);
}

// ---- ComboBox ----

VbComboBox::VbComboBox(QWidget* parent)
    : VbControl<QComboBox>(parent) {
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_codeChange && onClick && !isBeingDestroyed(this)) onClick();
    });
}

void VbComboBox::AddItem(const QString& item) {
    QSignalBlocker block(this);
    addItem(item);
}

void VbComboBox::setListIndex(int index) {
    if (index < -1 || index >= count()) return;
    {
        QSignalBlocker block(this);
        setCurrentIndex(index);
    }
    if (onClick && !isBeingDestroyed(this)) onClick();
}

void VbComboBox::setText_(const QString& t) {
    QSignalBlocker block(this);
    int i = findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i < 0) {
        addItem(t);
        i = count() - 1;
    }
    setCurrentIndex(i);
}

// ---- Timer ----

VbTimer::VbTimer(QObject* parent)
    : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VbTimer::fire);
}

void VbTimer::setEnabled(bool e) {
    m_enabled = e;
    restart();
}

void VbTimer::setInterval(int ms) {
    m_interval = std::max(0, ms);
    restart();
}

void VbTimer::restart() {
    m_timer.stop();
    if (m_enabled && m_interval > 0) m_timer.start(m_interval);
}

void VbTimer::fire() {
    if (m_inTick) return;
    m_inTick = true;
    if (onTimer && !isBeingDestroyed(this)) onTimer();
    m_inTick = false;
}

} // namespace plat
