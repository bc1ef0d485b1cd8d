#include "velmora/files/loading_dialog.h"

#include "velmora/shared/forms.h"
#include "velmora/shell/fmloading.h"

namespace velmora::files {

LoadingDialog::LoadingDialog(const QString& caption, const QString& label) {
    FmLoading& dialog = *forms::FmLoading;
    m_dialog = &dialog;
    dialog.ProgressBar1->setMin(0);
    dialog.Show();
    dialog.setCaption(caption);
    dialog.Label1->setCaption(label);
    // The command lets no window message run while it works, so the dialog paints now.
    dialog.Refresh();
}

LoadingDialog::~LoadingDialog() {
    close();
}

void LoadingDialog::setMax(double max) {
    if (m_dialog) m_dialog->ProgressBar1->setMax(max);
}

void LoadingDialog::setValue(double value) {
    if (m_dialog) m_dialog->ProgressBar1->setValue(value);
}

void LoadingDialog::close() {
    if (!m_dialog) return;
    m_dialog = nullptr;
    forms::FmLoading.unload();
}

} // namespace velmora::files
