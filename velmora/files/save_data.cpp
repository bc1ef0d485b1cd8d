// File > Save > Data: the data set shown in the table window, under a name chosen in the save
// dialog, as a text or a spreadsheet data file by the file type chosen there.

#include "platform/dialogs.h"
#include "platform/vbfmt.h"
#include "velmora/files/data_files.h"
#include "velmora/files/loading_dialog.h"
#include "velmora/files/write_messages.h"
#include "velmora/shared/forms.h"
#include "velmora/shared/module1.h"
#include "velmora/shell/mainfm.h"
#include "velmora/table/fmgrid.h"
#include "velmora/table/fmgrid_rules.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

constexpr int kNoSetSelectedId = 1402;
constexpr int kSavedId = 1403;
constexpr int kTooManyRowsId = 1439;
constexpr int kTextType = 1;
constexpr int kSheetType = 2;

files::DataTable shownTable(const FmGrid& grid) {
    files::DataTable t;
    const plat::VbFlexGrid& g = *grid.MSFlexGrid1;
    for (int r = 1; r <= g.Rows() - 2; ++r) {
        files::GridRow row;
        for (int c = 0; c < 10; ++c)
            row[size_t(c)] = g.TextMatrix(r, c);
        t.rows.push_back(row);
    }
    for (int n = 0; n < 4; ++n) {
        const auto k = size_t(n);
        t.letters[k] = grid.Label7[k]->Caption();
        t.maxText[k] = grid.Label20[k]->Caption();
        t.minText[k] = grid.Label21[k]->Caption();
        t.maxTime[k] = grid.timeBox(n, 0)->Text();
        t.minTime[k] = grid.timeBox(n, 1)->Text();
    }
    return t;
}

} // namespace

namespace files {
QString selected_set_base_name(const plat::VbListBox& list, int selected) {
    if (Module1.work_mode == kModeFile) return vb::Trim(list.List(selected));
    const int title = selected - selected % 2;
    const int name = title + 1 < list.ListCount() ? title + 1 : selected;
    return save_base_name(name == title ? QString() : list.List(title), list.List(name));
}
} // namespace files

void MainFm::mnsaveData_Click() {
    FmGrid* grid = forms::FmGrid.peek();
    if (!grid || !grid->Visible()) return;
    save_selected_set();
}

bool MainFm::save_selected_set() {
    FmGrid* grid = forms::FmGrid.peek();
    if (!grid) return false;
    files::chosen_file_name().clear();
    const plat::VbListBox& list = *grid->List1;
    const int selected = list.ListIndex();
    if (selected < 0 || selected >= list.ListCount()) {
        plat::MsgBox(Module1.lang_text(kNoSetSelectedId), plat::vbOKOnly, kAppTitle);
        return false;
    }

    plat::FileDialogRequest request;
    request.mode = plat::FileDialogRequest::Save;
    request.title = QStringLiteral("Save File");
    request.filters = {{QStringLiteral("Text File(*.txt)"), QStringLiteral("*.txt")},
                       {QStringLiteral("Excel File(*.xls)"), QStringLiteral("*.xls")}};
    request.filterIndex = kTextType;
    request.defaultName = files::proposed_file_name(files::selected_set_base_name(list, selected));
    request.defaultSuffix = QStringLiteral("txt");
    request.overwritePrompt = true;
    const std::optional<plat::FileDialogAnswer> answer = plat::ChooseFile(request);
    if (!answer) return false;
    // A name ends at its first NUL, as the dialog's buffer did.
    const QString typed = answer->path.section(QChar(0), 0, 0);
    if (typed.isEmpty()) return false;
    const int type = answer->filterIndex;
    const QString path = files::with_type_extension(typed, type);
    files::chosen_file_name() = path;
    if (type != kTextType && type != kSheetType) return false;

    const int rows = grid->MSFlexGrid1->Rows() - 2;
    // A set that no spreadsheet file can hold is refused before anything is written.
    if (type == kSheetType &&
        !plat::XlsWriter::fits(qint64(rows) + files::kXlsHeadRows, files::kTxtFields)) {
        plat::MsgBox(Module1.lang_text(kTooManyRowsId), plat::vbOKOnly | plat::vbExclamation,
                     kAppTitle);
        return false;
    }
    plat::WriteError error;
    {
        files::LoadingDialog loading(QStringLiteral("Save file"), QStringLiteral("Save file....."));
        loading.setMax(rows);
        const files::RowProgress progress = [&loading](int row) { loading.setValue(row); };
        if (type == kTextType) {
            grid->sav_minmax();
            error = files::write_txt_file(path, shownTable(*grid), progress);
        } else {
            error = files::write_xls_file(path, shownTable(*grid), progress);
        }
    }
    // A file that could not be written is said so, never reported as saved.
    if (error.failed()) {
        files::show_write_failure(error, path);
        return false;
    }
    files::saved_row_counts()[QFileInfo(path).absoluteFilePath()] = rows;
    // As the system's dialog did: the chosen folder becomes the current one, where Close looks
    // for the files of the sets that were saved. Only once the file is there: a failed save
    // must not keep the program in that folder (a full removable disk could not be unmounted).
    QDir::setCurrent(QFileInfo(path).absolutePath());
    plat::MsgBox(Module1.lang_text(kSavedId), plat::vbOKOnly, kAppTitle);
    return true;
}

} // namespace velmora
