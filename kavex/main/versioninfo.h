#pragma once

// The program's version block and the component that puts its FileVersion into a label.
//
// An ELF program carries no version resource, so the block is part of the program itself: the
// same layout (translations, one string table per language and code page) and the same lookup,
// so the label shows what the block says and nothing when the block lacks it.

#include <QLabel>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

namespace kavex {

struct VersionBlock {
    struct Translation {
        uint16_t language = 0;
        uint16_t codePage = 0;
    };
    QList<Translation> translations;
    // Key "LLLLCCCC" (language and code page in upper-case hex) -> name -> value.
    QMap<QString, QMap<QString, QString>> stringTables;
};

// The block of this program: one translation 0x0404 / 950, FileVersion "4.4.0.0",
// ProductVersion "3.7.0.0", the other standard names present and empty.
const VersionBlock& programVersionBlock();

// "\StringFileInfo\" + language and code page as eight upper-case hex digits + "\FileVersion".
QString fileVersionKey(uint16_t language, uint16_t codePage);

// The FileVersion of the block's first translation; empty without a block, without a
// translation, or when that translation's table has no FileVersion (others are not looked at).
QString readFileVersion(const std::optional<VersionBlock>& block);

// Reads the version once when created and writes it into the label it is bound to.
class TVersionInfo : public QObject {
    Q_OBJECT
public:
    // Reads the program's own block.
    explicit TVersionInfo(QObject* owner);
    // Reads the given block instead (nothing: a program file without one).
    TVersionInfo(QObject* owner, const std::optional<VersionBlock>& block);

    QString versionText() const { return m_version; }

    QLabel* FileVersionLabel() const { return m_label.data(); }
    // Binds the label and writes at once: the placeholder "#File Version#" while designing,
    // otherwise the version text. nullptr unbinds and writes nothing.
    void setFileVersionLabel(QLabel* label);

    // The owner has finished building itself: the bound label gets the version text again.
    void Loaded();

    // No form designer runs here; a test may pretend one does.
    void setDesigning(bool designing) { m_designing = designing; }
    bool designing() const { return m_designing; }

private:
    QString m_version;
    // Clears itself when the label goes away, so a later Loaded writes nothing.
    QPointer<QLabel> m_label;
    bool m_designing = false;
};

} // namespace kavex
