// The same dataset tests on every back end: an SQLite file in a temporary directory, or a
// schema of its own on a private PostgreSQL server (see pg-server.sh).
//
// Setup SQL is written once for both: {key} stands for an integer primary key the
// database numbers itself, and Hex() gives a binary literal. On PostgreSQL the schema
// has the domains memo, fmtmemo, graphic, typedbinary and blob over bytea, so the
// declared types read as on SQLite.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DbTestSupport.h"
#include "vcldb/DBConnection.h"
#include "vcldb/DBDataSet.h"
#include "vcldb/PgConnection.h"
#include "vcldb/PgDataSet.h"

namespace vcldb_test {

enum class Backend { SQLite, Pg };

std::string BackendName(const ::testing::TestParamInfo<Backend>& info);
inline void PrintTo(Backend backend, std::ostream* os) { *os << (backend == Backend::Pg ? "PostgreSQL" : "SQLite"); }

// The test server's connection string, or why there is none (empty result).
const std::string& PgServerConnInfo(std::string* reason = nullptr);

// Skips (outside CI) or fails (CI=true) the test when the server is not there.
#define REQUIRE_BACKEND(backend)                                                                       \
    do {                                                                                               \
        std::string why_;                                                                              \
        if ((backend) == ::vcldb_test::Backend::Pg && ::vcldb_test::PgServerConnInfo(&why_).empty()) { \
            if (::vcldb_test::InCI()) FAIL() << "PostgreSQL test server unavailable: " << why_;        \
            GTEST_SKIP() << "PostgreSQL test server unavailable (" << why_ << ")";                     \
        }                                                                                              \
    } while (0)

bool InCI();

// A server of its own (for a test that stops it, or a run without the test runner's):
// started by the constructor, stopped by the destructor, and by a watcher when the
// process ends any other way.
class PrivatePgServer {
public:
    PrivatePgServer();
    ~PrivatePgServer();
    PrivatePgServer(const PrivatePgServer&) = delete;
    PrivatePgServer& operator=(const PrivatePgServer&) = delete;
    // Empty when it did not start; Reason says why.
    const std::string& ConnInfo() const { return FConnInfo; }
    const std::string& Reason() const { return FReason; }
    // Stops the server (its clients lose their connections) and starts it again. An
    // immediate stop is like a crash: no shutdown checkpoint, recovery at the next start.
    void Pause(bool immediate = false);
    void Resume();

private:
    void Script(const std::string& command, const std::string& extra = "") const;
    std::string FState;
    std::string FConnInfo;
    std::string FReason;
};

// One test's database.
class TestDatabase {
public:
    // file: the SQLite file's name in dir.
    TestDatabase(Backend backend, const TempDir& dir, const std::string& file = "test.db");
    ~TestDatabase();
    Backend Kind() const { return FBackend; }
    bool IsPg() const { return FBackend == Backend::Pg; }

    // setupSql with {key} replaced, run by another connection.
    void Exec(const std::string& sql);
    // The first column of the first row as bytes ("<null>" for NULL, "<none>" for no row).
    std::string Value(const std::string& sql);
    std::string Hex(const std::string& hexDigits) const;
    // A binary literal holding bytes as they are.
    std::string Bytes(const std::string& bytes) const;

    std::unique_ptr<vcl::TDBConnection> NewConnection() const;
    static std::unique_ptr<vcl::TDBDataSet> NewTable(vcl::TDBConnection& connection, const std::string& name);
    static std::unique_ptr<vcl::TDBDataSet> NewQuery(vcl::TDBConnection& connection, const std::string& sql);
    static vcl::TParam& Param(vcl::TDBDataSet& query, const std::string& name);
    static void SetTableName(vcl::TDBDataSet& table, const std::string& name);
    // A connection and a table owned by a form, as a designer places them.
    vcl::TDBConnection& PlaceConnection(vcl::TComponent& owner) const;
    static vcl::TDBDataSet& PlaceTable(vcl::TComponent& owner, vcl::TDBConnection& connection, const std::string& name);

    // For PostgreSQL: the connection string that reaches this test's schema, and its name.
    const std::string& ConnInfo() const { return FConnInfo; }
    const std::string& Schema() const { return FSchema; }
    // For SQLite: the file.
    const std::string& Path() const { return FPath; }

private:
    std::string Expand(const std::string& sql) const;
    vcl::TDBConnection* MakeConnection(vcl::TComponent* owner) const;
    static vcl::TDBDataSet* MakeTable(vcl::TComponent* owner, vcl::TDBConnection& connection, const std::string& name);
    Backend FBackend;
    std::string FPath;      // SQLite file
    std::string FSchema;    // PostgreSQL schema
    std::string FConnInfo;  // PostgreSQL
};

// A connection and a table on it, like Db for SQLite alone.
struct AnyDb {
    AnyDb(Backend backend, const TempDir& dir, const std::string& setupSql, const std::string& table = "t")
        : Database(backend, dir) {
        if (!setupSql.empty()) Database.Exec(setupSql);
        ConnectionPtr = Database.NewConnection();
        ConnectionPtr->Open();
        TablePtr = TestDatabase::NewTable(*ConnectionPtr, table);
    }
    ~AnyDb() {
        TablePtr.reset();
        ConnectionPtr.reset();
    }
    vcl::TDBConnection& Connection() { return *ConnectionPtr; }
    vcl::TDBDataSet& Table() { return *TablePtr; }
    void Exec(const std::string& sql) { Database.Exec(sql); }
    std::string Value(const std::string& sql) { return Database.Value(sql); }

    TestDatabase Database;
    std::unique_ptr<vcl::TDBConnection> ConnectionPtr;
    std::unique_ptr<vcl::TDBDataSet> TablePtr;
};

// Parameterised over the back ends; SetUp skips or fails when one is missing.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { REQUIRE_BACKEND(GetParam()); }
    bool IsPg() const { return GetParam() == Backend::Pg; }
    TempDir dir;
};

#define INSTANTIATE_FOR_BACKENDS(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, suite,                                                             \
                             ::testing::Values(::vcldb_test::Backend::SQLite, ::vcldb_test::Backend::Pg), \
                             ::vcldb_test::BackendName)

}  // namespace vcldb_test
