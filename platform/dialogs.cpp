#include "platform/dialogs.h"

#include "platform/controls.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

// ---- print dialogs (printing) ----
#include "platform/printer.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyleOptionComboBox>
// ---- end of print dialogs ----

// ---- file dialogs (data files) ----
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
// ---- end of file dialogs ----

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
    // ---- four-button question (install) ----
    case vbYesToAll:
        return QMessageBox::YesToAll;
    case vbNoToAll:
        return QMessageBox::NoToAll;
    // ---- end of four-button question ----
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

// What a title bar shows beside the title: the window icon and three title buttons (about 100
// px), and the few pixels of padding a window manager that centres the title over the whole bar
// keeps around it.
constexpr int kTitleBarControls = 110;

// The width a box needs for the desktop to show its title whole: the title in a bold variant of
// the title font beside the title bar's controls, at most the screen's width.
int titleBarWidth(const QWidget* box) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int need = QFontMetrics(font).horizontalAdvance(box->windowTitle()) + kTitleBarControls;
    const QScreen* screen = box->screen();
    return screen ? std::min(need, screen->availableGeometry().width()) : need;
}

// Keeps a new message box or input box at least as wide as its title needs, by an item of no
// height and that width in its layout: the layout goes on sizing the box (the message box sizes
// itself from its layout and would override a minimum width set from outside), and a box whose
// text is wider than its title keeps its size.
void fitTitle(QWidget* box) {
    // The input box builds its layout only when first measured.
    (void)box->minimumSizeHint();
    QLayout* layout = box->layout();
    if (!layout) return;
    const QMargins margins = layout->contentsMargins();
    auto* room = new QSpacerItem(std::max(0, titleBarWidth(box) - margins.left() - margins.right()),
                                 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    else
        layout->addItem(room); // the input box's column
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
    // ---- four-button question (install) ----
    case vbYesNoToAll:
        return {vbYes, vbYesToAll, vbNo, vbNoToAll};
    // ---- end of four-button question ----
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
    // A box asked while a window that stays on top is up (a start-up splash) would open behind
    // it, where its question cannot be read; it stays on top as well.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            box->setWindowFlag(Qt::WindowStaysOnTopHint);
            break;
        }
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
    // Qt leaves room for the title in a plain font only, and window managers draw it bold.
    fitTitle(box);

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
    // The box is sized for its prompt and field; a longer title would show cut.
    fitTitle(dlg);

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

void ScriptedDialogs::answerEvery(const QString& textStart, int result) {
    standingAnswers_.emplace_back(textStart, result);
}

int ScriptedDialogs::message(const MessageRequest& r) {
    if (onMessage) onMessage(r);
    for (const auto& [start, result] : standingAnswers_)
        if (r.text.startsWith(start)) {
            standingShown.push_back({Shown::Message, r.text, r.title, r.style, {}, 0, {}});
            return result;
        }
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

// ---- print dialogs (printing) ----

namespace {

// A combo box at least as wide as its longest entry needs in the font it draws with (fallback
// fonts for Chinese included), beside its arrow and frame.
void widenToLongestEntry(QComboBox* combo) {
    if (!combo) return;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                       QStyle::SC_ComboBoxEditField, combo);
    const int around = combo->width() - field.width();
    const QFontMetrics m(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, m.horizontalAdvance(combo->itemText(i)));
    combo->setMinimumWidth(std::max(combo->minimumWidth(), widest + around + 4));
}

} // namespace

std::optional<PrintAnswer> QtDialogs::printDialog(const PrintRequest& r) {
    if (!haveWidgets()) {
        qWarning("Print dialog without a GUI");
        return std::nullopt;
    }
    QPrinter printer(QPrinter::HighResolution);
    const QString name = r.current.printer.deviceName;
    for (const PrinterIdentity& p : r.printers)
        if (p.deviceName == name && name != PrinterService::pdfPrinter().deviceName)
            printer.setPrinterName(name);
    applyToQPrinter(printer, r.current);
    printer.setCopyCount(std::max(1, r.copies));

    // The program disables its windows while an unowned print dialog is up; a dialog that
    // belonged to a disabled window would be disabled with it. Without a parent it is modal to
    // the whole application.
    QWidget* parent = r.owner ? r.owner : QApplication::activeWindow();
    if (parent && !parent->isEnabled()) parent = nullptr;
    bool accepted = false;
    if (r.flags & PD_PRINTSETUP) {
        QPointer<QPageSetupDialog> dlg = new QPageSetupDialog(&printer, parent);
        accepted = dlg->exec() == QDialog::Accepted && dlg;
        delete dlg;
    } else {
        // The PDF folder is no printer Qt knows: the dialog's own PDF entry stands for it, under
        // the name the program lists it by.
        const bool pdfStandIn =
            !PrinterService::pdfDir().isEmpty() && name == PrinterService::pdfPrinter().deviceName;
        if (pdfStandIn) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(
                QDir(PrinterService::pdfDir()).filePath(QStringLiteral("print.pdf")));
        }
        QPointer<QPrintDialog> dlg = new QPrintDialog(&printer, parent);
        // The list is as wide as its longest entry, which a translated "Print to File (PDF)" can
        // make wider than Qt's own layout leaves it; the entries come as the dialog is shown.
        if (auto* list = dlg->findChild<QComboBox*>(QStringLiteral("printers"))) {
            const auto widen = [list] { widenToLongestEntry(list); };
            QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, widen);
            QObject::connect(list->model(), &QAbstractItemModel::dataChanged, list, widen);
            widen();
        }
        // The dialog fills its list as it is shown.
        if (pdfStandIn)
            QTimer::singleShot(0, dlg, [dlg, name] {
                if (auto* list = dlg->findChild<QComboBox*>(QStringLiteral("printers")))
                    for (int i = 0; i < list->count(); ++i)
                        if (list->itemText(i) == QPrintDialog::tr("Print to File (PDF)"))
                            list->setItemText(i, name);
            });
        QAbstractPrintDialog::PrintDialogOptions options = dlg->options();
        // The PDF entry stays offered when it stands for the PDF folder.
        options.setFlag(QAbstractPrintDialog::PrintToFile,
                        pdfStandIn || !(r.flags & PD_HIDEPRINTTOFILE));
        options.setFlag(QAbstractPrintDialog::PrintPageRange, !(r.flags & PD_NOPAGENUMS));
        options.setFlag(QAbstractPrintDialog::PrintSelection, !(r.flags & PD_NOSELECTION));
        options.setFlag(QAbstractPrintDialog::PrintCurrentPage, false);
        // The page limits first: setting them offers the page range again.
        if (r.minPage >= 1 && r.minPage <= r.maxPage) dlg->setMinMax(r.minPage, r.maxPage);
        dlg->setOptions(options);
        accepted = dlg->exec() == QDialog::Accepted && dlg;
        delete dlg;
    }
    if (!accepted) return std::nullopt;

    PrintAnswer a;
    a.chosen = settingsFromQPrinter(printer, r.current);
    a.fromPage = r.fromPage;
    a.toPage = r.toPage;
    a.minPage = r.minPage;
    a.maxPage = r.maxPage;
    a.copies = a.chosen.copies;
    return a;
}

