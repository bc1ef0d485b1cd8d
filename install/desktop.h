#pragma once

// What the launcher asks of the desktop: opening a file (the help file, a manual) in the
// program the desktop associates with it. Replaceable, so tests can record it.

class QUrl;

namespace install {

class Desktop {
public:
    virtual ~Desktop() = default;
    // False when no program could be started for it.
    virtual bool openUrl(const QUrl& url) = 0;
};

// QDesktopServices.
class QtDesktop : public Desktop {
public:
    bool openUrl(const QUrl& url) override;
};

// The current service: QtDesktop unless replaced.
Desktop& desktop();
// nullptr restores the default. The caller keeps ownership.
void setDesktop(Desktop* d);

} // namespace install
