// Data sources and field data links: which callback comes when, and removal of either side.
#include <gtest/gtest.h>

#include "Backends.h"

using namespace vcl;
using namespace vcldb_test;

namespace {

// A stand-in for a data-aware control: logs its link's callbacks, and writes its text into
// the field when asked.
struct FakeControl {
    explicit FakeControl(TDataSource* source, const std::string& field, std::string& log, const char* tag)
        : Log(log), Tag(tag) {
        Link.OnDataChange = [this](TObject*) {
            Text = Link.Field() != nullptr ? Link.Field()->AsString() : "<none>";
            Log += Tag + ":data ";
        };
        Link.OnEditingChange = [this](TObject*) { Log += Tag + (Link.Editing() ? ":editing " : ":browsing "); };
        Link.OnUpdateData = [this](TObject*) {
            Log += Tag + ":update ";
            Link.Field()->SetAsString(Text);
        };
        Link.SetFieldName(field);
        Link.SetDataSource(source);
    }
    void Type(const std::string& text) {
        ASSERT_TRUE(Link.Edit());
        Text = text;
        Link.Modified();
    }
    std::string& Log;
    std::string Tag;
    std::string Text;
    TFieldDataLink Link;
};

const char* kRows =
    "CREATE TABLE t (id {key}, a TEXT, b TEXT, m MEMO);"
    "INSERT INTO t (a, b, m) VALUES ('a1', 'b1', 'm1'), ('a2', 'b2', 'm2');";

using DataLink = BackendTest;

}  // namespace

TEST_P(DataLink, CallbacksInOrderAndOnlyModifiedControlsWrite) {
    AnyDb db(GetParam(), dir, kRows);
    TDataSource source(nullptr);
    source.SetDataSet(&db.Table());
    std::string log;
    FakeControl a(&source, "a", log, "A");
    FakeControl b(&source, "b", log, "B");
    EXPECT_EQ(a.Link.Field(), nullptr);

    db.Table().Open();
    EXPECT_EQ(log, "A:data B:data ");
    EXPECT_EQ(a.Text, "a1");

    log.clear();
    a.Type("typed");  // puts the dataset into edit state through the link
    EXPECT_EQ(db.Table().State(), dsEdit);
    EXPECT_EQ(log, "A:editing B:editing A:data B:data ");

    log.clear();
    db.Table().Post();
    // Only A was modified, so only A writes; B's field stays untouched.
    EXPECT_EQ(log, "A:update A:browsing B:browsing A:data B:data ");
    EXPECT_EQ(db.Value("SELECT a || b FROM t WHERE id = 1"), "typedb1");

    log.clear();
    db.Table().Next();
    EXPECT_EQ(log, "A:data B:data ");
    EXPECT_EQ(b.Text, "b2");

    // A change of one field reaches that field's link only.
    db.Table().Edit();
    log.clear();
    db.Table().FieldByName("b")->SetAsString("changed");
    EXPECT_EQ(log, "B:data ");
    EXPECT_EQ(b.Text, "changed");

    // Reset drops a control's pending edit: nothing is written at post.
    a.Type("dropped");
    a.Link.Reset();
    EXPECT_EQ(a.Text, "a2");
    log.clear();
    db.Table().Post();
    EXPECT_EQ(log.find("A:update"), std::string::npos);
    EXPECT_EQ(db.Value("SELECT a || b FROM t WHERE id = 2"), "a2changed");
}

TEST_P(DataLink, BlobStreamCloseReportsTheFieldChange) {
    AnyDb db(GetParam(), dir, kRows);
    TDataSource source(nullptr);
    source.SetDataSet(&db.Table());
    std::string log;
    FakeControl memo(&source, "m", log, "M");
    db.Table().Open();
    db.Table().Edit();
    log.clear();
    TBlobStream s(db.Table().FieldByName("m"), bmWrite);
    s.WriteBuffer("streamed", 8);
    EXPECT_EQ(log, "");
    s.Close();
    EXPECT_EQ(log, "M:data ");
    EXPECT_EQ(memo.Text, "streamed");
}

TEST_P(DataLink, ReadOnlyLinksAndFieldsRefuseEditing) {
    AnyDb db(GetParam(), dir, kRows);
    TDataSource source(nullptr);
    source.SetDataSet(&db.Table());
    std::string log;
    FakeControl a(&source, "a", log, "A");
    db.Table().Open();
    a.Link.SetReadOnly(true);
    EXPECT_FALSE(a.Link.CanModify());
    EXPECT_FALSE(a.Link.Edit());
    EXPECT_EQ(db.Table().State(), dsBrowse);
    a.Link.SetReadOnly(false);
    db.Table().FieldByName("a")->SetReadOnly(true);
    EXPECT_FALSE(a.Link.Edit());
    db.Table().FieldByName("a")->SetReadOnly(false);

    // With the source disabled, links hear nothing; with AutoEdit off, Edit does not edit.
    source.SetAutoEdit(false);
    EXPECT_FALSE(a.Link.Edit());
    source.SetEnabled(false);
    EXPECT_FALSE(a.Link.Active());
    EXPECT_EQ(a.Link.Field(), nullptr);
}

