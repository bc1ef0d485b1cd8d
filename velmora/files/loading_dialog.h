#pragma once

// The progress dialog as the data file commands show it while they read or write: caption,
// label and a bar from 0, unloaded again when the command is done with it; for a reading that
// runs in the background, also a Cancel button.

#include <QPointer>
#include <QString>
#include <functional>

namespace plat {
class VbCommandButton;
}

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
    // Adds a Cancel button under the bar (object name "cmdCancel"); a click runs `onCancel`.
    // Only for work that lets window messages run while it goes on.
    void setCancel(std::function<void()> onCancel);
    // Unloads the dialog now; the destructor then has nothing left to do.
    void close();

    static constexpr int kIdCancel = 1458;

private:
    QPointer<FmLoading> m_dialog;
    QPointer<plat::VbCommandButton> m_cancel;
    double m_height = 0; // twips, before the button made room for itself
};

} // namespace files
} // namespace velmora
