// Published properties of the data-access classes, and their registration so that form
// files can name them.
#include "vcl/ClassRegistry.h"
#include "vcl/Properties.h"
#include "vcldb/BlobField.h"
#include "vcldb/DataSource.h"
#include "vcldb/PgConnection.h"
#include "vcldb/PgDataSet.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"

namespace vcl {

namespace {

// Position in the list is the numeric value of the type, so the enumeration must run from 0
// without gaps up to kFieldTypeCount. Types that are not blobs are listed too; TBlobField ignores
// them when they are set.
const std::vector<std::string>& FieldTypeNames() {
    // The lambda fills the list once, on the first call; later calls return a reference to the
    // same list.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < kFieldTypeCount; ++i) n.push_back(FieldTypeName(static_cast<TFieldType>(i)));
        return n;
    }();
    return names;
}

}  // namespace

// The class is abstract, so it has no factory and serves as a parent entry. It publishes nothing
// itself: CodePage and Connected are listed by each back end.
const TClassInfo& TDBConnection::StaticClassInfo() {
    static const TClassInfo info("TDBConnection", &TComponent::StaticClassInfo(), {});
    return info;
}

// Each value after a setter is the property's default and must agree with what a new object starts
// with; CodePage, for one, starts at 1252 in TDBConnection. If they differed, a value left out as
// default would load back as something else. MaxValueSize defaults to 256 shifted left by 20,
// which is 268435456.
const TClassInfo& TSQLiteConnection::StaticClassInfo() {
    // Connected comes last: a reader applies it in Loaded anyway, after the others.
    static const TClassInfo info(
        "TSQLiteConnection", &TDBConnection::StaticClassInfo(),
        {
            StringProperty<TSQLiteConnection>("DatabaseName", &TSQLiteConnection::DatabaseName,
                                              &TSQLiteConnection::SetDatabaseName),
            BooleanProperty<TSQLiteConnection>("ReadOnly", &TSQLiteConnection::ReadOnly,
                                               &TSQLiteConnection::SetReadOnly, false),
            BooleanProperty<TSQLiteConnection>("WALMode", &TSQLiteConnection::WALMode, &TSQLiteConnection::SetWALMode,
                                               true),
            IntegerProperty<TSQLiteConnection>("BusyTimeout", &TSQLiteConnection::BusyTimeout,
                                               &TSQLiteConnection::SetBusyTimeout, 5000),
            IntegerProperty<TSQLiteConnection>("CodePage", &TSQLiteConnection::CodePage,
                                               &TSQLiteConnection::SetCodePage, 1252),
            IntegerProperty<TSQLiteConnection>("MaxValueSize", &TSQLiteConnection::MaxValueSize,
                                               &TSQLiteConnection::SetMaxValueSize, int64_t{256} << 20),
            BooleanProperty<TSQLiteConnection>("Connected", &TSQLiteConnection::Connected,
                                               &TSQLiteConnection::SetConnected, false),
        },
        ComponentFactory<TSQLiteConnection>);
    return info;
}

// Getter and setter of ConnectionString are not a matching pair: reading gives the form meant for
// storage, which can differ from the string that was set. Switching to a plain getter would change
// what form files contain. Connected stays last here as well.
const TClassInfo& TPgConnection::StaticClassInfo() {
    // A password stays out of form files (see StoredConnectionString).
    static const TClassInfo info(
        "TPgConnection", &TDBConnection::StaticClassInfo(),
        {
            StringProperty<TPgConnection>("ConnectionString", &TPgConnection::StoredConnectionString,
                                          &TPgConnection::SetConnectionString),
            IntegerProperty<TPgConnection>("CodePage", &TPgConnection::CodePage, &TPgConnection::SetCodePage, 1252),
            BooleanProperty<TPgConnection>("Connected", &TPgConnection::Connected, &TPgConnection::SetConnected, false),
        },
        ComponentFactory<TPgConnection>);
    return info;
}

