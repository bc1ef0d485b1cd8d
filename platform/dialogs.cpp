#include "platform/dialogs.h"

#include "platform/controls.h"

#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace plat {

namespace {

// The screen's twips per device-independent pixel, the same fixed factor the forms use.
constexpr int kTwipsPerPixel = 15;

QMessageBox::StandardButton standardButton(int result) {
    switch (result) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon icon(int style) {
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

bool haveWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

std::vector<int> msgButtons(int style) {
    switch (style & 0x0F) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        return {vbOK};
    }
}

int msgDismissResult(int style) {
    const std::vector<int> b = msgButtons(style);
    if (std::find(b.begin(), b.end(), vbCancel) != b.end()) return vbCancel;
    if (std::find(b.begin(), b.end(), vbNo) != b.end()) return vbNo;
    return b.front();
}

int msgDefaultResult(int style) {
    const std::vector<int> b = msgButtons(style);
    const std::size_t index = static_cast<std::size_t>((style >> 8) & 0x3);
    return index < b.size() ? b[index] : b.front();
}

// ---- QtDialogs ----

int QtDialogs::message(const MessageRequest& r) {
    if (!haveWidgets()) {
        qWarning("Message box without a GUI: %s", qUtf8Printable(r.text));
        return msgDismissResult(r.style);
    }
    // On the heap and watched: the nested loop may close the parent window, which deletes its
    // children, and a box on the stack would then be deleted twice.
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(boxTitle(r.title));
    box->setTextFormat(Qt::PlainText); // "<" in a message is text, never markup
    box->setText(r.text);
    box->setIcon(icon(r.style));

    const std::vector<int> results = msgButtons(r.style);
    std::vector<QPushButton*> buttons;
    for (int result : results)
        buttons.push_back(box->addButton(standardButton(result)));
    auto buttonFor = [&](int result) {
        auto it = std::find(results.begin(), results.end(), result);
        return buttons[static_cast<std::size_t>(it - results.begin())];
    };
    box->setDefaultButton(buttonFor(msgDefaultResult(r.style)));
    // Set explicitly rather than left to Qt's guess from the button roles, so the close box and
    // Escape give msgDismissResult for every style, the same answer the scripted boxes give.
    box->setEscapeButton(buttonFor(msgDismissResult(r.style)));

    box->exec();
    if (!box) return msgDismissResult(r.style);
    int answer = msgDismissResult(r.style);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box->clickedButton() == buttons[i]) answer = results[i];
    delete box;
    return answer;
}

std::optional<QString> QtDialogs::input(const InputRequest& r) {
    if (!haveWidgets()) {
        qWarning("Input box without a GUI: %s", qUtf8Printable(r.prompt));
        return std::nullopt;
    }
    QWidget* parent = QApplication::activeWindow();
    QPointer<QInputDialog> dlg = new QInputDialog(parent);
    dlg->setInputMode(QInputDialog::TextInput);
    dlg->setWindowTitle(boxTitle(r.title));
    dlg->setLabelText(r.prompt);
    dlg->setTextValue(r.defaultText);
    for (QLabel* label : dlg->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);

    if (r.xTwips >= 0 || r.yTwips >= 0) {
        // A given coordinate places the window's outer top left; a missing one falls back to
        // centred across and a third of the way down, where the original put it.
        dlg->adjustSize();
        QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        const QSize size = dlg->size();
        const int x = r.xTwips >= 0 ? r.xTwips / kTwipsPerPixel
                                    : avail.x() + (avail.width() - size.width()) / 2;
        const int y = r.yTwips >= 0 ? r.yTwips / kTwipsPerPixel
                                    : avail.y() + (avail.height() - size.height()) / 3;
        dlg->move(x, y); // sets WA_Moved, so QDialog does not re-centre it on the parent
    }

    const int rc = dlg->exec();
    if (!dlg) return std::nullopt;
    std::optional<QString> out;
    if (rc == QDialog::Accepted) out = dlg->textValue();
    delete dlg;
    return out;
}

std::optional<ColourAnswer> QtDialogs::chooseColour(const ColourRequest& r) {
    if (!haveWidgets()) {
        qWarning("Colour dialog without a GUI");
        return std::nullopt;
    }
    // Qt's custom colours are shared by the whole process and saved by Qt at exit; ours live
    // in the request alone, so Qt's are put back whatever happens.
    CustomColours before{};
    for (int i = 0; i < 16; ++i) {
        before[std::size_t(i)] = fromQColor(QColorDialog::customColor(i));
        QColorDialog::setCustomColor(i, vbColor(r.custom[std::size_t(i)]));
    }
    QWidget* parent = r.owner ? r.owner : QApplication::activeWindow();
    QPointer<QColorDialog> dlg = new QColorDialog(parent);
    dlg->setOption(QColorDialog::DontUseNativeDialog);
    dlg->setWindowModality(Qt::WindowModal);
    if (!r.title.isEmpty()) dlg->setWindowTitle(r.title);
    dlg->setCurrentColor(vbColor(r.initial));

    const int rc = dlg->exec();
    std::optional<ColourAnswer> out;
    if (dlg && rc == QDialog::Accepted) {
        ColourAnswer a;
        a.colour = fromQColor(dlg->selectedColor());
        for (int i = 0; i < 16; ++i)
            a.custom[std::size_t(i)] = fromQColor(QColorDialog::customColor(i));
        out = a;
    }
    delete dlg;
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, vbColor(before[std::size_t(i)]));
    return out;
}

