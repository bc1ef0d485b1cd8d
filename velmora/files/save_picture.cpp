// File > Save > Picture: the plot of the current mode's graph window into a picture file.

#include "platform/dialogs.h"
#include "platform/safefile.h"
#include "velmora/files/data_files.h"
#include "velmora/files/write_messages.h"
#include "velmora/graph/frmgraph.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"

#include <QImage>

namespace velmora {

namespace {
constexpr int kNoSetSelectedId = 1402;
constexpr int kSavedId = 1403;
} // namespace

void MainFm::mnsaveBmp_Click() {
    const int16_t mode = Module1.work_mode;
    if (mode != kModeRealTime && mode != kModeLogger && mode != kModeFile) return;
    files::chosen_file_name().clear();
    const plat::VbListBox& list = *forms::FmGrid->List1;
    const int selected = list.ListIndex();
    if (selected < 0 || selected >= list.ListCount()) {
        plat::MsgBox(Module1.lang_text(kNoSetSelectedId), plat::vbOKOnly, kAppTitle);
        return;
    }

    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Save;
    request.title = QStringLiteral("Save File");
    request.filters = {
        {QStringLiteral("BMP Windows Bitmap(*.bmp)"), QStringLiteral("*.bmp")},
        {QStringLiteral("JPEG(*.jpg)"), QStringLiteral("*.jpg")},
        {QStringLiteral("Portable Network Graphics(*.png)"), QStringLiteral("*.png")},
        {QStringLiteral("MetaFile(*.emf)"), QStringLiteral("*.emf")}};
    request.filterIndex = 1;
    request.defaultName = files::selected_set_base_name(list, selected).left(255);
    request.defaultSuffix = QStringLiteral("bmp");
    request.overwritePrompt = true;
    const std::optional<plat::FileDialogAnswer> answer = plat::ChooseFile(request);
    if (!answer) return;
    const QString path = answer->path.section(QChar(0), 0, 0).trimmed();
    files::chosen_file_name() = path;
    if (path.isEmpty()) return;

    // Always a bitmap, whatever the name's extension says, as the program has always written it.
    GraphWindow& graph = mode == kModeRealTime ? static_cast<GraphWindow&>(*forms::frmGraph)
                                               : static_cast<GraphWindow&>(*forms::frmgraph2);
    // Through a SafeFile: a picture that cannot be written whole leaves no part of itself and
    // an older file of that name as it was, and is said so, never left unmentioned.
    plat::SafeFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok && !graph.picture().save(&file, "BMP")) {
        ok = false;
        // The image writer gave up without a write failing: as a file that cannot be written.
        if (!file.writeError().failed()) {
            file.discard();
            files::show_write_failure({plat::WriteFailure::WriteFailed, 0}, path);
            return;
        }
    }
    if (ok) ok = file.commit();
    if (!ok) {
        files::show_write_failure(file.writeError(), path);
        return;
    }
    plat::MsgBox(Module1.lang_text(kSavedId), plat::vbOKOnly, kAppTitle);
}

} // namespace velmora
