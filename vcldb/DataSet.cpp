/*
 * Keeps an open dataset's records in memory and moves a cursor over them, leaving storage to the
 * back end's Internal calls. Open reads the column definitions, binds fields to column numbers and
 * loads the records. Changes go through a single edit buffer: Edit or Insert fills it,
 * SetFieldValue writes to it, and Post hands a copy to the back end before the record list
 * changes. Data sources hear of each step through Notify, which returns a failure so that the
 * caller decides whether to raise or drop it. Deferred blob values are read on demand and may be
 * kept in a size-limited cache.
 */
#include "vcldb/DataSet.h"

#include <algorithm>

#include "vcl/FileRoutines.h"
#include "vcldb/BlobField.h"
#include "vcldb/BlobStream.h"
#include "vcl/CodePages.h"
#include "vcldb/DataSource.h"
#include "vcldb/Field.h"
#include "vcldb/FirstError_p.h"

namespace vcl {

// ---- TFields ----

TField* TFields::Fields(int index) const {
    if (index < 0 || index >= Count()) throw EDatabaseError("List index out of bounds (" + std::to_string(index) + ")");
    return FList[static_cast<size_t>(index)];
}

TField* TFields::FindField(const std::string& name) const {
    // Without this test an empty name would match a field that has not been given a name yet.
    if (name.empty()) return nullptr;
    for (TField* f : FList)
        if (CompareText(f->FieldName(), name) == 0) return f;
    return nullptr;
}

int TFields::IndexOf(const TField* field) const {
    const auto it = std::find(FList.begin(), FList.end(), field);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// ---- TFieldDefs ----

const TFieldDef& TFieldDefs::Items(int index) const {
    if (index < 0 || index >= Count()) throw EDatabaseError("List index out of bounds (" + std::to_string(index) + ")");
    return FItems[static_cast<size_t>(index)];
}

int TFieldDefs::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareText(FItems[static_cast<size_t>(i)].Name(), name) == 0) return i;
    return -1;
}

void TFieldDefs::Update() {
    FItems.clear();
    FDataSet.InternalInitFieldDefs();
}

// ---- TDataSet ----

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), FFieldDefs(*this) {}

TDataSet::~TDataSet() {
    // Derived parts are gone: no back-end call is possible any more, so drop the records
    // without the Close protocol.
    FState = dsInactive;
    // Walks a copy, because a source that lets go of the dataset may take itself off FDataSources
    // during the loop.
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) source->SetDataSet(nullptr);
    DestroyDefaultFields();
    // The fields left now are not the dataset's to delete and may outlive it, so their back
    // pointer and column number are cleared.
    for (TField* field : FFields.FList) field->FDataSet = nullptr, field->FFieldNo = -1;
    FFields.FList.clear();
}

// Does not return, and callers such as FieldByName rely on that. A dataset named Orders puts
// "Orders: " before the message; an unnamed one adds nothing.
void TDataSet::DatabaseError(const std::string& message) const {
    throw EDatabaseError(Name().empty() ? message : Name() + ": " + message);
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const {
    if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
}

// With a null field only the state is checked; with a field, its read-only flag is checked too.
void TDataSet::CheckEditing(const TField* field) const {
    if (FState != dsEdit && FState != dsInsert) DatabaseError("Dataset not in edit or insert mode");
    if (field != nullptr && field->ReadOnly())
        DatabaseError("Field '" + field->DisplayLabel() + "' cannot be modified");
}

int TDataSet::CodePage() const { return cpUTF8; }

void TDataSet::Fire(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
}

TField* TDataSet::FieldByName(const std::string& name) const {
    TField* field = FindField(name);
    if (field == nullptr) DatabaseError("Field '" + name + "' not found");
    return field;
}

void TDataSet::AddField(TField* field) {
    FFields.FList.push_back(field);
    field->FDataSet = this;
}

void TDataSet::RemoveField(TField* field) {
    auto& list = FFields.FList;
    list.erase(std::remove(list.begin(), list.end(), field), list.end());
    // A default field destroyed from elsewhere must leave this list as well, or
    // DestroyDefaultFields would delete it a second time.
    FDefaultFields.erase(std::remove(FDefaultFields.begin(), FDefaultFields.end(), field), FDefaultFields.end());
    field->FDataSet = nullptr;
    field->FFieldNo = -1;
    // Links holding the field look it up again. Reached from the field's destructor: a
    // control that cannot show the record does not stop it.
    if (Active()) (void)Notify(deLayoutChange);
}

void TDataSet::AddDataSource(TDataSource* source) { FDataSources.push_back(source); }

void TDataSet::RemoveDataSource(TDataSource* source) {
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), source), FDataSources.end());
}

