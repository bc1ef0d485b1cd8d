/*
 * Runs a dialog modally, through a replaceable runner when one is set and otherwise through
 * QDialog::exec.
 */
#include "kavex/graph/modal.h"

namespace kavex {

namespace {
ModalRunner& runner() {
    // A function-local static, created on first use and shared by both functions.
    static ModalRunner r;
    return r;
}
} // namespace

int runModal(QDialog& dialog) {
    // An empty runner falls back to the dialog's own exec.
    if (runner()) return runner()(dialog);
    return dialog.exec();
}

void setModalRunner(ModalRunner r) {
    runner() = std::move(r);
}

} // namespace kavex
