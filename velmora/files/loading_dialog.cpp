#include "velmora/files/loading_dialog.h"

#include "platform/controls.h"
#include "platform/vbform.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/fmloading.h"

#include <QBoxLayout>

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

void LoadingDialog::setCancel(std::function<void()> onCancel) {
    if (!m_dialog) return;
    if (!m_cancel) {
        auto* box = qobject_cast<QBoxLayout*>(m_dialog->client()->layout());
        if (!box) return;
        QString caption = Module1.lang_text(kIdCancel);
        // A language file without this line still gives a usable button.
        if (caption.isEmpty()) caption = QStringLiteral("Cancel");
        m_cancel = new plat::VbCommandButton(m_dialog->client(), caption);
        m_cancel->setObjectName(QStringLiteral("cmdCancel"));
        box->addWidget(m_cancel, 0, Qt::AlignRight);
        // The dialog has a fixed size; it grows by the button's row.
        m_height = m_dialog->Height();
        const double extra = plat::pxToTwips(m_cancel->sizeHint().height() + box->spacing());
        m_dialog->MoveFixedCentred(m_dialog->Width(), m_height + extra);
        m_cancel->show();
    }
    m_cancel->onClick = std::move(onCancel);
    m_dialog->Refresh();
}

void LoadingDialog::close() {
    if (!m_dialog) return;
    if (m_cancel) {
        m_cancel->onClick = {};
        delete m_cancel.data();
        m_dialog->MoveFixedCentred(m_dialog->Width(), m_height);
    }
    m_dialog = nullptr;
    forms::FmLoading.unload();
}

} // namespace velmora::files
