#pragma once

// The standard controls as the program uses them, as thin layers over Qt widgets:
// - Visible/Enabled are the control's own flags, not inherited from hidden parents;
// - handlers run synchronously, also when code changes a value (a check box set by code runs
//   its Click handler, a list index set by code runs Click), and may nest;
// - geometry in twips inside the form's client area;
// - colours as 0x00BBGGRR values that read back exactly.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace plat {

// 0x00BBGGRR, or 0x800000nn for a system colour (resolved from a fixed classic table so that a
// dark desktop theme does not change the program's colours).
QColor vbColor(uint32_t value);
uint32_t fromQColor(const QColor& c);

// Own visibility and enabled state of any widget (not those of its ancestors).
bool ownVisible(const QWidget* w);
bool ownEnabled(const QWidget* w);

// Position in twips relative to the parent.
void moveTwips(QWidget* w, double left, double top, double width, double height);
double leftTwips(const QWidget* w);
double topTwips(const QWidget* w);
double widthTwips(const QWidget* w);
double heightTwips(const QWidget* w);

// The Tag of any widget or form.
QString tagOf(const QObject* o);
void setTagOf(QObject* o, const QString& tag);

// Common surface of the controls.
template <class Base> class VbControl : public Base {
public:
    using Base::Base;
    bool Visible() const { return ownVisible(this); }
    void setVisible_(bool v) { Base::setVisible(v); }
    bool Enabled() const { return ownEnabled(this); }
    void setEnabled_(bool e) { Base::setEnabled(e); }
    void Move(double l, double t, double w, double h) { moveTwips(this, l, t, w, h); }
    double Left() const { return leftTwips(this); }
    double Top() const { return topTwips(this); }
    double Width() const { return widthTwips(this); }
    double Height() const { return heightTwips(this); }
    void setLeft(double v) { Move(v, Top(), Width(), Height()); }
    void setTop(double v) { Move(Left(), v, Width(), Height()); }
    void setWidth(double v) { Move(Left(), Top(), v, Height()); }
    void setHeight(double v) { Move(Left(), Top(), Width(), v); }
    // The Tag is a dynamic property, so that code walking a window's widgets (captions from
    // the language table) finds it on any control.
    QString Tag() const { return plat::tagOf(this); }
    void setTag(const QString& t) { plat::setTagOf(this, t); }
};

// Colours kept as set, applied through the palette.
class ColorHolder {
public:
    uint32_t ForeColor() const { return m_fore; }
    uint32_t BackColor() const { return m_back; }

protected:
    void applyColors(QWidget* w, QPalette::ColorRole foreRole, QPalette::ColorRole backRole);
    uint32_t m_fore = 0x80000012; // button text
    uint32_t m_back = 0x8000000F; // button face
};

class VbLabel : public VbControl<QLabel>, public ColorHolder {
    Q_OBJECT
public:
    explicit VbLabel(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& c) { setText(c); }
    void setForeColor(uint32_t c);
    void setBackColor(uint32_t c);
    // BackStyle 0 transparent, 1 opaque.
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int s);
    std::function<void()> onClick;
    std::function<void()> onDblClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    int m_backStyle = 1;
};

class VbTextBox : public VbControl<QLineEdit>, public ColorHolder {
    Q_OBJECT
public:
    explicit VbTextBox(QWidget* parent = nullptr, const QString& text = {});
    QString Text() const { return text(); }
    void setText_(const QString& t) { setText(t); }
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool l) { setReadOnly(l); }
    void setForeColor(uint32_t c);
    void setBackColor(uint32_t c);

    // Change runs on every real change of the text, typed or set by code.
    std::function<void()> onChange;
    // KeyPress gets the character code; setting it to 0 swallows the key. Once a key filter is
    // set, pasting and dropping are refused too, so the filter cannot be bypassed.
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void()> onLostFocus;
    std::function<void()> onGotFocus;
    // A right click shows this instead of the edit menu (nothing when empty).
    std::function<void()> onRightClick;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;

private:
    bool m_inLostFocus = false;
};

class VbCheckBox : public VbControl<QCheckBox> {
    Q_OBJECT
public:
    explicit VbCheckBox(QWidget* parent = nullptr, const QString& caption = {});
    // 0 unchecked, 1 checked, 2 grayed.
    int Value() const;
    void setValue(int v);
    QString Caption() const { return text(); }
    void setCaption(const QString& c) { setText(c); }
    std::function<void()> onClick;
};

class VbOptionButton : public VbControl<QRadioButton> {
    Q_OBJECT
public:
    explicit VbOptionButton(QWidget* parent = nullptr, const QString& caption = {});
    bool Value() const { return isChecked(); }
    void setValue(bool v) { setChecked(v); }
    QString Caption() const { return text(); }
    void setCaption(const QString& c) { setText(c); }
    std::function<void()> onClick;
};

class VbCommandButton : public VbControl<QPushButton> {
    Q_OBJECT
public:
    explicit VbCommandButton(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& c) { setText(c); }
    // Value = true presses the button by code.
    void setValue(bool pressed);
    std::function<void()> onClick;
};

class VbListBox : public VbControl<QListWidget> {
    Q_OBJECT
public:
    explicit VbListBox(QWidget* parent = nullptr);
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    void setList(int index, const QString& text);
    // Selected index, -1 for none. Setting it by code runs Click.
    int ListIndex() const { return m_listIndex; }
    void setListIndex(int index);
    int TopIndex() const;
    void setTopIndex(int index);
    std::function<void()> onClick;
    std::function<void()> onRightPress;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    void userRowChanged(int row);
    int m_listIndex = -1;
    bool m_codeChange = false;
};

class VbComboBox : public VbControl<QComboBox> {
    Q_OBJECT
public:
    explicit VbComboBox(QWidget* parent = nullptr);
    void AddItem(const QString& item);
    void Clear() { clear(); }
    int ListCount() const { return count(); }
    QString List(int index) const { return itemText(index); }
    int ListIndex() const { return currentIndex(); }
    // Setting the index by code runs Click, as a user's choice does.
    void setListIndex(int index);
    QString Text() const { return currentText(); }
    // Chooses the item with this text; a text that is not listed is added first, so that it
    // is kept (a stored font that this machine lacks).
    void setText_(const QString& t);
    std::function<void()> onClick;

private:
    bool m_codeChange = false;
};

// Interval timer on the user-interface thread. Setting Interval restarts it; a tick whose
// predecessor is still running (inside a nested wait) is skipped.
class VbTimer : public QObject {
    Q_OBJECT
public:
    explicit VbTimer(QObject* parent = nullptr);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool e);
    int Interval() const { return m_interval; }
    void setInterval(int ms);
    std::function<void()> onTimer;
    // Runs one tick now, as the timer would (tests drive acquisition this way).
    void fire();

private:
    void restart();
    QTimer m_timer;
    bool m_enabled = false;
    bool m_inTick = false;
    int m_interval = 0;
};

} // namespace plat