void ScriptedDialogs::answerPrint(std::function<void(PrintAnswer&)> edit) {
    printAnswers_.push_back({false, std::move(edit)});
}

void ScriptedDialogs::cancelPrint() {
    printAnswers_.push_back({true, {}});
}

std::optional<PrintAnswer> ScriptedDialogs::printDialog(const PrintRequest& r) {
    printShown.push_back(r);
    if (printAnswers_.empty()) {
        unscripted(QStringLiteral("print dialog"));
        return std::nullopt;
    }
    const PrintScript script = printAnswers_.front();
    printAnswers_.pop_front();
    if (script.cancel) return std::nullopt;
    PrintAnswer a;
    a.chosen = r.current;
    a.fromPage = r.fromPage;
    a.toPage = r.toPage;
    a.minPage = r.minPage;
    a.maxPage = r.maxPage;
    a.copies = std::max(1, r.copies);
    a.chosen.copies = a.copies;
    if (script.edit) script.edit(a);
    return a;
}

// ---- end of print dialogs ----

// ---- file dialogs (data files) ----

namespace {

// The patterns of a type, each in both letter cases ("*.txt *.TXT"), since the names on this
// system's disks keep their case.
QStringList filePatterns(const FileFilter& f) {
    QStringList out;
    const QStringList given =
        f.patterns.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    for (const QString& p : given)
        for (const QString& variant : {p, p.toLower(), p.toUpper()})
            if (!out.contains(variant)) out << variant;
    return out;
}

// The extension a type's first pattern names ("*.xls" gives "xls"); empty for "*" or "*.*".
QString filterSuffix(const FileFilter& f) {
    const QStringList patterns = filePatterns(f);
    if (patterns.isEmpty()) return {};
    const QString first = patterns.first();
    const qsizetype dot = first.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    const QString ext = first.mid(dot + 1);
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?')))
        return {};
    return ext;
}

} // namespace

