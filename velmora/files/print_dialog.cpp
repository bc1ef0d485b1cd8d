#include "velmora/files/print_dialog.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "platform/vbform.h"

#include <QApplication>
#include <algorithm>
#include <optional>
#include <vector>

namespace velmora {

namespace {

int16_t toInt16(int v) {
    return int16_t(std::clamp(v, -32768, 32767));
}

// While an unowned dialog is up the program's windows take no input: each loaded window that is
// visible and enabled is disabled, and exactly those are enabled again afterwards, so a window
// that was hidden or disabled before keeps its state.
class DisabledForms {
public:
    DisabledForms() {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* form = qobject_cast<plat::VbForm*>(w);
            if (!form || !form->isLoaded() || !form->Visible()) continue;
            // The form's own switch: a window inside the disabled main window still counts as
            // enabled when nobody disabled it.
            if (!plat::ownEnabled(form)) continue;
            m_forms.push_back(form);
        }
        for (const QPointer<plat::VbForm>& f : m_forms)
            f->setEnabled(false);
    }
    ~DisabledForms() {
        for (const QPointer<plat::VbForm>& f : m_forms)
            if (f) f->setEnabled(true);
    }
    DisabledForms(const DisabledForms&) = delete;
    DisabledForms& operator=(const DisabledForms&) = delete;

private:
    std::vector<QPointer<plat::VbForm>> m_forms;
};

} // namespace

int32_t cPrnDlg::PrintFlag(int index) const {
    return validFlagIndex(index) ? m_flags[size_t(index)] : 0;
}

bool cPrnDlg::setPrintFlag(int index, int32_t value) {
    if (!validFlagIndex(index)) return false;
    m_flags[size_t(index)] = value;
    return true;
}

uint32_t cPrnDlg::dialogFlags() const {
    if (m_style == 1) return plat::PD_PRINTSETUP;
    uint32_t flags = 0;
    for (int32_t f : m_flags)
        flags |= uint32_t(f);
    return flags;
}

bool cPrnDlg::ShowPrinterDialog() {
    std::optional<DisabledForms> disabled;
    if (!m_owner) disabled.emplace();

    plat::VbPrinter& printer = plat::Printer();
    plat::PrintRequest request;
    request.flags = dialogFlags();
    request.current = printer.settings();
    request.printers = plat::PrinterService::instance().printers();
    request.fromPage = m_fromPage;
    request.toPage = m_toPage;
    request.minPage = m_minPage;
    request.maxPage = m_maxPage;
    request.copies = m_copies;
    request.owner = m_owner;

    const std::optional<plat::PrintAnswer> answer = plat::dialogs().printDialog(request);
    if (!answer) return false;

    // Another printer chosen: it becomes the printer object when it is installed. Names are
    // compared whole and without regard to case, so a long printer name or one in mixed case
    // still finds its printer.
    const QString chosen = answer->chosen.printer.deviceName;
    if (!chosen.isEmpty() && chosen != printer.DeviceName()) {
        for (const plat::PrinterIdentity& p : request.printers)
            if (p.deviceName.compare(chosen, Qt::CaseInsensitive) == 0) {
                printer.selectPrinter(p);
                break;
            }
    }
    // A setting the printer refuses is skipped; the others still apply.
    const plat::PrinterSettings& s = answer->chosen;
    printer.setCopies(s.copies);
    printer.setDuplex(s.duplex);
    printer.setOrientation(s.orientation);
    printer.setPaperSize(s.paperSize);
    printer.setPrintQuality(s.printQuality);
    printer.setColorMode(s.colorMode);
    printer.setPaperBin(s.paperBin);

    m_fromPage = toInt16(answer->fromPage);
    m_toPage = toInt16(answer->toPage);
    m_minPage = toInt16(answer->minPage);
    m_maxPage = toInt16(answer->maxPage);
    m_copies = toInt16(answer->copies);
    return true;
}

} // namespace velmora
