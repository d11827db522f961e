#include "vcldb/DBDataSet.h"

namespace vcl {

TDBDataSet::~TDBDataSet() = default;

TDBCursor& TDBDataSet::Cursor() {
    if (!FCursor) FCursor = CreateCursor();
    return *FCursor;
}

bool TDBDataSet::CanModify() const { return FCursor ? FCursor->CanModify() : true; }

void TDBDataSet::InternalInitFieldDefs() {
    // Definitions are read afresh: the table may have changed since the last look.
    if (!Active()) FCursor.reset();
    Cursor().Describe(FieldDefs());
}

// Blobs are read when a stream first asks for them: most records are never shown whole,
// and reading every value up front would hold the whole column in memory.
void TDBDataSet::InternalOpen(std::vector<TRecordBuffer>& records) { Cursor().Fetch(records, true); }

void TDBDataSet::InternalClose() { FCursor.reset(); }

void TDBDataSet::InternalPost(TRecordBuffer& record, const std::vector<bool>& modified, bool inserting) {
    Cursor().Post(record, modified, inserting);
}

void TDBDataSet::InternalDelete(const TRecordBuffer& record) { Cursor().Delete(record); }

std::shared_ptr<const std::string> TDBDataSet::InternalReadBlob(const TRecordBuffer& record, int fieldNo) {
    return Cursor().ReadBlob(record, fieldNo);
}

}  // namespace vcl