TField* TDataSet::CreateDefaultField(const TFieldDef& def) {
    TField* field = nullptr;
    switch (def.DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftBoolean: field = new TIntegerField(this); break;
        case ftFloat:
        case ftCurrency:
        case ftBCD: field = new TFloatField(this); break;
        case ftMemo:
        case ftFmtMemo: field = new TMemoField(this); break;
        case ftGraphic: field = new TGraphicField(this); break;
        case ftBlob:
        case ftParadoxOle:
        case ftDBaseOle:
        case ftTypedBinary:
        case ftBytes:
        case ftVarBytes: field = new TBlobField(this); break;
        // Dates, times, strings and ftUnknown all end up here, so each column gets some field.
        default: field = new TStringField(this); break;
    }
    if (field->IsBlob()) static_cast<TBlobField*>(field)->SetBlobType(def.DataType());
    else field->SetFieldType(def.DataType());
    return field;
}

// Gives each field its column number, which is its index into a record's Values. The numbers hold
// for one opening only; DestroyDefaultFields sets them back to -1. A throw halfway is undone by
// Open.
void TDataSet::BindFields() {
    // Persistent fields first: each must name a column.
    for (TField* field : FFields.FList) {
        const int index = FFieldDefs.IndexOf(field->FieldName());
        if (index < 0) DatabaseError("Field '" + field->FieldName() + "' not found");
        field->FFieldNo = index;
    }
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
        const TFieldDef& def = FFieldDefs[i];
        // Skips columns that a persistent field already covers. Of two columns whose names differ
        // at most in letter case, the second gets no default field, since the first one's field is
        // found here.
        if (FFields.FindField(def.Name()) != nullptr) continue;
        TField* field = CreateDefaultField(def);
        field->FFieldName = def.Name();
        field->FSize = def.Size();
        field->FFieldNo = i;
        FDefaultFields.push_back(field);
        AddField(field);
    }
}

void TDataSet::DestroyDefaultFields() {
    while (!FDefaultFields.empty()) {
        TField* field = FDefaultFields.back();
        // Taken off before the delete, because the field's destructor reaches RemoveField, which
        // edits this same vector.
        FDefaultFields.pop_back();
        delete field;  // detaches itself
    }
    for (TField* field : FFields.FList) field->FFieldNo = -1;
}

void TDataSet::SetActive(bool value) {
    if (HasState(csLoading)) {
        // While the component is loading, other properties may still be unset, so the wish is only
        // remembered and Loaded does the opening.
        FStreamedActive = value;
        return;
    }
    if (value) Open();
    else Close();
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (FStreamedActive) {
        FStreamedActive = false;
        Open();
    }
}

void TDataSet::GetChildren(const TGetChildProc& proc, TComponent* root) {
    // Hands out only fields that root owns and that were not made by BindFields, since default
    // fields are made anew at each opening. The copy of the list lets proc change the original.
    for (TField* field : std::vector<TField*>(FFields.FList))
        if (field->Owner() == root &&
            std::find(FDefaultFields.begin(), FDefaultFields.end(), field) == FDefaultFields.end())
            proc(field);
}