TEST_P(DataLink, FreeingAnySideLeavesNoDanglingReference) {
    std::string log;
    auto db = std::make_unique<AnyDb>(GetParam(), dir, kRows);
    auto source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(&db->Table());
    FakeControl a(source.get(), "a", log, "A");
    db->Table().Open();
    ASSERT_NE(a.Link.Field(), nullptr);

    // A field freed while a link holds it: the link lets go.
    delete db->Table().FindField("a");
    EXPECT_EQ(a.Link.Field(), nullptr);

    // The dataset freed: the source forgets it, the link goes inactive.
    db.reset();
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_FALSE(a.Link.Active());

    // The source freed: the link forgets it.
    source.reset();
    EXPECT_EQ(a.Link.DataSource(), nullptr);

    // The connection freed under an open table: the table closes.
    TestDatabase other(GetParam(), dir, "other.db");
    other.Exec(kRows);
    auto connection = other.NewConnection();
    auto table = TestDatabase::NewTable(*connection, "t");
    connection->Open();
    table->Open();
    connection.reset();
    EXPECT_FALSE(table->Active());
    EXPECT_EQ(table->DBConnection(), nullptr);
    EXPECT_THROW(table->Open(), EDatabaseError);
}

INSTANTIATE_FOR_BACKENDS(DataLink);

// A control that cannot show a record (its handler raises) neither keeps the others on the
// record before nor leaves the dataset half in a state: moves and Edit raise once every link
// has the record and the dataset is consistent; a failed Edit stays in browse; Post, Cancel
// and Delete, whose work is done, raise nothing; an edit of the record before is never
// posted into this one.
TEST_P(DataLink, ALinkThatRaisesDoesNotKeepTheOthersFromTheRecord) {
    AnyDb db(GetParam(), dir, kRows + std::string("INSERT INTO t (a, b, m) VALUES ('a3', 'b3', 'm3');"));
    TDataSource source(nullptr);
    source.SetDataSet(&db.Table());
    std::string log;
    FakeControl failing(&source, "a", log, "A");
    FakeControl b(&source, "b", log, "B");
    int sourceChanges = 0;
    source.OnDataChange = [&](TObject*, TField*) { ++sourceChanges; };
    auto show = failing.Link.OnDataChange;
    failing.Link.OnDataChange = [&](TObject* sender) {
        show(sender);
        if (failing.Text == "a2") throw EDatabaseError("cannot show a2");
    };
    db.Table().Open();

    b.Type("typed on record 1");  // posted by the move, before it reaches record 2
    EXPECT_THROW(db.Table().Next(), EDatabaseError);
    EXPECT_EQ(db.Table().RecNo(), 2);
    EXPECT_EQ(b.Text, "b2");
    EXPECT_GT(sourceChanges, 0);
    EXPECT_EQ(db.Value("SELECT b FROM t WHERE id = 1"), "typed on record 1");

    b.Text = "stale";
    b.Link.Modified();
    EXPECT_THROW(db.Table().Edit(), EDatabaseError);
    EXPECT_EQ(db.Table().State(), dsBrowse);
    EXPECT_FALSE(b.Link.IsModified());
    EXPECT_EQ(b.Text, "b2");

    // In edit state through the other field, then Cancel and Post reach every link and
    // report nothing.
    failing.Link.OnDataChange = show;
    db.Table().Edit();
    failing.Link.OnDataChange = [&](TObject* sender) {
        show(sender);
        throw EDatabaseError("cannot show");
    };
    EXPECT_NO_THROW(db.Table().Cancel());
    EXPECT_EQ(db.Table().State(), dsBrowse);
    failing.Link.OnDataChange = show;
    b.Type("b2 edited");
    failing.Link.OnDataChange = [&](TObject* sender) {
        show(sender);
        throw EDatabaseError("cannot show");
    };
    EXPECT_NO_THROW(db.Table().Post());
    EXPECT_EQ(db.Value("SELECT b FROM t WHERE id = 2"), "b2 edited");
    EXPECT_EQ(db.Value("SELECT a FROM t WHERE id = 2"), "a2");
    EXPECT_NO_THROW(db.Table().Delete());
    EXPECT_EQ(db.Table().RecordCount(), 2);
    EXPECT_EQ(b.Text, "b3");
    failing.Link.OnDataChange = show;
}