// Holds what datasets of all back ends share, reached by derived classes through the parent link.
// There is no factory, so a form file cannot create a bare TDataSet. Events are given as pointers
// to the members themselves and need no getter, setter or default.
const TClassInfo& TDataSet::StaticClassInfo() {
    static const TClassInfo info(
        "TDataSet", &TComponent::StaticClassInfo(),
        {
            BooleanProperty<TDataSet>("Active", &TDataSet::Active, &TDataSet::SetActive, false),
            EventProperty<TDataSet>("BeforeOpen", &TDataSet::BeforeOpen),
            EventProperty<TDataSet>("AfterOpen", &TDataSet::AfterOpen),
            EventProperty<TDataSet>("BeforeClose", &TDataSet::BeforeClose),
            EventProperty<TDataSet>("AfterClose", &TDataSet::AfterClose),
            EventProperty<TDataSet>("BeforeEdit", &TDataSet::BeforeEdit),
            EventProperty<TDataSet>("AfterEdit", &TDataSet::AfterEdit),
            EventProperty<TDataSet>("BeforeInsert", &TDataSet::BeforeInsert),
            EventProperty<TDataSet>("AfterInsert", &TDataSet::AfterInsert),
            EventProperty<TDataSet>("BeforePost", &TDataSet::BeforePost),
            EventProperty<TDataSet>("AfterPost", &TDataSet::AfterPost),
            EventProperty<TDataSet>("BeforeCancel", &TDataSet::BeforeCancel),
            EventProperty<TDataSet>("AfterCancel", &TDataSet::AfterCancel),
            EventProperty<TDataSet>("BeforeDelete", &TDataSet::BeforeDelete),
            EventProperty<TDataSet>("AfterDelete", &TDataSet::AfterDelete),
            EventProperty<TDataSet>("BeforeScroll", &TDataSet::BeforeScroll),
            EventProperty<TDataSet>("AfterScroll", &TDataSet::AfterScroll),
        });
    return info;
}

// Publishing the switch at this level gives it to the SQLite and PostgreSQL datasets alike. Its
// default of true matches the initial value of FCacheBlobs.
const TClassInfo& TDBDataSet::StaticClassInfo() {
    static const TClassInfo info(
        "TDBDataSet", &TDataSet::StaticClassInfo(),
        {
            BooleanProperty<TDBDataSet>("CacheBlobs", &TDBDataSet::CacheBlobs, &TDBDataSet::SetCacheBlobs, true),
        });
    return info;
}

// The connection is published here, not in TDBDataSet, because each back end has its own typed
// accessors; the setter in the base class is protected. Without a factory the class acts as the
// common parent of the table and the query.
const TClassInfo& TSQLiteDataSet::StaticClassInfo() {
    static const TClassInfo info("TSQLiteDataSet", &TDBDataSet::StaticClassInfo(),
                                 {
                                     ComponentProperty<TSQLiteDataSet>("Connection", &TSQLiteDataSet::Connection,
                                                                       &TSQLiteDataSet::SetConnection),
                                 });
    return info;
}

// Adds the table's name to what it inherits: Connection, CacheBlobs, Active and the dataset
// events. The factory is what lets a reader create the object from its class name.
const TClassInfo& TSQLiteTable::StaticClassInfo() {
    static const TClassInfo info(
        "TSQLiteTable", &TSQLiteDataSet::StaticClassInfo(),
        {
            StringProperty<TSQLiteTable>("TableName", &TSQLiteTable::TableName, &TSQLiteTable::SetTableName),
        },
        ComponentFactory<TSQLiteTable>);
    return info;
}

// Differs from the table entry in its one own property, the statement text. Both share
// TSQLiteDataSet as parent, so a property meant for both belongs there.
const TClassInfo& TSQLiteQuery::StaticClassInfo() {
    static const TClassInfo info("TSQLiteQuery", &TSQLiteDataSet::StaticClassInfo(),
                                 {
                                     StringProperty<TSQLiteQuery>("SQL", &TSQLiteQuery::SQL, &TSQLiteQuery::SetSQL),
                                 },
                                 ComponentFactory<TSQLiteQuery>);
    return info;
}

// Mirrors the SQLite entry with the other back end's connection type. The property name is the
// same in both, so form files use one word for either.
const TClassInfo& TPgDataSet::StaticClassInfo() {
    static const TClassInfo info(
        "TPgDataSet", &TDBDataSet::StaticClassInfo(),
        {
            ComponentProperty<TPgDataSet>("Connection", &TPgDataSet::Connection, &TPgDataSet::SetConnection),
        });
    return info;
}

// The first argument is the name that form files hold, so changing it would stop existing files
// from finding the class. The same goes for property names.
const TClassInfo& TPgTable::StaticClassInfo() {
    static const TClassInfo info(
        "TPgTable", &TPgDataSet::StaticClassInfo(),
        {
            StringProperty<TPgTable>("TableName", &TPgTable::TableName, &TPgTable::SetTableName),
        },
        ComponentFactory<TPgTable>);
    return info;
}

// The parent is fetched by calling its function, so the whole chain up to TComponent is built
// before this entry, whichever class is asked for first.
const TClassInfo& TPgQuery::StaticClassInfo() {
    static const TClassInfo info("TPgQuery", &TPgDataSet::StaticClassInfo(),
                                 {
                                     StringProperty<TPgQuery>("SQL", &TPgQuery::SQL, &TPgQuery::SetSQL),
                                 },
                                 ComponentFactory<TPgQuery>);
    return info;
}