void TDataSet::Open() {
    if (Active()) return;
    Fire(BeforeOpen);
    try {
        // The order matters: BindFields looks names up in the definitions, and the records come
        // last, when each field has its column.
        FFieldDefs.Update();
        BindFields();
        FRecords.clear();
        InternalOpen(FRecords);
    } catch (...) {
        // The state is still dsInactive here, so undoing the half-done opening sends no notice to
        // the data sources. InternalClose runs even when InternalOpen failed or was not reached,
        // so a back end must accept that; its own error is swallowed to let the first one through.
        FRecords.clear();
        DestroyDefaultFields();
        try {
            InternalClose();
        } catch (...) {
        }
        throw;
    }
    ForgetCachedBlobs(kAllRecords);
    // -1 means no current record. With a single record FEof still starts false and turns true only
    // when MoveBy tries to pass it or Last is called.
    FCurrent = FRecords.empty() ? -1 : 0;
    FBof = true;
    FEof = FRecords.empty();
    // A control that cannot show the first record fails the opening as a move onto the
    // record would, once every control has it; the dataset stays open.
    TFirstError first;
    first.Keep(ChangeState(dsBrowse));
    first.Run([this] { Fire(AfterOpen); });
    first.Raise();
}

void TDataSet::Close() {
    if (!Active()) return;
    Fire(BeforeClose);
    // A pending edit is dropped here, not posted; a caller who wants it stored must post before
    // closing.
    FEditBuffer = {};
    FModified = false;
    (void)ChangeState(dsInactive);  // the controls only let go of the record
    // Cleared only after the state is dsInactive: from then on ActiveBuffer returns null, so no
    // control reads a record that is about to go. The default fields also go without a layout
    // notice each.
    FRecords.clear();
    ForgetCachedBlobs(kAllRecords);
    FCurrent = -1;
    FDisplay = -1;
    DestroyDefaultFields();
    ClearFieldModified();
    InternalClose();
    Fire(AfterClose);
}

// Sends nothing when the state stays the same, so callers whose data changed as well send a
// separate notice. A failure is returned, not thrown.
std::exception_ptr TDataSet::ChangeState(TDataSetState state) noexcept {
    if (state == FState) return nullptr;
    FState = state;
    return Notify(deUpdateState);
}

// Walks a copy and checks each source against the live list, so a handler may remove sources, even
// ones not reached yet, without a dead pointer being called. A failing source does not keep the
// rest from being told.
std::exception_ptr TDataSet::Notify(TDataEvent event, TField* field) noexcept {
    TFirstError first;
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources))
        if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
            first.Run([&] { source->DataEvent(event, field); });
    return first.Take();
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
    if (std::exception_ptr error = Notify(event, field)) std::rethrow_exception(error);
}

void TDataSet::ClearFieldModified() {
    for (TField* f : FFields.FList) f->FModified = false;
}

// Picks the record that reads come from. A valid display record wins over everything, even during
// an edit, and then shows stored values; next comes the edit buffer, then the current record. The
// pointer goes stale once the records or the buffer change.
const TRecordBuffer* TDataSet::ActiveBuffer() const {
    if (FState != dsInactive && FDisplay >= 0 && FDisplay < static_cast<int>(FRecords.size()))
        return &FRecords[static_cast<size_t>(FDisplay)];
    if (FState == dsEdit || FState == dsInsert) return &FEditBuffer;
    if (FState == dsBrowse && FCurrent >= 0) return &FRecords[static_cast<size_t>(FCurrent)];
    return nullptr;
}

const TFieldValue* TDataSet::FieldValue(const TField& field) const {
    const TRecordBuffer* buffer = ActiveBuffer();
    if (buffer == nullptr || field.FDataSet != this || field.FFieldNo < 0) return nullptr;
    return &buffer->Values[static_cast<size_t>(field.FFieldNo)];
}

