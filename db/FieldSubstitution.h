// How a data-aware control gets a compressed field for its column: it finds the dataset's
// field of its own compressed class, or creates one, attaches it under a generated name
// and hands it its CompressSource and CompressionMethod. The memo, image and rich-edit
// controls share this; each names its kind of field in a TCompressedFieldKind.
//
// A control holds a TFieldSubstitution next to its data link and routes four things
// through it:
//
//   class TCDBGadget : public vcl::TCustomControl {
//   public:
//       explicit TCDBGadget(vcl::TComponent* AOwner)
//           : TCustomControl(AOwner), FSubstitution(*this, FDataLink, GraphicFieldKind) {}
//       ~TCDBGadget() override { FSubstitution.Release(); }
//
//       vcl::TDataSource* DataSource() const { return FDataLink.DataSource(); }
//       void SetDataSource(vcl::TDataSource* V) { FSubstitution.SetDataSource(V); }
//       const std::string& DataField() const { return FDataLink.FieldName(); }
//       void SetDataField(const std::string& V) { FSubstitution.SetDataField(V); }
//       TBrevix* CompressSource() const { return FSubstitution.CompressSource(); }
//       void SetCompressSource(TBrevix* V) { FSubstitution.SetCompressSource(V); }
//       TCodingMethod CompressionMethod() const { return FSubstitution.CompressionMethod(); }
//       void SetCompressionMethod(TCodingMethod V) { FSubstitution.SetCompressionMethod(V); }
//       TCBlobField* CompressedField() const { return FSubstitution.CompressedField(); }
//
//   protected:
//       void Loaded() override { TCustomControl::Loaded(); FSubstitution.CheckCompressedField(); }
//       void Notification(vcl::TComponent* C, vcl::TOperation Op) override {
//           TCustomControl::Notification(C, Op);
//           FSubstitution.Notification(C, Op);
//       }
//
//   private:
//       vcl::TFieldDataLink FDataLink;  // declared before the substitution, which uses it
//       TFieldSubstitution FSubstitution;
//   };
#pragma once

#include <string>

#include "core/Types.h"
#include "db/CBlobField.h"
#include "db/Export.h"
#include "vcl/Component.h"

namespace vcl {
class TClassInfo;
class TDataSource;
class TFieldDataLink;
}  // namespace vcl

namespace brevix {

class TBrevix;

// What differs between the controls: the field class they accept and create, and what
// is done to the dataset once a new field is attached.
struct BREVIXDB_API TCompressedFieldKind {
    const vcl::TClassInfo& (*FieldClass)();
    TCBlobField* (*CreateField)(vcl::TComponent* Owner);
    // Set by the first control of the kind, when it registers FieldClass for form files.
    bool* Registered;
    // A dataset that keeps blobs with its records is told not to (CacheBlobs false).
    bool TurnOffBlobCache;
};

// Whether the first memo, image and rich-edit control has registered its field class.
BREVIXDB_API extern bool MemoFieldRegistered;
BREVIXDB_API extern bool GraphicFieldRegistered;
BREVIXDB_API extern bool RichEditFieldRegistered;

// TCDBMemo: TCMemoField. TCDBImage: TCGraphicField. TCDBRichEdit: TCMemoField, and the
// dataset stops caching blobs.
BREVIXDB_API extern const TCompressedFieldKind MemoFieldKind;
BREVIXDB_API extern const TCompressedFieldKind GraphicFieldKind;
BREVIXDB_API extern const TCompressedFieldKind RichEditFieldKind;

// Frees a control's field unless something still relies on it: a field attached to a
// dataset survives when DataSource's dataset still finds a compressed field under its
// field name; an unattached field survives without a data source, or with a name.
BREVIXDB_API void ReleaseCompressedField(TCBlobField* Field, vcl::TDataSource* DataSource);

// An identifier made of a column name: letters, digits and underscores kept (no leading
// digit), an underscore in front when it would be empty or start with a digit.
BREVIXDB_API std::string FieldNameToIdent(const std::string& Name);

// The warning shown when the column already has a field of another class.
BREVIXDB_API std::string NonCompressedFieldWarning(const std::string& DataSetName, const std::string& DataField);

class BREVIXDB_API TFieldSubstitution {
public:
    // Control receives the removal notices, Link is its data link; both outlive this
    // object. Registers the kind's field class the first time a control of it is made.
    TFieldSubstitution(vcl::TComponent& Control, vcl::TFieldDataLink& Link, const TCompressedFieldKind& Kind);
    ~TFieldSubstitution();
    TFieldSubstitution(const TFieldSubstitution&) = delete;
    TFieldSubstitution& operator=(const TFieldSubstitution&) = delete;

    // The field found or created for the column; nullptr when none.
    TCBlobField* CompressedField() const { return FCompressedField; }
    // Copied into CompressedField now and whenever the field is found or created.
    TBrevix* CompressSource() const { return FCompressSource; }
    void SetCompressSource(TBrevix* Value);
    TCodingMethod CompressionMethod() const { return FCompressionMethod; }
    void SetCompressionMethod(TCodingMethod Value);

    // The data link's data source or field name, then CheckCompressedField.
    void SetDataSource(vcl::TDataSource* Value);
    void SetDataField(const std::string& Value);

    // Finds, creates or re-targets CompressedField for the link's column, or releases it
    // when the binding is incomplete. A column the dataset does not have, or one that
    // already has a field of another class, is reported in a message box and the data
    // field is cleared. A database error while attaching releases the field and
    // propagates.
    void CheckCompressedField();

    // For the control's Notification: forgets a data source, TBrevix or field that is
    // being destroyed (a lost data source also releases the field).
    void Notification(vcl::TComponent* Component, vcl::TOperation Operation);

    // For the control's destructor: releases CompressedField and forgets it.
    void Release();

private:
    void SetCompressedField(TCBlobField* Field);
    void ReleaseField();
    void Watch(vcl::TComponent* Old, vcl::TComponent* New);

    vcl::TComponent& FControl;
    vcl::TFieldDataLink& FLink;
    const TCompressedFieldKind& FKind;
    // The data source as this object last set it: the link forgets it before the data
    // source's removal notice arrives.
    vcl::TDataSource* FDataSource = nullptr;
    TCBlobField* FCompressedField = nullptr;
    TBrevix* FCompressSource = nullptr;
    TCodingMethod FCompressionMethod = coNone;
};

}  // namespace brevix
