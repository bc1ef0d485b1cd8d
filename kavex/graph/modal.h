#pragma once

// Runs the program's own modal forms (the set-up, annotation, scale and range dialogs). Tests
// replace the runner to fill a form in and answer it without a nested event loop.

#include <QDialog>
#include <functional>

namespace kavex {

// Gets the dialog fully built and returns its result (QDialog::Accepted or Rejected).
using ModalRunner = std::function<int(QDialog& dialog)>;

// exec() unless a runner is set.
int runModal(QDialog& dialog);
// An empty runner restores exec().
void setModalRunner(ModalRunner runner);

} // namespace kavex
