// The compressed field a data-aware control finds or creates for its column, over a table
// of each back end: naming, adoption, re-targeting, sharing, the two messages, and who frees
// the field when.
#include <utility>
#include <vector>

#include "CompressedDb.h"
#include "db/FieldSubstitution.h"
#include "vcl/ClassRegistry.h"
#include "vclui/Dialogs.h"

using namespace brevix;
using db_test::AnyDb;
using db_test::Backend;
using db_test::TempDir;

namespace {

// The smallest control that substitutes: what the memo, image and rich edit hold.
class Substituting : public vcl::TComponent {
public:
    Substituting(vcl::TComponent* owner, const std::string& name, const TCompressedFieldKind& kind = MemoFieldKind)
        : TComponent(owner), FSubstitution(*this, FLink, kind) {
        // The name becomes the prefix of a field created later: CDBMemo1 bound to Notes gives
        // CDBMemo1Notes.
        SetName(name);
    }
    // Release runs in the destructor body, while the link and the substitution both still exist;
    // the data source is part of what decides whether the field is kept or freed.
    ~Substituting() override { FSubstitution.Release(); }

    vcl::TDataSource* DataSource() const { return FLink.DataSource(); }
    // Changes of binding go through the substitution and not straight to the link, so that it can
    // find, create or re-target the field. The getters read the link, which shows what the binding
    // ended up as.
    void SetDataSource(vcl::TDataSource* v) { FSubstitution.SetDataSource(v); }
    const std::string& DataField() const { return FLink.FieldName(); }
    void SetDataField(const std::string& v) { FSubstitution.SetDataField(v); }
    void SetCompressSource(TBrevix* v) { FSubstitution.SetCompressSource(v); }
    TBrevix* CompressSource() const { return FSubstitution.CompressSource(); }
    void SetCompressionMethod(TCodingMethod v) { FSubstitution.SetCompressionMethod(v); }
    TCBlobField* CompressedField() const { return FSubstitution.CompressedField(); }

protected:
    // In the VCL a component hears this way that another one is being removed. The notice is
    // passed on so that the substitution can forget a field, data source or TBrevix that is freed
    // before the control.
    void Notification(vcl::TComponent* c, vcl::TOperation op) override {
        TComponent::Notification(c, op);
        FSubstitution.Notification(c, op);
    }

private:
    // Declared before FSubstitution, which is constructed with a reference to it: members are
    // built in this order and destroyed in reverse, so the link outlives its user.
    vcl::TFieldDataLink FLink;
    TFieldSubstitution FSubstitution;
};

// The table is left closed. Until a test opens it, FieldCount counts just the fields that a
// control or the test itself has attached, starting from 0; opening it with none attached would
// give every column a plain field.
class Substitution : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        REQUIRE_BACKEND(GetParam());
        db = std::make_unique<AnyDb>(GetParam(), dir,
                                     "CREATE TABLE notes (id {key}, Notes MEMO, Title MEMO, Picture GRAPHIC, "
                                     "\"Order Notes\" MEMO); INSERT INTO notes (id, Notes) VALUES (1, 'first');",
                                     "notes");
        Table().SetName("Table1");
        Form = std::make_unique<vcl::TComponent>(nullptr);
        Form->SetName("Form1");
        Source = new vcl::TDataSource(Form.get());
        Source->SetName("DataSource1");
        Source->SetDataSet(&Table());
        // Message boxes are collected instead of shown. The hook captures this fixture, so it has
        // to be removed before the fixture is destroyed.
        vcl::SetMessageBoxHook([this](vcl::TMessageKind, const std::string& text) { Messages.push_back(text); });
    }
    void TearDown() override {
        // The form goes first because its controls and fields refer to the table and to Brevix,
        // which are still alive here. The hook stays until then, and the reset does nothing if a
        // test has already freed the form.
        Form.reset();
        vcl::SetMessageBoxHook(nullptr);
    }
    vcl::TDBDataSet& Table() { return db->Table(); }

    // Sets everything but the column, so a following SetDataField has the compress source, method
    // and data source it needs to find or create the field. The form owns the control; a test
    // deletes one only to see what its going does.
    Substituting* Control(const std::string& name = "CDBMemo1", const TCompressedFieldKind& kind = MemoFieldKind) {
        auto* c = new Substituting(Form.get(), name, kind);
        c->SetCompressSource(&Brevix);
        c->SetCompressionMethod(coLZH5);
        c->SetDataSource(Source);
        return c;
    }
    int FieldCount() { return Table().Fields().Count(); }

    TempDir dir;
    // Declared after dir, so it is destroyed before the directory that holds an SQLite file.
    std::unique_ptr<AnyDb> db;
    TBrevix Brevix{nullptr};
    std::unique_ptr<vcl::TComponent> Form;
    vcl::TDataSource* Source = nullptr;
    std::vector<std::string> Messages;
};

