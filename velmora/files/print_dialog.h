#pragma once

// The print dialog of the print commands: shows the dialog for the program's printer object and
// carries the choices (printer, copies, duplex, orientation, paper, quality, colour, bin) back
// into it. One instance per command: set the flags and pages, ShowPrinterDialog, read Copies,
// Free.

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

namespace velmora {

class cPrnDlg {
public:
    static constexpr int kFlagCount = 21;

    // The window that owns the dialog; without one every visible, enabled window of the program
    // is disabled while the dialog is up.
    void setParent(QWidget* owner) { m_owner = owner; }

    // 1: the page set-up variant; anything else: the print dialog with the flag list.
    int32_t Style() const { return m_style; }
    void setStyle(int32_t style) { m_style = style; }

    // Flag list entries 0..20; the dialog gets their OR. Outside 0..20 nothing is stored
    // (false) and reading gives 0.
    int32_t PrintFlag(int index) const;
    bool setPrintFlag(int index, int32_t value);
    static bool validFlagIndex(int index) { return index >= 0 && index < kFlagCount; }

    int16_t FromPage() const { return m_fromPage; }
    int16_t ToPage() const { return m_toPage; }
    int16_t MinPage() const { return m_minPage; }
    int16_t MaxPage() const { return m_maxPage; }
    int16_t Copies() const { return m_copies; }
    void setFromPage(int16_t v) { m_fromPage = v; }
    void setToPage(int16_t v) { m_toPage = v; }
    void setMinPage(int16_t v) { m_minPage = v; }
    void setMaxPage(int16_t v) { m_maxPage = v; }
    void setCopies(int16_t v) { m_copies = v; }

    // The flags the dialog is shown with: the set-up flag for style 1, else the flag list's OR.
    uint32_t dialogFlags() const;

    // Runs the dialog. Confirmed (true): the chosen printer becomes the printer object's when
    // an installed printer has that name, the chosen settings are applied to it (each one the
    // printer refuses is skipped) and the pages and Copies come back from the dialog.
    // Cancelled (false): nothing changes.
    bool ShowPrinterDialog();
    // Nothing to release; callers call it before they drop the instance.
    void Free() {}

private:
    QPointer<QWidget> m_owner;
    std::array<int32_t, kFlagCount> m_flags{};
    int16_t m_fromPage = 0;
    int16_t m_toPage = 0;
    int16_t m_minPage = 1;
    int16_t m_maxPage = 9999;
    int16_t m_copies = 0;
    int32_t m_style = 0;
};

} // namespace velmora
