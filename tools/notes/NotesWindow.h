// The notes program's main window. Its form is the form file the program carries as a
// resource: a tool bar (files, moving between notes, editing, a search box, pictures and
// text in and out), a grid of the notes (picture and text of each, the current one live),
// the formatted document of the current note, and a status line with the current note's
// stored and plain sizes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "vclui/Forms.h"

class QObject;
class QTimer;

namespace vcl {
class TButton;
class TControlGrid;
class TDataSource;
class TEdit;
class TPanel;
class TSQLiteConnection;
class TSQLiteTable;
}  // namespace vcl

namespace brevix {
class TBrevix;
class TCDBImage;
class TCDBMemo;
class TCDBRichEdit;
}  // namespace brevix

namespace notes {

// The text of the form file carried in the program's resource table.
std::string NotesFormText();

class TNotesWindow {
public:
    // Reads the form, opens DatabasePath (a new file, or one without the notes table,
    // first gets the sample notes) and shows the first note. Key 0 means none; a database
    // whose values the key does not open asks for the key.
    TNotesWindow(const std::string& DatabasePath, int32_t Key);
    ~TNotesWindow();
    TNotesWindow(const TNotesWindow&) = delete;
    TNotesWindow& operator=(const TNotesWindow&) = delete;

    vcl::TForm& Form() { return *FForm; }
    std::string Caption() { return FForm->Caption(); }
    // What the status line says.
    std::string StatusText();
    const std::string& DatabasePath() const { return FPath; }
    // The key the values are read and locked with now (0: none).
    int32_t Key() const;

    // The form's parts, for the program and its tests.
    vcl::TSQLiteTable& Table() const { return *FTable; }
    vcl::TControlGrid& Grid() const { return *FGrid; }
    brevix::TCDBMemo& Note() const { return *FNote; }
    brevix::TCDBImage& Picture() const { return *FPicture; }
    brevix::TCDBRichEdit& Document() const { return *FDocument; }
    vcl::TEdit& SearchBox() const { return *FSearch; }
    vcl::TButton& Button(const std::string& Name) const;

    // Another database in this window, after an edit not yet posted was dealt with;
    // false when the user kept the edit or the file could not be opened (the window then
    // shows no database, or still the old one when it was not closed).
    bool OpenDatabase(const std::string& Path);
    // Whether the window may leave the current record's edit: none pending, or the user
    // posted or discarded it.
    bool MayLeaveEdit();
    // Record numbers (1-based) the search box leaves in the grid, or all.
    bool Filtering() const { return !FFilter.empty(); }
    const std::vector<int>& Matches() const { return FMatches; }
    // Reports an error on standard error and in a message box.
    void ReportError(const std::string& Text);

private:
    template <class T>
    T* Part(const std::string& Name) const;
    void RegisterHandlers();
    void Act(const std::string& What, const std::function<void()>& Action);
    void OpenFile(const std::string& Path);
    void CheckKey();
    std::string FirstLockedValue();
    void Refresh();
    void UpdateButtons();
    void UpdateStatus();
    void SyncGrid();
    void ReportUnreadable();
    void FitPanes(int ClientWidth);
    void TrackFocus(QWidget* Now);

    // The search: the grid shows the matching records only.
    void ApplyFilter();
    int GridRecordOf(int RecNo) const;
    int RecNoOfGridRecord(int Record) const;
    void MoveToGridRecord(int Record);

    // Files in and out.
    void ChooseDatabase(bool New);
    void ImportPicture();
    void ExportPicture();
    void ExportText();

    std::unique_ptr<vcl::TForm> FForm;
    vcl::TSQLiteConnection* FDatabase = nullptr;
    vcl::TSQLiteTable* FTable = nullptr;
    vcl::TDataSource* FSource = nullptr;
    brevix::TBrevix* FBrevix = nullptr;
    vcl::TControlGrid* FGrid = nullptr;
    brevix::TCDBMemo* FNote = nullptr;
    brevix::TCDBImage* FPicture = nullptr;
    brevix::TCDBRichEdit* FDocument = nullptr;
    vcl::TPanel* FStatus = nullptr;
    vcl::TPanel* FNotesPane = nullptr;
    vcl::TEdit* FSearch = nullptr;
    std::string FPath;
    int32_t FGivenKey = 0;
    bool FRefreshing = false;
    bool FCheckingKey = false;
    std::string FFilter;
    std::vector<int> FMatches;
    // Unreadable values already reported (note id and column), so moving back and forth
    // does not repeat them.
    std::set<std::string> FReported;
    // Qt objects the window owns: the watcher of the form's window (resizing, closing,
    // focus), the focus frame and the timers of the status line and the search.
    std::unique_ptr<QObject> FWatcher;
    QPointer<QWidget> FFocusFrame;
    QTimer* FStatusTimer = nullptr;
    QTimer* FSearchTimer = nullptr;
};

}  // namespace notes