void TDataSet::SetFieldValue(TField& field, TFieldValue value) {
    CheckEditing(&field);
    if (field.FDataSet != this || field.FFieldNo < 0)
        DatabaseError("Field '" + field.DisplayLabel() + "' is not bound");
    const auto no = static_cast<size_t>(field.FFieldNo);
    FEditBuffer.Values[no] = std::move(value);
    // InternalPost receives these flags to tell which columns were written. FModified, for the
    // whole record, decides whether CheckBrowseMode posts or cancels.
    FEditModified[no] = true;
    FModified = true;
    field.FModified = true;
    // The value is written: a control that cannot show it shows why instead, and the
    // writer is not told that its write failed.
    (void)Notify(deFieldChange, &field);
}

// Gives any field's value as bytes: null or no record gives a shared empty string, and numbers
// give their text, so 42 becomes "42". Only deferred values go on to the cache and the back end.
std::shared_ptr<const std::string> TDataSet::BlobBytes(const TField& field) {
    const TFieldValue* value = FieldValue(field);
    static const auto empty = std::make_shared<const std::string>();
    if (value == nullptr || value->IsNull()) return empty;
    if (value->Kind == TFieldValue::fvInteger)
        return std::make_shared<const std::string>(std::to_string(value->Integer));
    if (value->Kind == TFieldValue::fvFloat) return std::make_shared<const std::string>(FloatToStr(value->Float));
    if (!value->Deferred) return value->Bytes;
    const TRecordBuffer* buffer = ActiveBuffer();
    const TBlobCacheKey key{buffer->Key, field.FFieldNo};
    if (KeepsReadBlobs()) {
        const auto hit = FBlobCacheIndex.find(key);
        if (hit != FBlobCacheIndex.end()) {
            // Moves the hit to the front, as the most recently used. Splicing keeps list iterators
            // valid, so FBlobCacheIndex needs no update.
            FBlobCache.splice(FBlobCache.begin(), FBlobCache, hit->second);
            return hit->second->second;
        }
    }
    auto bytes = InternalReadBlob(*buffer, field.FFieldNo);
    if (KeepsReadBlobs()) {
        FBlobCache.emplace_front(key, bytes);
        FBlobCacheIndex[key] = FBlobCache.begin();
        FBlobCacheBytes += bytes->size();
        // The value just read always stays; older ones go once the budget is spent.
        while (FBlobCacheBytes > kBlobCacheBudget && FBlobCache.size() > 1) {
            // With a budget of 100, reading 70 bytes after 60 makes 130, so the 60 go; a lone
            // value of 150 stays. Callers still holding a dropped value keep it alive through
            // their shared pointer.
            FBlobCacheBytes -= FBlobCache.back().second->size();
            FBlobCacheIndex.erase(FBlobCache.back().first);
            FBlobCache.pop_back();
        }
    }
    return bytes;
}

void TDataSet::ForgetCachedBlobs(int64_t key) {
    for (auto it = FBlobCache.begin(); it != FBlobCache.end();) {
        if (it->first.first == key || key == kAllRecords) {
            FBlobCacheBytes -= it->second->size();
            // The index entry goes first, because its key is read from the list node that the next
            // line destroys.
            FBlobCacheIndex.erase(it->first);
            it = FBlobCache.erase(it);
        } else {
            ++it;
        }
    }
}

std::unique_ptr<TBlobStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
    return std::make_unique<TBlobStream>(field, mode);
}

// Counts from 1, with 0 for no current record. During an insert it is the place the new record
// will take.
int TDataSet::RecNo() const {
    if (FState == dsInsert) return FInsertAt + 1;
    return FCurrent + 1;
}

// Takes a number counted from 1; 0 gives -1, which switches the override in ActiveBuffer off.
void TDataSet::SetDisplayRecord(int recNo) { FDisplay = recNo - 1; }

void TDataSet::SetRecNo(int value) {
    CheckActive();
    // Settles a pending edit before the position is worked out, since posting an insert adds a
    // record. From record 2 of 5, asking for 9 becomes MoveBy(3).
    CheckBrowseMode();
    if (FRecords.empty()) return;
    MoveBy(std::clamp(value, 1, RecordCount()) - RecNo());
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    FCurrent = FRecords.empty() ? -1 : 0;
    FBof = true;
    FEof = FRecords.empty();
    Scrolled();
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    FCurrent = static_cast<int>(FRecords.size()) - 1;
    FEof = true;
    FBof = FRecords.empty();
    Scrolled();
}

