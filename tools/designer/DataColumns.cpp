/*
 * Finds the columns of the data set a component is linked to through its DataSource property, and
 * checks a column name against them. LinkedColumns may open the database to read the field
 * definitions, but closes what it opened and stays away from a connection that would create a
 * file. CheckDataField refuses a name only when the columns are known.
 */
#include "DataColumns.h"

#include <filesystem>

#include "vcl/Exceptions.h"
#include "vcl/FileRoutines.h"
#include "vcl/Properties.h"
#include "vcldb/DBDataSet.h"
#include "vcldb/DataSource.h"
#include "vcldb/SQLiteConnection.h"

namespace designer {

namespace {

// Null covers a component without such a property, one whose property is not a component link, and
// a link that is not set.
vcl::TDataSet* LinkedDataSet(vcl::TComponent& Component) {
    const vcl::TPropInfo* source = Component.ClassInfo().FindProperty("DataSource");
    if (source == nullptr || source->Kind != vcl::pkComponent) return nullptr;
    auto* dataSource = dynamic_cast<vcl::TDataSource*>(source->GetComponent(Component));
    return dataSource != nullptr ? dataSource->DataSet() : nullptr;
}

// Opening an SQLite file that is not there makes an empty one.
bool WouldCreateAFile(vcl::TDBConnection& Connection) {
    auto* sqlite = dynamic_cast<vcl::TSQLiteConnection*>(&Connection);
    if (sqlite == nullptr || sqlite->Connected()) return false;
    std::error_code error;
    // With an error code, exists() returns false instead of throwing, so a path that cannot be
    // examined counts as missing and is not opened.
    return sqlite->DatabaseName().empty() || !std::filesystem::exists(sqlite->DatabaseName(), error);
}

}  // namespace

// No value means the columns could not be learned; an empty list means the data set was read and
// has none.
std::optional<std::vector<std::string>> LinkedColumns(vcl::TComponent& Component) {
    vcl::TDataSet* dataSet = LinkedDataSet(Component);
    if (dataSet == nullptr) return std::nullopt;
    auto* dbDataSet = dynamic_cast<vcl::TDBDataSet*>(dataSet);
    vcl::TDBConnection* connection = dbDataSet != nullptr ? dbDataSet->DBConnection() : nullptr;
    if (connection != nullptr && WouldCreateAFile(*connection)) return std::nullopt;
    // Noted before the update, so that a connection that was already open is left open afterwards.
    const bool wasConnected = connection != nullptr && connection->Connected();
    std::optional<std::vector<std::string>> columns;
    try {
        dataSet->FieldDefs().Update();
        columns.emplace();
        for (int i = 0; i < dataSet->FieldDefs().Count(); ++i) columns->push_back(dataSet->FieldDefs()[i].Name());
    } catch (const vcl::Exception&) {
        // A failure part way through the loop must not pass off a partial list as complete.
        columns.reset();
    }
    if (connection != nullptr && !wasConnected && connection->Connected()) {
        try {
            connection->Close();
        } catch (const vcl::Exception&) {
        }
    }
    return columns;
}

void CheckDataField(vcl::TComponent& Component, const std::string& Value) {
    if (Value.empty()) return;
    const std::optional<std::vector<std::string>> columns = LinkedColumns(Component);
    if (!columns) return;
    std::string list;
    for (const std::string& column : *columns) {
        // The comparison ignores case: with columns ID and NAME, "name" is accepted, while "nmae"
        // is refused with "(its columns: ID, NAME)".
        if (vcl::CompareText(column, Value) == 0) return;
        list += (list.empty() ? "" : ", ") + column;
    }
    vcl::TDataSet* dataSet = LinkedDataSet(Component);
    throw vcl::EConvertError("'" + Value + "' is not a column of " + dataSet->Name() +
                             (list.empty() ? " (it has none)" : " (its columns: " + list + ")"));
}

}  // namespace designer
