// Datasets backed by a database connection. What a database engine must do for a
// dataset is the small cursor interface below; each back end supplies one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcldb/DataSet.h"
#include "vcldb/Export.h"

namespace vcl {

// One dataset's view of its table or query in a database engine.
class VCLDB_API TDBCursor {
public:
    virtual ~TDBCursor() = default;
    // The columns, in the order of the values of every record.
    virtual void Describe(TFieldDefs& defs) = 0;
    // Every record. With deferBlobs, blob columns carry only NULL-or-not (Deferred) and
    // their bytes come from ReadBlob when asked for.
    virtual void Fetch(std::vector<TRecordBuffer>& records, bool deferBlobs) = 0;
    virtual std::shared_ptr<const std::string> ReadBlob(const TRecordBuffer& record, int column) = 0;
    virtual bool CanModify() const = 0;
    // Stores the record in one statement; inserting sets its key. Columns not marked are
    // left to the database (inserting) or untouched (updating).
    virtual void Post(TRecordBuffer& record, const std::vector<bool>& modified, bool inserting) = 0;
    virtual void Delete(const TRecordBuffer& record) = 0;
};

class TDBConnection;

class VCLDB_API TDBDataSet : public TDataSet {
public:
    VCL_CLASS_INFO
    using TDataSet::TDataSet;
    ~TDBDataSet() override;

    TDBConnection* DBConnection() const { return FConnection; }
    int CodePage() const override;

    // On (the default): a blob's bytes, once read, are kept with the records until they
    // are read again from the database (Refresh, reopening), the most recently read
    // 4 MiB of them. Off: a blob is read from the
    // database each time a stream opens on it. Either way an edit not yet posted is what
    // a reader of the current record sees.
    bool CacheBlobs() const { return FCacheBlobs; }
    void SetCacheBlobs(bool value) { FCacheBlobs = value; }
    bool CanModify() const override;

protected:
    // Refused while open. Opening the dataset connects the connection when needed.
    void SetDBConnection(TDBConnection* connection);
    // The connection, connected; raises when there is none.
    TDBConnection& CheckedConnection() const;
    void Notification(TComponent* component, TOperation operation) override;

    // The back end's cursor for the dataset's current settings; raises when it cannot be made.
    virtual std::unique_ptr<TDBCursor> CreateCursor() = 0;
    // Forgets the cursor (the connection closes, say).
    void ReleaseCursor() { FCursor.reset(); }

    void InternalInitFieldDefs() override;
    void InternalOpen(std::vector<TRecordBuffer>& records) override;
    void InternalClose() override;
    void InternalPost(TRecordBuffer& record, const std::vector<bool>& modified, bool inserting) override;
    void InternalDelete(const TRecordBuffer& record) override;
    std::shared_ptr<const std::string> InternalReadBlob(const TRecordBuffer& record, int fieldNo) override;
    bool KeepsReadBlobs() const override { return FCacheBlobs; }

private:
    friend class TDBConnection;
    void ConnectionClosing();
    void ConnectionGone();
    TDBCursor& Cursor();
    TDBConnection* FConnection = nullptr;
    std::unique_ptr<TDBCursor> FCursor;
    bool FCacheBlobs = true;
};

}  // namespace vcl