// ---- ScriptedDialogs ----

void ScriptedDialogs::answer(int result) {
    messageAnswers_.push_back(result);
}

void ScriptedDialogs::answerInput(std::optional<QString> text) {
    inputAnswers_.push_back({!text.has_value(), text.value_or(QString())});
}

void ScriptedDialogs::answerColour(std::optional<uint32_t> colour,
                                   std::optional<CustomColours> custom) {
    colourAnswers_.push_back({colour, custom});
}

void ScriptedDialogs::unscripted(const QString& text) {
    if (onUnscripted)
        onUnscripted(text);
    else
        qWarning("Unscripted box: %s", qUtf8Printable(text));
}

int ScriptedDialogs::message(const MessageRequest& r) {
    shown.push_back({Shown::Message, r.text, r.title, r.style, {}, 0, {}});
    if (messageAnswers_.empty()) {
        unscripted(r.text);
        return msgDismissResult(r.style);
    }
    const int a = messageAnswers_.front();
    messageAnswers_.pop_front();
    const std::vector<int> b = msgButtons(r.style);
    if (onMismatch && std::find(b.begin(), b.end(), a) == b.end()) onMismatch(r.text, a);
    return a;
}

std::optional<QString> ScriptedDialogs::input(const InputRequest& r) {
    shown.push_back({Shown::Input, r.prompt, r.title, 0, r.defaultText, 0, {}});
    if (inputAnswers_.empty()) {
        unscripted(r.prompt);
        return std::nullopt;
    }
    const InputAnswer a = inputAnswers_.front();
    inputAnswers_.pop_front();
    if (a.cancel) return std::nullopt;
    return a.text;
}

std::optional<ColourAnswer> ScriptedDialogs::chooseColour(const ColourRequest& r) {
    shown.push_back({Shown::Colour, {}, r.title, 0, {}, r.initial, r.custom});
    if (colourAnswers_.empty()) {
        unscripted(QStringLiteral("colour dialog"));
        return std::nullopt;
    }
    const ColourScript a = colourAnswers_.front();
    colourAnswers_.pop_front();
    if (!a.colour) return std::nullopt;
    return ColourAnswer{*a.colour, a.custom.value_or(r.custom)};
}

// ---- the current service and the helpers ----

namespace {

Dialogs* g_dialogs = nullptr; // nullptr means the default

Dialogs& defaultDialogs() {
    static QtDialogs d;
    return d;
}

} // namespace

Dialogs& dialogs() {
    return g_dialogs ? *g_dialogs : defaultDialogs();
}

void setDialogs(Dialogs* d) {
    g_dialogs = d;
}

QString boxTitle(const QString& title) {
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

int MsgBox(const QString& text, int style, const QString& title) {
    return dialogs().message({text, style, boxTitle(title)});
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                 int xTwips, int yTwips) {
    return dialogs()
        .input({prompt, boxTitle(title), defaultText, xTwips, yTwips})
        .value_or(QString());
}

std::optional<ColourAnswer> ChooseColor(const ColourRequest& r) {
    return dialogs().chooseColour(r);
}

} // namespace plat
