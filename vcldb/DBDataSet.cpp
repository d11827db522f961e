#include "vcldb/DBDataSet.h"

#include "vcldb/DBConnection.h"

namespace vcl {

TDBDataSet::~TDBDataSet() {
    // Statements must go before the connection may close the database.
    ReleaseCursor();
    if (FConnection != nullptr) {
        FConnection->RemoveDataSet(this);
        RemoveFreeNotification(FConnection);
    }
}

void TDBDataSet::SetDBConnection(TDBConnection* connection) {
    if (connection == FConnection) return;
    CheckInactive();
    ReleaseCursor();
    if (FConnection != nullptr) {
        FConnection->RemoveDataSet(this);
        RemoveFreeNotification(FConnection);
    }
    FConnection = connection;
    if (FConnection != nullptr) {
        FConnection->AddDataSet(this);
        FreeNotification(FConnection);
    }
}

int TDBDataSet::CodePage() const { return FConnection != nullptr ? FConnection->CodePage() : TDataSet::CodePage(); }

void TDBDataSet::Notification(TComponent* component, TOperation operation) {
    TDataSet::Notification(component, operation);
    if (operation == opRemove && component == FConnection) ConnectionGone();
}

void TDBDataSet::ConnectionGone() {
    ConnectionClosing();
    if (FConnection != nullptr) {
        FConnection->RemoveDataSet(this);
        RemoveFreeNotification(FConnection);
    }
    FConnection = nullptr;
}

void TDBDataSet::ConnectionClosing() {
    try {
        Close();
    } catch (...) {
        // Closing drops the records; an event handler's error must not keep the
        // connection's statements alive.
    }
    ReleaseCursor();
}

TDBConnection& TDBDataSet::CheckedConnection() const {
    if (FConnection == nullptr)
        throw EDatabaseError((Name().empty() ? std::string() : Name() + ": ") + "No connection");
    FConnection->Open();
    return *FConnection;
}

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
