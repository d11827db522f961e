// The dataset: records of a database table or query, a current record, field objects
// over its columns, edit states and the events that data sources pass on to controls.
#pragma once

#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Component.h"
#include "vcl/Streams.h"
#include "vcldb/DBTypes.h"
#include "vcldb/Export.h"
#include "vcldb/FieldDefs.h"
#include "vcldb/RecordBuffer.h"

namespace vcl {

class TField;
class TDataSource;
class TBlobStream;

// What a dataset tells its data sources (and they their links).
enum TDataEvent {
    deFieldChange,      // one field of the current record changed (Info: the field)
    deRecordChange,     // the current record's values changed (edit state entered)
    deDataSetChange,    // records were added, removed or reloaded
    deDataSetScroll,    // the current record moved
    deLayoutChange,     // field objects were added or removed
    deUpdateRecord,     // collect pending edits from the controls before posting
    deUpdateState,      // the state changed
    deCheckBrowseMode,  // the dataset is about to leave the record
};

class VCLDB_API TFields {
public:
    int Count() const { return static_cast<int>(FList.size()); }
    TField* Fields(int index) const;
    TField* operator[](int index) const { return Fields(index); }
    // The field whose FieldName equals name ignoring ASCII case, or nullptr.
    TField* FindField(const std::string& name) const;
    int IndexOf(const TField* field) const;

private:
    friend class TDataSet;
    std::vector<TField*> FList;
};

using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;

class VCLDB_API TDataSet : public TComponent {
public:
    VCL_CLASS_INFO
    explicit TDataSet(TComponent* owner);
    // Closes quietly and detaches every field; fields it created die with it.
    ~TDataSet() override;

    bool Active() const { return FState != dsInactive; }
    // While a form file is read, the value waits for Loaded (after every other property).
    void SetActive(bool value);
    void Open();
    void Close();
    TDataSetState State() const { return FState; }

    TFields& Fields() { return FFields; }
    const TFields& Fields() const { return FFields; }
    TField* FindField(const std::string& name) const { return FFields.FindField(name); }
    // Raises EDatabaseError when the dataset has no such field.
    TField* FieldByName(const std::string& name) const;
    TFieldDefs& FieldDefs() { return FFieldDefs; }

    // Moves (and Open, Refresh) raise what a control raised while showing the new record
    // only after every control has it and AfterScroll has run; the record is current.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by distance records (negative: back) and returns how far it went.
    int MoveBy(int distance);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return FRecords.empty() && FState != dsInsert; }
    int RecordCount() const { return static_cast<int>(FRecords.size()); }
    // 1-based number of the current record; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int value);
    // For painting copies of controls for other records (a grid of replicated controls):
    // the fields read record recNo (1-based) without moving to it, leaving the edit state
    // or telling the data sources; 0, or a number that names no record, reads the current
    // record again. Writing a field still writes the record being edited.
    void SetDisplayRecord(int recNo);

    // When a control cannot show the record for editing, the dataset stays in browse and
    // the error is raised.
    void Edit();
    // A new record before the current one (Insert) or after the last (Append).
    void Insert();
    void Append();
    // Collects pending edits from the controls, then stores the record. On failure the
    // dataset stays in its edit or insert state with every value as it was.
    void Post();
    // Post (once stored), Cancel and Delete never raise what a control raised while showing
    // the result: their work is done.
    void Cancel();
    void Delete();
    // Reads the records again from the database and returns to the same record.
    void Refresh();
    // Posts pending edits when something was changed, otherwise cancels them.
    void CheckBrowseMode();
    // Asks the controls to write their pending edits into the record.
    void UpdateRecord();
    // A field of the record being edited was written to.
    bool Modified() const { return FModified; }
    virtual bool CanModify() const { return true; }

    // The platform blob stream over a field of the current record.
    std::unique_ptr<TBlobStream> CreateBlobStream(TField* field, TBlobStreamMode mode);

    // Code page of text in the database (see vcl/CodePages.h).
    virtual int CodePage() const;

