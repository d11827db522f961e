// The notes window's search: the grid lists the notes whose title or text holds the
// search box's words (ignoring case), and moving goes from one of them to the next.
#include <QString>

#include <algorithm>

#include "NotesWindow.h"
#include "vcldb/Field.h"
#include "vcldb/SQLiteDataSet.h"
#include "vclui/ControlGrid.h"
#include "vclui/StdCtrls.h"

namespace notes {

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void TNotesWindow::ApplyFilter() {
    FFilter = Trimmed(FSearch->Text());
    FMatches.clear();
    if (FFilter.empty() || !FTable->Active()) {
        FFilter.clear();
        Refresh();
        return;
    }
    const QString wanted = QString::fromStdString(FFilter);
    const int current = FTable->RecNo();
    const bool editing = FTable->State() == vcl::dsEdit;
    {
        struct Back {
            vcl::TSQLiteTable& table;
            ~Back() { table.SetDisplayRecord(0); }
        } back{*FTable};
        for (int record = 1; record <= FTable->RecordCount(); ++record) {
            // The note being edited stays listed, whatever its text says now.
            if (editing && record == current) {
                FMatches.push_back(record);
                continue;
            }
            FTable->SetDisplayRecord(record);
            std::string text = FTable->FieldByName("title")->AsString();
            try {
                text += '\n' + FTable->FieldByName("note")->AsString();
            } catch (const vcl::Exception&) {
                // A text that cannot be read is searched by its title.
            }
            if (QString::fromStdString(text).contains(wanted, Qt::CaseInsensitive)) FMatches.push_back(record);
        }
    }
    if (!FMatches.empty() && FTable->State() == vcl::dsBrowse &&
        !std::binary_search(FMatches.begin(), FMatches.end(), current)) {
        FTable->SetRecNo(FMatches.front());
        return;  // the move refreshes
    }
    Refresh();
}

int TNotesWindow::GridRecordOf(int RecNo) const {
    if (!Filtering()) return RecNo - 1;
    const auto at = std::lower_bound(FMatches.begin(), FMatches.end(), RecNo);
    return at != FMatches.end() && *at == RecNo ? static_cast<int>(at - FMatches.begin()) : -1;
}

int TNotesWindow::RecNoOfGridRecord(int Record) const {
    if (!Filtering()) return Record + 1;
    return Record >= 0 && Record < static_cast<int>(FMatches.size()) ? FMatches[static_cast<size_t>(Record)] : 0;
}

void TNotesWindow::MoveToGridRecord(int Record) {
    const int listed = Filtering() ? static_cast<int>(FMatches.size()) : FTable->RecordCount();
    if (Record < 0 || Record >= listed) return;
    FTable->SetRecNo(RecNoOfGridRecord(Record));
}

}  // namespace notes