// The results fit one rule: a digit in first place and any character other than a letter, digit or
// underscore are dropped, then an underscore goes in front if nothing or a digit now leads. "1 2"
// loses the 1 and the space, and the remaining 2 becomes "_2"; "9" loses its only character and
// becomes "_".
TEST(FieldNameToIdent, KeepsWhatAnIdentifierMayHold) {
    const std::pair<std::string, std::string> cases[] = {
        {"Notes", "Notes"},
        {"Order Notes", "OrderNotes"},
        {"2nd Copy", "ndCopy"},
        {"#1", "_1"},
        {"", "_"},
        {"9", "_"},
        {"a_b9", "a_b9"},
        {"caf\xC3\xA9", "caf"},
        {"_x", "_x"},
        {"\xC3\xA9t\xC3\xA9", "t"},
        {"1 2", "_2"},
    };
    for (const auto& [name, ident] : cases) EXPECT_EQ(FieldNameToIdent(name), ident) << name;
}

TEST(NonCompressedFieldWarning, NamesTheDataSetTwiceWithThreeCarriageReturns) {
    const std::string text = NonCompressedFieldWarning("Table1", "Notes");
    EXPECT_EQ(text,
              "TBrevix warning: Table1 already has a non-compressed\rfield called 'Notes'.\r\r"
              "Double-click on Table1, remove the existing field, and try again.");
    // One return breaks the first sentence and two together leave a blank line before the second.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 3);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

// Runs the TEST_P cases of this fixture once for each back end. Tests defined further down are
// included, since GoogleTest pairs them with the parameters when it starts up.
INSTANTIATE_FOR_BACKENDS(Substitution);

TEST_P(Substitution, CreatesANamedFieldOfTheControlsClassOnce) {
    Substituting* memo = Control();
    memo->SetDataField("Notes");
    TCBlobField* field = memo->CompressedField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->ClassInfo().ClassName(), "TCMemoField");
    EXPECT_EQ(field->Name(), "CDBMemo1Notes");
    // The form and not the control is the owner, so the field can outlive the control that created
    // it.
    EXPECT_EQ(field->Owner(), Form.get());
    EXPECT_EQ(field->DataSet(), &Table());
    EXPECT_EQ(field->FieldName(), "Notes");
    EXPECT_EQ(field->CompressSource(), &Brevix);
    EXPECT_EQ(field->CompressionMethod(), coLZH5);
    EXPECT_EQ(Table().FindField("Notes"), field);

    // The same column again, in any case: no second field.
    memo->SetDataField("NOTES");
    memo->SetDataField("notes");
    EXPECT_EQ(memo->CompressedField(), field);
    EXPECT_EQ(FieldCount(), 1);

    // The setters reach the field at once.
    memo->SetCompressionMethod(coLZH);
    EXPECT_EQ(field->CompressionMethod(), coLZH);
    TBrevix other(nullptr);
    memo->SetCompressSource(&other);
    EXPECT_EQ(field->CompressSource(), &other);
    // Puts the fixture's component back, so the value stored below is compressed with it and not
    // with the local one.
    memo->SetCompressSource(&Brevix);
    EXPECT_TRUE(Messages.empty());

    // The column is stored compressed once the dataset opens with the field.
    Table().Open();
    Table().Edit();
    field->SetAsString(db_test::Text(300));
    Table().Post();
    // LZH is expected, not the LH5 that the control started with: the method set last is the one
    // that reaches the column.
    EXPECT_EQ(db->Value("SELECT Notes FROM notes WHERE id = 1"), db_test::Compressed(db_test::Text(300), coLZH));
}

