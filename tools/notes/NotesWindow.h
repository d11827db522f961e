// The notes program's main window. Its form is the form file the program carries as a
// resource: a grid of the notes (picture and text of each, the current one live), the
// formatted document of the current note, buttons to move, add, delete, edit, post and
// cancel, and a status line with the current note's stored and plain sizes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vclui/Forms.h"

namespace vcl {
class TButton;
class TControlGrid;
class TDataSource;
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
    // first gets the sample notes) and shows the first note. Key 0 means none.
    TNotesWindow(const std::string& DatabasePath, int32_t Key);
    ~TNotesWindow();
    TNotesWindow(const TNotesWindow&) = delete;
    TNotesWindow& operator=(const TNotesWindow&) = delete;

    vcl::TForm& Form() { return *FForm; }
    std::string Caption() { return FForm->Caption(); }
    // What the status line says.
    std::string StatusText();

    // The form's parts, for the program and its tests.
    vcl::TSQLiteTable& Table() const { return *FTable; }
    vcl::TControlGrid& Grid() const { return *FGrid; }
    brevix::TCDBMemo& Note() const { return *FNote; }
    brevix::TCDBImage& Picture() const { return *FPicture; }
    brevix::TCDBRichEdit& Document() const { return *FDocument; }
    vcl::TButton& Button(const std::string& Name) const;

private:
    template <class T>
    T* Part(const std::string& Name) const;
    void RegisterHandlers();
    void Refresh();
    void UpdateButtons();
    void UpdateStatus();
    void SyncGrid();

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
    bool FRefreshing = false;
};

}  // namespace notes