// DisplayLabel is read through StoredDisplayLabel, not through the DisplayLabel method that error
// messages use, so what is stored is kept apart from what is shown. The class has no factory; form
// files name the concrete field classes.
const TClassInfo& TField::StaticClassInfo() {
    static const TClassInfo info(
        "TField", &TComponent::StaticClassInfo(),
        {
            StringProperty<TField>("FieldName", &TField::FieldName, &TField::SetFieldName),
            StringProperty<TField>("DisplayLabel", &TField::StoredDisplayLabel, &TField::SetDisplayLabel),
            BooleanProperty<TField>("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly, false),
            IntegerProperty<TField>("Size", &TField::Size, &TField::SetSize, 0),
        });
    return info;
}

// Translation can have a fixed default of true here because it is declared for this class alone,
// unlike the switch of the blob fields, which several classes inherit.
const TClassInfo& TStringField::StaticClassInfo() {
    static const TClassInfo info("TStringField", &TField::StaticClassInfo(),
                                 {
                                     BooleanProperty<TStringField>("Transliterate", &TStringField::Transliterate,
                                                                   &TStringField::SetTransliterate, true),
                                 },
                                 ComponentFactory<TStringField>);
    return info;
}

// The empty list means no properties beyond those of TField; the entry exists to give the class
// its own name and factory.
const TClassInfo& TIntegerField::StaticClassInfo() {
    static const TClassInfo info("TIntegerField", &TField::StaticClassInfo(), {}, ComponentFactory<TIntegerField>);
    return info;
}

// Needs its own entry although it adds no property: with the parent's alone, a reader could not
// tell which field class to create.
const TClassInfo& TFloatField::StaticClassInfo() {
    static const TClassInfo info("TFloatField", &TField::StaticClassInfo(), {}, ComponentFactory<TFloatField>);
    return info;
}

// One default could not suit all the classes that inherit these properties. TBlobField starts with
// Transliterate off and TMemoField with it on; were false the default, a memo with the switch
// turned off would be stored without it and come back with it on.
const TClassInfo& TBlobField::StaticClassInfo() {
    // The type and the translation switch differ by class, so both are always stored.
    static const TClassInfo info(
        "TBlobField", &TField::StaticClassInfo(),
        {
            EnumProperty<TBlobField>("BlobType", &TBlobField::BlobType, &TBlobField::SetBlobType, FieldTypeNames())
                .NoDefault(),
            BooleanProperty<TBlobField>("Transliterate", &TBlobField::Transliterate, &TBlobField::SetTransliterate)
                .NoDefault(),
        },
        ComponentFactory<TBlobField>);
    return info;
}

// Adds no properties: the memo's type and its translation switch are set by the constructor, and
// the inherited entries then store whatever they have become.
const TClassInfo& TMemoField::StaticClassInfo() {
    static const TClassInfo info("TMemoField", &TBlobField::StaticClassInfo(), {}, ComponentFactory<TMemoField>);
    return info;
}

// As for the memo, only the class name and factory are new. The constructor sets ftGraphic and
// leaves translation off, so picture bytes are not altered.
const TClassInfo& TGraphicField::StaticClassInfo() {
    static const TClassInfo info("TGraphicField", &TBlobField::StaticClassInfo(), {}, ComponentFactory<TGraphicField>);
    return info;
}

// Refers to its dataset by component, so the two can be separate objects in a form file. Enabled
// and AutoEdit both default to true, and the three events are pointers to members.
const TClassInfo& TDataSource::StaticClassInfo() {
    static const TClassInfo info(
        "TDataSource", &TComponent::StaticClassInfo(),
        {
            ComponentProperty<TDataSource>("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet),
            BooleanProperty<TDataSource>("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled, true),
            BooleanProperty<TDataSource>("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit, true),
            EventProperty<TDataSource>("OnDataChange", &TDataSource::OnDataChange),
            EventProperty<TDataSource>("OnStateChange", &TDataSource::OnStateChange),
            EventProperty<TDataSource>("OnUpdateData", &TDataSource::OnUpdateData),
        },
        ComponentFactory<TDataSource>);
    return info;
}

namespace {
// Constructed during static initialisation, which calls each function listed and so builds the
// entries and their parents. The classes listed are those with a factory; the abstract ones are
// reached as parents. A new component needs both its StaticClassInfo and a place in this list
// before a form file can name it.
const TClassRegistration registration{
    &TSQLiteConnection::StaticClassInfo(), &TSQLiteTable::StaticClassInfo(), &TSQLiteQuery::StaticClassInfo(),
    &TPgConnection::StaticClassInfo(),     &TPgTable::StaticClassInfo(),     &TPgQuery::StaticClassInfo(),
    &TDataSource::StaticClassInfo(),       &TStringField::StaticClassInfo(), &TIntegerField::StaticClassInfo(),
    &TFloatField::StaticClassInfo(),       &TBlobField::StaticClassInfo(),   &TMemoField::StaticClassInfo(),
    &TGraphicField::StaticClassInfo(),
};
}

}  // namespace vcl
