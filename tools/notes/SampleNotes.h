// The notes a new database starts with: texts, pictures drawn here and formatted
// documents, stored through compressed fields as the program itself stores them.
#pragma once

#include <string>
#include <vector>

#include "core/Brevix.h"
#include "vcldb/SQLiteConnection.h"

namespace notes {

// The table the program shows: a title, the note's text, a picture and a formatted
// document; the last three hold what the compressing fields write.
inline constexpr const char* kNotesTable = "notes";
inline constexpr const char* kCreateNotesTable =
    "CREATE TABLE notes (id INTEGER PRIMARY KEY, title VARCHAR(80), note MEMO, picture GRAPHIC, document FMTMEMO)";

struct TSampleNote {
    std::string Title;
    std::string Text;      // UTF-8, CR LF line breaks
    std::string Document;  // rich text (RTF)
    int PictureNo = 0;     // which drawing of SamplePicture
};

const std::vector<TSampleNote>& SampleNotes();

// Whether the database holds the notes table.
bool HasNotesTable(vcl::TSQLiteConnection& Connection);

// Creates the notes table and fills it with SampleNotes, compressed by Brevix with
// Method (its key locks them when it has one); one transaction.
void CreateSampleNotes(vcl::TSQLiteConnection& Connection, brevix::TBrevix& Brevix, brevix::TCodingMethod Method);

}  // namespace notes
