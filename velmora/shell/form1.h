#pragma once

// The hidden helper window: walks folder trees, creates folder paths and runs the language
// step of the start-up.

#include "platform/vbform.h"

#include <QStringList>

namespace velmora {

class form1 : public plat::VbForm {
    Q_OBJECT
public:
    form1();

    // Collects the files of `folder` and all its sub-folders that match `pattern` (such as
    // "*.txt", letter case ignored). `found` comes with one empty element; the paths are put
    // before it: each sub-folder's files (depth first, alphabetical) before the folder's own.
    // Symbolic links to folders are not followed and the walk stops kMaxDepth levels down, so
    // a link loop cannot hang the start-up. False when `folder` cannot be read.
    bool DirWalk(const QString& pattern, const QString& folder, QStringList& found);
    static constexpr int kMaxDepth = 8;

    // Creates every missing level of a folder path; true when every level exists at the end.
    // Stops at the first level that cannot be created.
    static bool MakeDirPath(const QString& path);

    // The language step of the start-up: fills the Language menu, chooses the language and
    // puts its texts on every window, which loads the windows in their fixed order.
    void LanList();
    // Loads the file of lang_id (or English) and applies the texts to every window.
    void set_Language();
    // Names of further languages for the Language menu.
    static QString lcid_names(int32_t lcid);

    // Windows language id of the desktop's language (1033 when it has none).
    static int32_t systemLcid();

private:
    // Next free item of the Language menu during the language step.
    int m_nextLanItem = 3;
    void seedLanguageFolder();
    bool walk(const QString& pattern, const QString& folder, QStringList& found, int depth);
};

} // namespace velmora