std::optional<FileDialogAnswer> QtDialogs::chooseFile(const FileDialogRequest& r) {
    if (!haveWidgets()) {
        qWarning("File dialog without a GUI: %s", qUtf8Printable(r.title));
        return std::nullopt;
    }
    const bool save = r.mode == FileDialogRequest::Save;
    QWidget* parent = r.owner ? r.owner : QApplication::activeWindow();
    QPointer<QFileDialog> dlg = new QFileDialog(parent, r.title);
    dlg->setOption(QFileDialog::DontUseNativeDialog);
    // The list shows the type names as the program gives them; the patterns stay behind them.
    dlg->setOption(QFileDialog::HideNameFilterDetails);
    dlg->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg->setOption(QFileDialog::DontConfirmOverwrite, !(save && r.overwritePrompt));

    QStringList names;
    for (const FileFilter& f : r.filters)
        names << f.name + QStringLiteral(" (") + filePatterns(f).join(QLatin1Char(' ')) +
                     QLatin1Char(')');
    // The type list shows the names without their patterns, and the dialog reports a choice
    // by the text shown, so either form names a type.
    auto indexOfType = [names, &r](const QString& text) {
        for (int i = 0; i < int(names.size()); ++i)
            if (names[i] == text || r.filters[size_t(i)].name.simplified() == text.simplified())
                return i;
        return -1;
    };
    auto suffixFor = [&r](int index) {
        if (index < 0 || index >= int(r.filters.size())) return r.defaultSuffix;
        const QString ext = filterSuffix(r.filters[size_t(index)]);
        return ext.isEmpty() ? r.defaultSuffix : ext;
    };
    if (!names.isEmpty()) {
        dlg->setNameFilters(names);
        const int start = std::clamp(r.filterIndex, 1, int(names.size())) - 1;
        dlg->selectNameFilter(names[start]);
        if (save) dlg->setDefaultSuffix(suffixFor(start));
        if (save)
            QObject::connect(dlg.data(), &QFileDialog::filterSelected, dlg.data(),
                             [dlg, indexOfType, suffixFor](const QString& chosen) {
                                 dlg->setDefaultSuffix(suffixFor(indexOfType(chosen)));
                             });
    } else if (save) {
        dlg->setDefaultSuffix(r.defaultSuffix);
    }
    dlg->setDirectory(r.folder.isEmpty() ? QDir::currentPath() : r.folder);
    if (!r.defaultName.isEmpty()) dlg->selectFile(r.defaultName);

    const int rc = dlg->exec();
    std::optional<FileDialogAnswer> out;
    if (dlg && rc == QDialog::Accepted && !dlg->selectedFiles().isEmpty()) {
        FileDialogAnswer a;
        a.path = dlg->selectedFiles().constFirst();
        a.filterIndex = names.isEmpty() ? 1 : indexOfType(dlg->selectedNameFilter()) + 1;
        if (a.filterIndex < 1) a.filterIndex = 1;
        out = a;
    }
    delete dlg;
    return out;
}

void ScriptedDialogs::answerFile(std::optional<FileDialogAnswer> answer) {
    fileAnswers_.push_back({!answer.has_value(), answer.value_or(FileDialogAnswer{})});
}

std::optional<FileDialogAnswer> ScriptedDialogs::chooseFile(const FileDialogRequest& r) {
    fileShown.push_back(r);
    if (fileAnswers_.empty()) {
        unscripted(QStringLiteral("file dialog: ") + r.title);
        return std::nullopt;
    }
    const FileScript a = fileAnswers_.front();
    fileAnswers_.pop_front();
    if (a.cancel) return std::nullopt;
    return a.answer;
}

// ---- end of file dialogs ----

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

namespace {
QString& storedApplicationTitle() {
    static QString title;
    return title;
}
} // namespace

void setApplicationTitle(const QString& title) {
    storedApplicationTitle() = title;
}

QString applicationTitle() {
    const QString& title = storedApplicationTitle();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QString boxTitle(const QString& title) {
    return title.isEmpty() ? applicationTitle() : title;
}

void setNoTitleText(QWidget* window) {
    window->setWindowTitle(QStringLiteral(" "));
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

// ---- file dialogs (data files) ----
std::optional<FileDialogAnswer> ChooseFile(const FileDialogRequest& r) {
    return dialogs().chooseFile(r);
}
// ---- end of file dialogs ----

} // namespace plat
