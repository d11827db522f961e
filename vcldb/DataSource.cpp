/*
 * Carries dataset events to the controls' links and collects the controls' edits on the way back.
 * An event enters at TDataSource::DataEvent, goes to the links through NotifyLinks and then to the
 * source's own handler. Each active link turns it into a virtual call, from which TFieldDataLink
 * looks up its field or tells its control. Edits run the other way: the control marks its link
 * modified, and deUpdateRecord asks it to write the value. Sources and links hold plain pointers
 * to each other, so both destructors detach.
 */
#include "vcldb/DataSource.h"

#include <algorithm>

#include "vcldb/Field.h"
#include "vcldb/FirstError_p.h"

namespace vcl {

// ---- TDataSource ----

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    // Iterates over a copy, because SetDataSource(nullptr) calls back into RemoveLink and erases
    // from FLinks.
    for (TDataLink* link : std::vector<TDataLink*>(FLinks)) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == FDataSet) return;
    if (FDataSet != nullptr) {
        FDataSet->RemoveDataSource(this);
        RemoveFreeNotification(FDataSet);
    }
    FDataSet = dataSet;
    if (FDataSet != nullptr) {
        FDataSet->AddDataSource(this);
        FreeNotification(FDataSet);
    }
    // Sent even when the source is disabled or the dataset is null, so links attached to the old
    // dataset work out their active and editing flags again.
    DataEvent(deUpdateState, nullptr);
}

TDataSetState TDataSource::State() const { return FDataSet != nullptr ? FDataSet->State() : dsInactive; }

void TDataSource::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    // Links count a disabled source as closed, so this one event makes them go inactive or come
    // back.
    DataEvent(deUpdateState, nullptr);
}

void TDataSource::Edit() {
    // Only a browsing dataset is touched: a closed one stays closed, and one already in edit or
    // insert state keeps its record.
    if (FAutoEdit && FDataSet != nullptr && FDataSet->State() == dsBrowse) FDataSet->Edit();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FDataSet) {
        FDataSet = nullptr;  // it has already let go of this source
        // Reached while the dataset is destroyed: the links go inactive and read nothing,
        // and nothing may leave a destructor.
        TFirstError ignored;
        ignored.Run([this] { DataEvent(deUpdateState, nullptr); });
    }
}

void TDataSource::NotifyLinks(TDataEvent event, TField* field) {
    // Every link hears of the event, also after one of them raised: the first error is
    // raised once all have it.
    TFirstError first;
    // A handler may attach or detach links while the event is under way. The copy keeps the loop
    // valid, and the search skips a link that an earlier handler removed, perhaps by destroying
    // it.
    for (TDataLink* link : std::vector<TDataLink*>(FLinks))
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
            first.Run([&] { link->DataEvent(event, field); });
    first.Raise();
}

void TDataSource::DataEvent(TDataEvent event, TField* field) {
    TFirstError first;
    if (event == deUpdateState) {
        first.Run([&] { NotifyLinks(event, field); });
        if (OnStateChange) first.Run([&] { OnStateChange(this); });
        first.Raise();
        return;
    }
    // State events are handled above this test because links must hear of a source being disabled;
    // everything else stops here.
    if (!FEnabled) return;
    first.Run([&] { NotifyLinks(event, field); });
    switch (event) {
        case deFieldChange:
        case deRecordChange:
        case deDataSetChange:
        case deDataSetScroll:
        case deLayoutChange:
            if (OnDataChange) first.Run([&] { OnDataChange(this, field); });
            break;
        case deUpdateRecord:
            // Edits that could not be collected are not posted: the handler is not asked.
            first.Raise();
            if (OnUpdateData) OnUpdateData(this);
            break;
        default: break;
    }
    first.Raise();
}

void TDataSource::AddLink(TDataLink* link) { FLinks.push_back(link); }

void TDataSource::RemoveLink(TDataLink* link) {
    FLinks.erase(std::remove(FLinks.begin(), FLinks.end(), link), FLinks.end());
}

// ---- TDataLink ----

TDataLink::~TDataLink() {
    // Leaves the list without calling UpdateState: the derived part is already gone, so its
    // handlers can no longer run.
    if (FDataSource != nullptr) FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source) {
    if (source == FDataSource) return;
    if (FDataSource != nullptr) FDataSource->RemoveLink(this);
    FDataSource = source;
    if (FDataSource != nullptr) FDataSource->AddLink(this);
    UpdateState();
}

void TDataLink::SetReadOnly(bool value) {
    if (value == FReadOnly) return;
    FReadOnly = value;
    EditingChanged();
}

void TDataLink::UpdateState() {
    // FActive must be settled first, since editing depends on it. Disabling the source of a
    // dataset in dsEdit gives active false, then editing false, and both handlers run. Each flag
    // is stored before its handler, so the handler reads the new value.
    const bool active = FDataSource != nullptr && FDataSource->Enabled() && FDataSource->State() != dsInactive;
    if (active != FActive) {
        FActive = active;
        ActiveChanged();
    }
    const TDataSetState state = FDataSource != nullptr ? FDataSource->State() : dsInactive;
    const bool editing = FActive && (state == dsEdit || state == dsInsert);
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource != nullptr) FDataSource->Edit();
    // Editing is virtual, so a field link answers for its own field and not just for the dataset.
    return Editing();
}

void TDataLink::UpdateRecord() {
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        // Left set, the flag would make the link ignore later field and record changes.
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::DataEvent(TDataEvent event, TField* field) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) return;
    switch (event) {
        case deFieldChange:
        case deRecordChange:
            // A control writing its own edit is not told about it.
            if (!FUpdating) RecordChanged(field);
            break;
        case deDataSetChange:
        case deDataSetScroll: DataSetChanged(); break;
        case deLayoutChange: LayoutChanged(); break;
        case deUpdateRecord: UpdateRecord(); break;
        default: break;
    }
}

// ---- TFieldDataLink ----

void TFieldDataLink::SetFieldName(const std::string& name) {
    if (name == FFieldName) return;
    FFieldName = name;
    UpdateField();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && FField != nullptr && FField->CanModify(); }

bool TFieldDataLink::Edit() {
    // Testing the field first keeps a read-only one from putting the whole dataset into edit
    // state.
    if (CanModify()) TDataLink::Edit();
    return FFieldEditing;
}

void TFieldDataLink::SetFieldEditing(bool value) {
    if (value == FFieldEditing) return;
    FFieldEditing = value;
    if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::UpdateField() {
    TDataSet* dataSet = DataSet();
    TField* field = Active() && dataSet != nullptr && !FFieldName.empty() ? dataSet->FindField(FFieldName) : nullptr;
    if (field == FField) return;
    // Stored before the two calls because both depend on it: EditingChanged asks whether the new
    // field can be modified, and RecordChanged makes the control show it. When the field is gone,
    // the control is told as well and can empty itself.
    FField = field;
    EditingChanged();
    RecordChanged(nullptr);
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A null field means the whole record may have changed; otherwise only this link's own field
    // matters.
    if (field != nullptr && field != FField) return;
    // The control's edit belongs to the record it had: it is dropped also when showing
    // the new one fails, so it can never be posted into this one.
    struct ForgetEdit {
        bool& modified;
        ~ForgetEdit() { modified = false; }
    } forget{FModified};
    if (OnDataChange) OnDataChange(this);
}

void TFieldDataLink::UpdateData() {
    if (!FModified) return;
    if (FField != nullptr && OnUpdateData) OnUpdateData(this);
    // Reached only when the handler did not raise, so a refused value stays pending and is asked
    // for again at the next post.
    FModified = false;
}

}  // namespace vcl