TEST_P(Substitution, AnotherColumnRetargetsTheSameField) {
    Substituting* memo = Control();
    memo->SetDataField("Notes");
    TCBlobField* field = memo->CompressedField();
    memo->SetDataField("Order Notes");
    EXPECT_EQ(memo->CompressedField(), field);
    EXPECT_EQ(field->FieldName(), "Order Notes");
    // The component name follows the column, with the space dropped by FieldNameToIdent.
    EXPECT_EQ(field->Name(), "CDBMemo1OrderNotes");
    EXPECT_EQ(Table().FindField("Order Notes"), field);
    // Nothing may stay behind under the old column, or opening the dataset would still tie the
    // field to Notes.
    EXPECT_EQ(Table().FindField("Notes"), nullptr);
    EXPECT_EQ(FieldCount(), 1);
}

TEST_P(Substitution, ASecondControlSharesTheFieldAsItIs) {
    Substituting* first = Control("CDBMemo1");
    first->SetDataField("Notes");
    Substituting* second = Control("CDBMemo2");
    // RLE is asked for before the binding. If adopting a field applied the control's own method,
    // the first control's column would change method without its doing.
    second->SetCompressionMethod(coRLE);
    second->SetDataField("Notes");
    EXPECT_EQ(second->CompressedField(), first->CompressedField());
    // Adopted with the method it has.
    EXPECT_EQ(second->CompressedField()->CompressionMethod(), coLZH5);
    EXPECT_EQ(FieldCount(), 1);

    // One control leaving does not take the field from the other.
    delete first;
    ASSERT_EQ(Table().FindField("Notes"), second->CompressedField());
    delete second;
    // Even the last control leaves the field alone, because the dataset still finds it as a
    // compressed field under its column name.
    EXPECT_NE(Table().FindField("Notes"), nullptr);  // attached and named: the form keeps it
}

TEST_P(Substitution, AFieldSavedWithTheFormIsAdoptedWithItsOwnSettings) {
    auto* saved = new TCMemoField(Form.get());
    saved->SetName("Kept");
    saved->SetFieldName("Notes");
    saved->SetDataSet(&Table());
    // The saved field has LZH and no compress source, while the control offers LH5 and Brevix.
    // Neither may be written into it on adoption, so its source is still null afterwards.
    saved->SetCompressionMethod(coLZH);
    Substituting* memo = Control();
    memo->SetDataField("Notes");
    EXPECT_EQ(memo->CompressedField(), saved);
    EXPECT_EQ(saved->CompressionMethod(), coLZH);
    EXPECT_EQ(saved->CompressSource(), nullptr);
    EXPECT_EQ(saved->Name(), "Kept");
}