    // Form files: persistent fields owned by root are stored inside the dataset's block.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeEdit, AfterEdit, BeforeInsert, AfterInsert;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;

    // ---- used by fields, blob streams and data sources ----
    // The current record's value of a column; nullptr without a current record.
    const TFieldValue* FieldValue(const TField& field) const;
    // Writes a column of the record being edited (raises outside edit and insert states).
    void SetFieldValue(TField& field, TFieldValue value);
    // Bytes of a blob column of the current record: the cached or edited ones, or the
    // database's when the dataset keeps blobs there.
    std::shared_ptr<const std::string> BlobBytes(const TField& field);
    void DataEvent(TDataEvent event, TField* field = nullptr);
    // Raises EDatabaseError unless the dataset is open / in edit or insert state.
    void CheckActive() const;
    void CheckInactive() const;
    void CheckEditing(const TField* field) const;
    [[noreturn]] void DatabaseError(const std::string& message) const;

protected:
    void Loaded() override;

    // ---- the back end ----
    // Fills the definitions from the database.
    virtual void InternalInitFieldDefs() = 0;
    // Reads every record (values in definition order).
    virtual void InternalOpen(std::vector<TRecordBuffer>& records) = 0;
    virtual void InternalClose() {}
    // Stores a record: inserting, or updating the columns marked in modified. May set the
    // record's key and fill in values the database chose.
    virtual void InternalPost(TRecordBuffer& record, const std::vector<bool>& modified, bool inserting) = 0;
    virtual void InternalDelete(const TRecordBuffer& record) = 0;
    // Bytes of a deferred blob value.
    virtual std::shared_ptr<const std::string> InternalReadBlob(const TRecordBuffer& record, int fieldNo) = 0;
    // Whether a deferred blob, once read, is kept (within a byte budget) until the records
    // are read again.
    virtual bool KeepsReadBlobs() const { return true; }
    // The class of field made for a column that has no persistent field.
    virtual TField* CreateDefaultField(const TFieldDef& def);

private:
    friend class TField;
    friend class TFieldDefs;
    friend class TDataSource;
    void AddField(TField* field);
    void RemoveField(TField* field);
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void BindFields();
    void DestroyDefaultFields();
    void Scrolled();
    // Tell every data source (and so every control) of an event or a new state, also
    // after one of them raised; the first error is handed back for the caller to raise
    // once the dataset is consistent, or to drop where the operation already succeeded.
    std::exception_ptr Notify(TDataEvent event, TField* field = nullptr) noexcept;
    std::exception_ptr ChangeState(TDataSetState state) noexcept;
    void Fire(const TDataSetNotifyEvent& event);
    void ClearFieldModified();
    void BeginInsert(bool append);
    const TRecordBuffer* ActiveBuffer() const;
    static constexpr int64_t kAllRecords = INT64_MIN;
    void ForgetCachedBlobs(int64_t key);

    TDataSetState FState = dsInactive;
    TFields FFields;
    TFieldDefs FFieldDefs;
    std::vector<TField*> FDefaultFields;
    std::vector<TDataSource*> FDataSources;
    std::vector<TRecordBuffer> FRecords;
    TRecordBuffer FEditBuffer;
    std::vector<bool> FEditModified;
    int FCurrent = -1;  // index of the current record, -1 when empty
    int FDisplay = -1;  // index of the record the fields read instead, -1 for none
    int FInsertAt = 0;  // where an inserted record goes when posted
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    bool FStreamedActive = false;
    // Blobs read from the database, by record key and column, the latest first. A byte
    // budget bounds it, as the record buffers that would hold them are bounded.
    using TBlobCacheKey = std::pair<int64_t, int>;
    using TBlobCacheList = std::list<std::pair<TBlobCacheKey, std::shared_ptr<const std::string>>>;
    static constexpr size_t kBlobCacheBudget = 1u << 20;
    TBlobCacheList FBlobCache;
    std::map<TBlobCacheKey, TBlobCacheList::iterator> FBlobCacheIndex;
    size_t FBlobCacheBytes = 0;
};

}  // namespace vcl
