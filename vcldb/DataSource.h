// Data sources and data links: how controls follow a dataset.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/Component.h"
#include "vcldb/DataSet.h"
#include "vcldb/Export.h"

namespace vcl {

class TDataLink;
class TField;

using TNotifyEvent = std::function<void(TObject* sender)>;
using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

// Connects a dataset to any number of data links.
class VCLDB_API TDataSource : public TComponent {
public:
    VCL_CLASS_INFO
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    // dsInactive without a dataset.
    TDataSetState State() const;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // Edit() of a link puts a browsing dataset into edit state only when on.
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    // Puts the dataset into edit state when AutoEdit allows it.
    void Edit();

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField* field);
    void NotifyLinks(TDataEvent event, TField* field);
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);

    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FLinks;
    bool FEnabled = true;
    bool FAutoEdit = true;
};

// Follows a data source: active while its dataset is open, editing while it is in edit
// or insert state. Derived links react through the virtual handlers.
class VCLDB_API TDataLink : public TObject {
public:
    TDataLink() = default;
    ~TDataLink() override;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return FDataSource != nullptr ? FDataSource->DataSet() : nullptr; }
    bool Active() const { return FActive; }
    virtual bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Asks for edit state; true when the dataset is now in edit or insert state.
    virtual bool Edit();
    // Collects this link's pending edit (UpdateData), as a dataset does before posting.
    void UpdateRecord();

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void UpdateData() {}
    void DataEvent(TDataEvent event, TField* field);
    void UpdateState();

private:
    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
};

// A link to one field of the dataset, for a data-aware control.
class VCLDB_API TFieldDataLink : public TDataLink {
public:
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& name);
    // The dataset's field named FieldName while the dataset is open; nullptr otherwise.
    TField* Field() const { return FField; }
    TComponent* Control() const { return FControl; }
    void SetControl(TComponent* control) { FControl = control; }
    // Edit state, and the field can be written.
    bool Editing() const override { return FFieldEditing; }
    bool CanModify() const;
    bool Edit() override;
    // The control changed the value: its UpdateData will be asked for at the next post.
    void Modified() { FModified = true; }
    bool IsModified() const { return FModified; }
    // Drops the control's pending edit and shows the record's value again.
    void Reset() { RecordChanged(nullptr); }

    // A record or the field changed (also on open, close and scroll).
    TNotifyEvent OnDataChange;
    // Editing() changed.
    TNotifyEvent OnEditingChange;
    // Write the control's value into the field (only when Modified()).
    TNotifyEvent OnUpdateData;

protected:
    void ActiveChanged() override { UpdateField(); }
    void LayoutChanged() override { UpdateField(); }
    void EditingChanged() override { SetFieldEditing(TDataLink::Editing() && CanModify()); }
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetFieldEditing(bool value);

    std::string FFieldName;
    TField* FField = nullptr;
    TComponent* FControl = nullptr;
    bool FFieldEditing = false;
    bool FModified = false;
};

}  // namespace vcl