TEST_P(Substitution, AColumnTheDataSetLacksOrBindsToAnotherClassIsRefused) {
    struct Case {
        const char* label;
        const TCompressedFieldKind* kind;
        std::function<void()> prepare;
        std::string column;
        std::string message;
    };
    const std::string warning = NonCompressedFieldWarning("Table1", "Notes");
    // In the second and third cases the column already has a field, of a class the control cannot
    // use: a plain memo, or a compressed memo where a graphic field is needed. Both give the same
    // warning, while a column that does not exist gives its own message.
    const Case cases[] = {
        {"missing column", &MemoFieldKind, [] {}, "Remarks", "Can't find field: Remarks"},
        {"plain memo field", &MemoFieldKind,
         [this] {
             auto* plain = new vcl::TMemoField(Form.get());
             plain->SetFieldName("Notes");
             plain->SetDataSet(&Table());
         },
         "Notes", warning},
        {"image on a compressed memo field", &GraphicFieldKind,
         [this] {
             auto* memo = new TCMemoField(Form.get());
             memo->SetFieldName("Notes");
             memo->SetDataSet(&Table());
         },
         "Notes", warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Replacing the form frees the control and field of the previous case, so they cannot
        // affect this one. The old data source goes with it, hence the new one.
        Form = std::make_unique<vcl::TComponent>(nullptr);
        Source = new vcl::TDataSource(Form.get());
        Source->SetDataSet(&Table());
        Messages.clear();
        c.prepare();
        // Counted after prepare, so the field it attached belongs to the baseline: 0 for the
        // missing column, 1 for the other two.
        const int before = FieldCount();
        Substituting* control = Control("CDBImage1", *c.kind);
        control->SetDataField(c.column);
        EXPECT_EQ(Messages, std::vector<std::string>{c.message});
        // A refusal also clears the column name, so the control is not left bound to a column it
        // has no usable field for.
        EXPECT_EQ(control->DataField(), "");
        EXPECT_EQ(control->CompressedField(), nullptr);
        EXPECT_EQ(FieldCount(), before);
        // A field created and then given up would still sit in the form under this name, such as
        // CDBImage1Remarks in the first case.
        EXPECT_EQ(Form->FindComponent("CDBImage1" + c.column), nullptr);
    }
}

TEST_P(Substitution, NoCompressSourceNoSubstitutionAndTheAttachedFieldStays) {
    // Made directly because Control would set a compress source, and its absence is what is
    // tested.
    auto* memo = new Substituting(Form.get(), "CDBMemo1");
    memo->SetDataSource(Source);
    memo->SetDataField("Notes");
    EXPECT_EQ(memo->CompressedField(), nullptr);
    EXPECT_EQ(FieldCount(), 0);

    memo->SetCompressSource(&Brevix);
    memo->SetDataField("Notes");  // the binding changes only through the setters
    TCBlobField* field = memo->CompressedField();
    ASSERT_NE(field, nullptr);
    // The field loses its source at once. After the column is set again the control no longer
    // holds the field, but the dataset keeps it, since it is still attached there.
    memo->SetCompressSource(nullptr);
    EXPECT_EQ(field->CompressSource(), nullptr);
    memo->SetDataField("Notes");
    EXPECT_EQ(memo->CompressedField(), nullptr);
    EXPECT_EQ(Table().FindField("Notes"), field);
}

TEST_P(Substitution, RemovingTheDataSourceFreesTheCreatedField) {
    Substituting* memo = Control();
    memo->SetDataField("Notes");
    ASSERT_NE(memo->CompressedField(), nullptr);
    // Without a data source the release rule frees even an attached field, so the form must lose
    // the created field along with the source.
    delete Source;
    EXPECT_EQ(memo->DataSource(), nullptr);
    EXPECT_EQ(memo->CompressedField(), nullptr);
    EXPECT_EQ(FieldCount(), 0);
    EXPECT_EQ(Form->FindComponent("CDBMemo1Notes"), nullptr);
}

TEST_P(Substitution, AFieldOrTBrevixFreedFirstIsForgotten) {
    Substituting* memo = Control();
    memo->SetDataField("Notes");
    // Deleted directly, not through the control, which must notice and clear its pointer before
    // the next binding uses it.
    delete memo->CompressedField();
    EXPECT_EQ(memo->CompressedField(), nullptr);
    memo->SetDataField("Title");  // a fresh field; nothing freed twice
    ASSERT_NE(memo->CompressedField(), nullptr);
    EXPECT_EQ(memo->CompressedField()->Name(), "CDBMemo1Title");

    {
        auto* owned = new TBrevix(Form.get());
        // The control hands the new source on to its field, so two pointers to it exist and the
        // delete below has to clear both.
        memo->SetCompressSource(owned);
        EXPECT_EQ(memo->CompressedField()->CompressSource(), owned);
        delete owned;
    }
    EXPECT_EQ(memo->CompressSource(), nullptr);
    EXPECT_EQ(memo->CompressedField()->CompressSource(), nullptr);

    // The form frees its components newest first: the field before the control.
    Form.reset();
    EXPECT_EQ(FieldCount(), 0);
}

TEST_P(Substitution, AnOpenDataSetOffersOnlyItsOwnFields) {
    // Open, the dataset has a plain field object for every column: the warning.
    Table().Open();
    Substituting* memo = Control();
    memo->SetDataField("Notes");
    // The field the open dataset made for itself is a plain one, so the binding is refused just as
    // it is for a plain field added by hand.
    EXPECT_EQ(Messages, std::vector<std::string>{NonCompressedFieldWarning("Table1", "Notes")});
    EXPECT_EQ(memo->DataField(), "");
    EXPECT_EQ(memo->CompressedField(), nullptr);
}

TEST_P(Substitution, ADatabaseErrorReleasesTheFieldAndPropagates) {
    // A table that does not exist fails when its columns are read.
    const std::unique_ptr<vcl::TDBDataSet> missing = vcldb_test::TestDatabase::NewTable(db->Connection(), "nowhere");
    Substituting* memo = Control();
    memo->SetDataField("Notes");
    ASSERT_NE(memo->CompressedField(), nullptr);
    Source->SetDataSet(missing.get());
    // Counted while the field still exists, so owned - 1 below means that one component, the
    // field, has left the form.
    const int owned = Form->ComponentCount();
    // The field is re-targeted to the new dataset, which fails: released by the rule (the
    // control's dataset finds no compressed field under its name) and forgotten.
    EXPECT_THROW(memo->SetDataField("Title"), vcl::EDatabaseError);
    EXPECT_EQ(memo->CompressedField(), nullptr);
    EXPECT_EQ(Form->ComponentCount(), owned - 1);
    EXPECT_EQ(FieldCount(), 0);
    // A field created for the failed binding is freed too.
    EXPECT_THROW(memo->SetDataField("Notes"), vcl::EDatabaseError);
    EXPECT_EQ(memo->CompressedField(), nullptr);
    // The count has not moved since the first failure: whatever this attempt added to the form was
    // removed again before the exception got out.
    EXPECT_EQ(Form->ComponentCount(), owned - 1);
    // A database error reaches the caller as an exception and is not shown as a message box as
    // well.
    EXPECT_TRUE(Messages.empty());
    // The missing dataset is a local that dies at the end of the test, so the data source lets go
    // of it while it still exists.
    Source->SetDataSet(nullptr);
}

TEST_P(Substitution, ReleaseKeepsWhatSomethingStillReliesOn) {
    TCMemoField* attached = nullptr;
    // Each call makes a new form-owned field on Notes and points attached at it, so the variable
    // refers to the latest one.
    auto attach = [&] {
        attached = new TCMemoField(Form.get());
        attached->SetFieldName("Notes");
        attached->SetDataSet(&Table());
    };
    auto alive = [&](const std::string& name) { return Form->FindComponent(name) != nullptr; };

    // Attached and found as compressed under its name: survives.
    attach();
    attached->SetName("A");
    ReleaseCompressedField(attached, Source);
    EXPECT_TRUE(alive("A"));
    // Attached, but the control has no data source: freed.
    ReleaseCompressedField(attached, nullptr);
    EXPECT_FALSE(alive("A"));

    // Unattached: kept without a data source, or with a name; freed otherwise.
    auto* loose = new TCMemoField(Form.get());
    loose->SetName("Loose");
    ReleaseCompressedField(loose, Source);
    EXPECT_TRUE(alive("Loose"));
    // With the name gone it can no longer be looked up, so the checks that follow count the form's
    // components instead.
    loose->SetName("");
    ReleaseCompressedField(loose, nullptr);
    EXPECT_EQ(Form->ComponentCount(), 2);  // the data source and the loose field
    // Both conditions for freeing now hold, a data source and an empty name, and only the data
    // source is left in the form.
    ReleaseCompressedField(loose, Source);
    EXPECT_EQ(Form->ComponentCount(), 1);

    // Unattached and unnamed, but the dataset holds a compressed field of its field name.
    attach();
    auto* twin = new TCMemoField(Form.get());
    twin->SetFieldName("Notes");
    ReleaseCompressedField(twin, Source);
    // The data source, the attached field and twin. The twin survives because of the other field
    // on Notes, although it has no dataset of its own.
    EXPECT_EQ(Form->ComponentCount(), 3);
    // A null field has to be accepted, with nothing to release.
    ReleaseCompressedField(nullptr, Source);
}

TEST_P(Substitution, RichEditTurnsOffBlobCachingAndEveryKindRegistersItsClass) {
    EXPECT_TRUE(Table().CacheBlobs());
    Substituting* memo = Control("CDBMemo1");
    memo->SetDataField("Notes");
    EXPECT_TRUE(Table().CacheBlobs());
    Substituting* rich = Control("CDBRichEdit1", RichEditFieldKind);
    rich->SetDataField("Title");
    // Caching is switched off for the dataset as a whole, so the memo control on the same table is
    // affected too.
    EXPECT_FALSE(Table().CacheBlobs());
    Control("CDBImage1", GraphicFieldKind)->SetDataField("Picture");
    EXPECT_EQ(Table().FindField("Picture")->ClassInfo().ClassName(), "TCGraphicField");
    EXPECT_TRUE(MemoFieldRegistered && RichEditFieldRegistered && GraphicFieldRegistered);
    // GetClass looks a class up by name, which is how a form file gets its fields created.
    EXPECT_NE(vcl::GetClass("TCMemoField"), nullptr);
    EXPECT_NE(vcl::GetClass("TCGraphicField"), nullptr);
}

TEST_P(Substitution, ANameClashLeavesTheFieldAttachedWithoutAName) {
    auto* squatter = new vcl::TComponent(Form.get());
    // Takes the name the control would give its field; components with one owner cannot share a
    // name, so the naming fails.
    squatter->SetName("CDBMemo1Notes");
    Substituting* memo = Control();
    // The type of the exception is left open. What matters is the state afterwards: the field is
    // already attached and held by the control when naming fails, and it keeps an empty name.
    EXPECT_ANY_THROW(memo->SetDataField("Notes"));
    ASSERT_NE(memo->CompressedField(), nullptr);
    EXPECT_EQ(memo->CompressedField()->Name(), "");
    EXPECT_EQ(Table().FindField("Notes"), memo->CompressedField());
}

}  // namespace

