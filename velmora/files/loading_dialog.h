#pragma once

// The progress dialog as the data file commands show it while they read or write: caption,
// label and a bar from 0, unloaded again when the command is done with it.

#include <QPointer>
#include <QString>

namespace velmora {
class FmLoading;

namespace files {

class LoadingDialog {
public:
    LoadingDialog(const QString& caption, const QString& label);
    ~LoadingDialog();
    LoadingDialog(const LoadingDialog&) = delete;
    LoadingDialog& operator=(const LoadingDialog&) = delete;

    // The bar's end (its start is 0); a value not above 0 is refused by the bar and the old
    // end stays.
    void setMax(double max);
    void setValue(double value);
    // Unloads the dialog now; the destructor then has nothing left to do.
    void close();

private:
    QPointer<FmLoading> m_dialog;
};

} // namespace files
} // namespace velmora
