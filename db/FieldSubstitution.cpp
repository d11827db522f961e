/*
 * Keeps one compressed field matched to a control's data source, column name and TBrevix. Changing
 * the data source or column updates the data link first and then runs CheckCompressedField, which
 * adopts, creates, re-targets or releases the field. The method and TBrevix are remembered here
 * and pushed into the field already held. Free notifications on the control clear pointers to
 * components that are destroyed, so a control must forward its Notification calls and call Release
 * in its destructor.
 */
#include "db/FieldSubstitution.h"

#include "core/Brevix.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FileRoutines.h"
#include "vcldb/DBDataSet.h"
#include "vcldb/DataSource.h"
#include "vclui/Dialogs.h"

namespace brevix {

bool MemoFieldRegistered = false;
bool GraphicFieldRegistered = false;
bool RichEditFieldRegistered = false;

namespace {

// Gives each field class a plain function with the same signature, since a constructor's address
// cannot be stored in TCompressedFieldKind.
template <class F>
TCBlobField* CreateFieldOf(vcl::TComponent* Owner) {
    return new F(Owner);
}

}  // namespace

// Only addresses are stored, so no class description is built until a control of the kind is
// constructed.
const TCompressedFieldKind MemoFieldKind{&TCMemoField::StaticClassInfo, &CreateFieldOf<TCMemoField>,
                                         &MemoFieldRegistered, false};
const TCompressedFieldKind GraphicFieldKind{&TCGraphicField::StaticClassInfo, &CreateFieldOf<TCGraphicField>,
                                            &GraphicFieldRegistered, false};
const TCompressedFieldKind RichEditFieldKind{&TCMemoField::StaticClassInfo, &CreateFieldOf<TCMemoField>,
                                             &RichEditFieldRegistered, true};

// A field attached to some dataset passes the first test even without a data source, and is then
// deleted.
void ReleaseCompressedField(TCBlobField* Field, vcl::TDataSource* DataSource) {
    if (Field == nullptr) return;
    vcl::TDataSet* dataSet = DataSource != nullptr ? DataSource->DataSet() : nullptr;
    // An unattached field that a form file holds (it has a name), or that nobody can
    // attach now, stays where it is.
    if (Field->DataSet() == nullptr && (dataSet == nullptr || !Field->Name().empty())) return;
    // The lookup usually finds Field itself, so a field still in place is kept for other controls
    // that may share it.
    if (dataSet != nullptr && dynamic_cast<TCBlobField*>(dataSet->FindField(Field->FieldName())) != nullptr) return;
    delete Field;
}

// Bytes outside ASCII are dropped too. "2nd Price" gives "ndPrice", while "12" loses its leading
// 1, leaves "2" and becomes "_2".
std::string FieldNameToIdent(const std::string& Name) {
    std::string ident;
    for (size_t i = 0; i < Name.size(); ++i) {
        const char c = Name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (letter || (digit && i > 0)) ident.push_back(c);
    }
    if (ident.empty() || (ident[0] >= '0' && ident[0] <= '9')) ident.insert(ident.begin(), '_');
    return ident;
}

std::string NonCompressedFieldWarning(const std::string& DataSetName, const std::string& DataField) {
    return "TBrevix warning: " + DataSetName + " already has a non-compressed\rfield called '" + DataField +
           "'.\r\rDouble-click on " + DataSetName + ", remove the existing field, and try again.";
}

// The flag belongs to the kind, not the class: memo and rich-edit controls share TCMemoField but
// each kind registers it once.
TFieldSubstitution::TFieldSubstitution(vcl::TComponent& Control, vcl::TFieldDataLink& Link,
                                       const TCompressedFieldKind& Kind)
    : FControl(Control), FLink(Link), FKind(Kind) {
    // Form files that hold such fields can only be read once the class is known.
    if (!*FKind.Registered) {
        vcl::RegisterClass(FKind.FieldClass());
        *FKind.Registered = true;
    }
}

// Only stops the notices; the field itself is freed by an earlier Release.
TFieldSubstitution::~TFieldSubstitution() {
    // Whatever is still watched must not notify a control that is gone.
    Watch(FDataSource, nullptr);
    Watch(FCompressSource, nullptr);
    Watch(FCompressedField, nullptr);
}

void TFieldSubstitution::Watch(vcl::TComponent* Old, vcl::TComponent* New) {
    if (Old == New) return;
    if (Old != nullptr) FControl.RemoveFreeNotification(Old);
    if (New != nullptr) FControl.FreeNotification(New);
}

void TFieldSubstitution::SetCompressedField(TCBlobField* Field) {
    Watch(FCompressedField, Field);
    FCompressedField = Field;
}

// Does not look for a field itself: without one, the new source takes effect at the next
// CheckCompressedField.
void TFieldSubstitution::SetCompressSource(TBrevix* Value) {
    Watch(FCompressSource, Value);
    FCompressSource = Value;
    if (FCompressedField != nullptr) FCompressedField->SetCompressSource(Value);
}

void TFieldSubstitution::SetCompressionMethod(TCodingMethod Value) {
    FCompressionMethod = Value;
    if (FCompressedField != nullptr) FCompressedField->SetCompressionMethod(Value);
}

void TFieldSubstitution::SetDataSource(vcl::TDataSource* Value) {
    FLink.SetDataSource(Value);
    Watch(FDataSource, Value);
    FDataSource = Value;
    CheckCompressedField();
}

void TFieldSubstitution::SetDataField(const std::string& Value) {
    FLink.SetFieldName(Value);
    CheckCompressedField();
}

void TFieldSubstitution::ReleaseField() {
    TCBlobField* field = FCompressedField;
    // Forgotten and unwatched before the delete, so the field's destruction cannot leave a
    // dangling pointer here.
    SetCompressedField(nullptr);
    ReleaseCompressedField(field, FDataSource);
}

void TFieldSubstitution::Release() { ReleaseField(); }

void TFieldSubstitution::CheckCompressedField() {
    const std::string dataField = FLink.FieldName();
    vcl::TDataSet* dataSet = FDataSource != nullptr ? FDataSource->DataSet() : nullptr;
    if (dataField.empty() || dataSet == nullptr || FCompressSource == nullptr) {
        ReleaseField();
        return;
    }
    // A field of this kind already there (saved with the form, or another control's)
    // is adopted as it is, with its own method and source.
    vcl::TField* found = dataSet->FindField(dataField);
    auto* compressed = dynamic_cast<TCBlobField*>(found);
    // A compressed field of another kind, such as a graphic field under a memo control, fails this
    // test and is later reported like an ordinary field.
    if (compressed != nullptr && compressed->ClassInfo().InheritsFrom(FKind.FieldClass())) {
        SetCompressedField(compressed);
        return;
    }
    // The control's owner also owns the new field. A field already held is re-targeted instead of
    // replaced.
    if (FCompressedField == nullptr) SetCompressedField(FKind.CreateField(FControl.Owner()));
    FCompressedField->SetCompressSource(FCompressSource);
    FCompressedField->SetCompressionMethod(FCompressionMethod);
    // CompareText ignores case, so "Notes" and "NOTES" count as the same column.
    if (vcl::CompareText(FCompressedField->FieldName(), dataField) == 0 && FCompressedField->DataSet() == dataSet)
        return;
    try {
        dataSet->FieldDefs().Update();
        const int index = dataSet->FieldDefs().IndexOf(dataField);
        if (index < 0) {
            vcl::ShowMessage("Can't find field: " + dataField);
            // Re-enters CheckCompressedField, which now sees no column name and releases the field
            // just prepared.
            SetDataField(std::string());
        } else if (found != nullptr) {
            vcl::ShowMessage(NonCompressedFieldWarning(dataSet->Name(), dataField));
            SetDataField(std::string());
        } else {
            // Size and column name are set before SetDataSet, so the field joins the dataset
            // already describing its column.
            FCompressedField->SetSize(dataSet->FieldDefs()[index].Size());
            FCompressedField->SetFieldName(dataField);
            FCompressedField->SetDataSet(dataSet);
            // A name clash is not a database error: the field stays attached, unnamed.
            FCompressedField->SetName(FControl.Name() + FieldNameToIdent(dataField));
            // Reached only for a newly attached field; adopting an existing one leaves the cache
            // setting alone.
            if (FKind.TurnOffBlobCache)
                if (auto* cached = dynamic_cast<vcl::TDBDataSet*>(dataSet)) cached->SetCacheBlobs(false);
        }
    } catch (const vcl::EDatabaseError&) {
        ReleaseField();
        throw;
    }
}

void TFieldSubstitution::Notification(vcl::TComponent* Component, vcl::TOperation Operation) {
    if (Operation != vcl::opRemove || Component == nullptr) return;
    if (Component == FCompressedField) {
        // Freed by its owner or by someone else's release: nothing to release any more.
        FCompressedField = nullptr;
    } else if (Component == FDataSource) {
        // Clearing the source also runs CheckCompressedField, which releases the field. Losing the
        // TBrevix below only clears the field's source and keeps the field.
        SetDataSource(nullptr);
    } else if (Component == FCompressSource) {
        SetCompressSource(nullptr);
    }
}

}  // namespace brevix