namespace {

using db_test::CompressedTable;

TEST_P(CompressedTable, MemoTextGoesThroughTheConnectionsCodePage) {
    // "café" with a bare line feed: stored as 1252 bytes with CR LF, then compressed.
    const std::string text = "caf\xC3\xA9\n" + db_test::Text(200);
    // The accented letter is two bytes in UTF-8 (C3 A9) and one in 1252 (E9), and the bare line
    // feed gains a carriage return. Line ends that are already CR LF are not doubled.
    const std::string stored = "caf\xE9\r\n" + db_test::Text(200);
    Table().Edit();
    m->SetAsString(text);
    Table().Post();
    EXPECT_EQ(Stored("m"), db_test::Compressed(stored, coLZH5));
    // The letter comes back as UTF-8, but the line end stays CR LF, so the text read is not quite
    // the text that was set.
    EXPECT_EQ(m->AsString(), "caf\xC3\xA9\r\n" + db_test::Text(200));

    // A character 1252 cannot hold is refused, and nothing is stored.
    Table().Edit();
    // The setter itself throws, before the Post, so the Post that follows writes the row with the
    // earlier memo value.
    EXPECT_THROW(m->SetAsString("\xE6\x97\xA5"), vcl::EDatabaseError);
    Table().Post();
    EXPECT_EQ(Stored("m"), db_test::Compressed(stored, coLZH5));

    // Without translation the text is the value.
    m->SetTransliterate(false);
    // Only the reading changes: the same stored value now comes out with the single byte E9 in
    // place of the UTF-8 pair.
    EXPECT_EQ(m->AsString(), stored);
    m->SetTransliterate(true);
}

}  // namespace