void TDataSet::Scrolled() {
    // Every control has the new record and AfterScroll has run before a control's
    // failure to show it reaches the caller.
    TFirstError first;
    first.Keep(Notify(deDataSetScroll));
    first.Run([this] { Fire(AfterScroll); });
    first.Raise();
}

// Returns the distance really moved, with its sign. FEof and FBof report an attempt to go past an
// end, not merely standing on it: with 5 records and FCurrent 3, MoveBy(3) moves 1 and sets FEof,
// while MoveBy(1) reaches the same record and leaves it false.
int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    if (distance == 0) return 0;
    Fire(BeforeScroll);
    const int last = static_cast<int>(FRecords.size()) - 1;
    // In an empty dataset both bounds are -1, so the cursor stays at -1.
    const int target = std::clamp(FCurrent + distance, last < 0 ? -1 : 0, last);
    const int moved = target - FCurrent;
    FCurrent = target;
    if (distance > 0) {
        FBof = false;
        FEof = moved < distance;
    } else {
        FEof = false;
        FBof = moved > distance;
    }
    if (FRecords.empty()) FBof = FEof = true;
    Scrolled();
    return moved;
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert) return;
    CheckActive();
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
    // There is no record to copy, so editing an empty dataset starts an insert instead.
    if (FRecords.empty()) {
        Insert();
        return;
    }
    Fire(BeforeEdit);
    // Edits go to a copy; the stored record stays as it was until Post replaces it, which is why
    // Cancel only has to clear the buffer.
    FEditBuffer = FRecords[static_cast<size_t>(FCurrent)];
    FEditModified.assign(FEditBuffer.Values.size(), false);
    FModified = false;
    ClearFieldModified();
    TFirstError first;
    first.Keep(ChangeState(dsEdit));
    first.Keep(Notify(deRecordChange));
    if (std::exception_ptr error = first.Take()) {
        // A control could not show the record for editing: nothing is edited, and the
        // controls show the record as it is stored.
        FEditBuffer = {};
        FModified = false;
        ClearFieldModified();
        (void)ChangeState(dsBrowse);
        (void)Notify(deDataSetChange);
        std::rethrow_exception(error);
    }
    Fire(AfterEdit);
}

void TDataSet::BeginInsert(bool append) {
    CheckActive();
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
    CheckBrowseMode();
    Fire(BeforeInsert);
    FEditBuffer = {};
    FEditBuffer.Values.assign(static_cast<size_t>(FFieldDefs.Count()), TFieldValue::Null());
    FEditModified.assign(FEditBuffer.Values.size(), false);
    FModified = false;
    ClearFieldModified();
    // With three records and FCurrent 1, Insert gives 1 and Append gives 3; an empty dataset gives
    // 0 for both. FCurrent itself is left alone, so a cancelled insert returns to the record it
    // started from.
    FInsertAt = append || FCurrent < 0 ? static_cast<int>(FRecords.size()) : FCurrent;
    // The new record is empty: nothing in it can fail to show.
    (void)ChangeState(dsInsert);
    (void)Notify(deDataSetChange);
    Fire(AfterInsert);
}

void TDataSet::Insert() { BeginInsert(false); }

void TDataSet::Append() { BeginInsert(true); }

// Has the controls write what they hold into the edit buffer. Unlike most notices during an edit,
// a failure here is thrown, so Post stops before anything is stored.
void TDataSet::UpdateRecord() {
    if (FState != dsEdit && FState != dsInsert) DatabaseError("Dataset not in edit or insert mode");
    DataEvent(deUpdateRecord);
}

void TDataSet::Post() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert) return;
    // Comes before BeforePost and the copy, so both see the values still held by controls.
    UpdateRecord();
    Fire(BeforePost);
    const bool inserting = FState == dsInsert;
    // The back end works on a copy: a refused post leaves the user's values untouched.
    TRecordBuffer stored = FEditBuffer;
    // If this throws, the state, the edit buffer and the flags are as before, and the user can
    // correct the values and post again.
    InternalPost(stored, FEditModified, inserting);
    if (inserting) {
        ForgetCachedBlobs(stored.Key);  // a key the database handed out again
        FRecords.insert(FRecords.begin() + FInsertAt, std::move(stored));
        // The new record becomes the current one, at the place RecNo gave during the insert.
        FCurrent = FInsertAt;
    } else {
        FRecords[static_cast<size_t>(FCurrent)] = std::move(stored);
    }
    FEditBuffer = {};
    FModified = false;
    ClearFieldModified();
    FBof = FEof = false;
    // The record is stored: a control that cannot show a value shows why, and the post
    // is not reported as failed.
    (void)ChangeState(dsBrowse);
    (void)Notify(deDataSetChange);
    Fire(AfterPost);
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) return;
    Fire(BeforeCancel);
    FEditBuffer = {};
    FModified = false;
    ClearFieldModified();
    // Cancelling never fails for a control that cannot show the stored record (it is
    // also how owners drop a pending edit while they are destroyed).
    (void)ChangeState(dsBrowse);
    (void)Notify(deDataSetChange);
    Fire(AfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // An unposted insert has nothing stored to delete, so dropping it is enough.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRecords.empty()) DatabaseError("Cannot perform this operation on an empty dataset");
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
    Fire(BeforeDelete);
    // The back end goes first: if it refuses, the record stays in the list. The key is then read
    // for the cache before erase destroys the record.
    InternalDelete(FRecords[static_cast<size_t>(FCurrent)]);
    ForgetCachedBlobs(FRecords[static_cast<size_t>(FCurrent)].Key);
    FRecords.erase(FRecords.begin() + FCurrent);
    // The index now points at the record that followed. Deleting the last of three steps back from
    // 2 to 1, and deleting the only one gives -1.
    if (FCurrent >= static_cast<int>(FRecords.size())) FCurrent = static_cast<int>(FRecords.size()) - 1;
    FEditBuffer = {};
    FModified = false;
    ClearFieldModified();
    FBof = FCurrent <= 0;
    FEof = FRecords.empty();
    // The record is gone whatever the next one holds.
    (void)ChangeState(dsBrowse);
    (void)Notify(deDataSetChange);
    Fire(AfterDelete);
}

// Settles a pending edit before the cursor moves or the records are reloaded: changed values are
// posted, an untouched edit or insert is cancelled. An error from a control or from Post goes to
// the caller, which then does not move.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode);
    // Tested after the notice, since a handler may have ended the edit itself.
    if (FState != dsEdit && FState != dsInsert) return;
    UpdateRecord();
    if (FModified) Post();
    else Cancel();
}

void TDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    const int64_t key = FCurrent >= 0 ? FRecords[static_cast<size_t>(FCurrent)].Key : 0;
    const int oldIndex = FCurrent;
    // Reads into a separate list, so a failed read leaves the old records and cursor in place.
    std::vector<TRecordBuffer> records;
    InternalOpen(records);
    FRecords = std::move(records);
    ForgetCachedBlobs(kAllRecords);
    // Fallback for when the old record is gone: index 4 with three records left becomes 2. The
    // loop below overrides it if the old key turns up; a key of 0 is not searched for.
    FCurrent = FRecords.empty() ? -1 : std::min(std::max(oldIndex, 0), static_cast<int>(FRecords.size()) - 1);
    for (size_t i = 0; i < FRecords.size() && key != 0; ++i)
        if (FRecords[i].Key == key) FCurrent = static_cast<int>(i);
    FBof = FCurrent <= 0;
    FEof = FRecords.empty();
    DataEvent(deDataSetChange);
}

}  // namespace vcl
