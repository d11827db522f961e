// Test helpers for the compressed fields: a table with blob, memo and picture columns on
// each back end (an SQLite file, a schema on the private PostgreSQL server), compressed
// fields on them, what Compress writes for a value, and the brevix tool as a reader and
// writer in a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "support/Files.h"
#include "support/MemoryIo.h"
#include "support/Samples.h"
#include "vcldb/Backends.h"
#include "vcldb/DbTestSupport.h"

namespace db_test {

using brevix::test::ReadFile;
using brevix::test::TempDir;
using brevix::test::WriteFile;
using vcldb_test::AnyDb;
using vcldb_test::Backend;
using vcldb_test::Db;
using vcldb_test::RawExec;
using vcldb_test::RawValue;

// What TBrevix::Compress writes for plain with that method, key and level.
inline std::string Compressed(const std::string& plain, brevix::TCodingMethod method, int32_t key = 0,
                              brevix::TCompressionLevel level = brevix::clReference) {
    brevix::TBrevix brevix(nullptr);
    brevix.SetKey(key);
    brevix.SetCompressionLevel(level);
    vcl::TMemoryStream source, dest;
    brevix::test::Fill(source, plain);
    brevix.Compress(dest, source, method);
    return brevix::test::Contents(dest);
}

// Runs the brevix tool with arguments (paths without quotes inside); the exit status.
inline int RunTool(const std::string& args, int32_t key = 0) {
    std::string command = key != 0 ? "BREVIX_KEY=" + std::to_string(key) + " " : "env -u BREVIX_KEY ";
    command += std::string("'") + BREVIX_TOOL + "' " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ToolRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs `brevix ARGS` (arguments already quoted for the shell, `env` variables put before the
// program) and keeps what it printed.
inline ToolRun RunToolErr(const std::string& args, int32_t key = 0, const std::string& env = "") {
    TempDir scratch;
    std::string command = key != 0 ? "BREVIX_KEY=" + std::to_string(key) + " " : "env -u BREVIX_KEY ";
    command += env + std::string("'") + BREVIX_TOOL + "' " + args + " >'" + scratch.Path() + "out' 2>'" +
               scratch.Path() + "err'";
    const int status = std::system(command.c_str());
    ToolRun run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadFile(scratch.Path() + "out");
    run.Err = ReadFile(scratch.Path() + "err");
    return run;
}

// A table t with one row (id 1) whose columns b BLOB, m MEMO, g GRAPHIC and p BLOB are
// empty, opened with compressed fields on the first three (p keeps a plain field),
// all compressing with LH5. TestBase is the test class it extends; DbBackend() says
// which back end holds the table.
template <class TestBase>
class CompressedTableOn : public TestBase {
protected:
    virtual Backend DbBackend() const = 0;
    // The rows of t, for a test that needs more than row 1.
    virtual std::string Rows() const { return "INSERT INTO t (id) VALUES (1);"; }

    void SetUp() override {
        REQUIRE_BACKEND(DbBackend());
        Data = std::make_unique<AnyDb>(DbBackend(), dir,
                                       "CREATE TABLE t (id {key}, b BLOB, m MEMO, g GRAPHIC, p BLOB);" + Rows());
        b = new brevix::TCBlobField(&Table());
        m = new brevix::TCMemoField(&Table());
        g = new brevix::TCGraphicField(&Table());
        Attach(b, "b");
        Attach(m, "m");
        Attach(g, "g");
        Table().Open();
    }
    void Attach(brevix::TCBlobField* field, const std::string& name) {
        field->SetFieldName(name);
        field->SetDataSet(&Table());
        field->SetCompressSource(&Brevix);
        field->SetCompressionMethod(brevix::coLZH5);
    }
    vcl::TDBDataSet& Table() { return Data->Table(); }
    // The SQLite file that holds the table (SQLite only).
    const std::string& File() const { return Data->Database.Path(); }
    // The column's bytes as stored, read by a connection of its own ("<null>" for NULL).
    std::string Stored(const std::string& column, int id = 1) {
        return Data->Value("SELECT " + column + " FROM t WHERE id = " + std::to_string(id));
    }
    // Writes bytes into a column behind the dataset's back and reloads the row.
    void StoreRaw(const std::string& column, const std::string& bytes, int id = 1) {
        Table().Close();
        Data->Exec("UPDATE t SET " + column + " = " + Data->Database.Bytes(bytes) +
                   " WHERE id = " + std::to_string(id));
        Table().Open();
    }

    TempDir dir;
    brevix::TBrevix Brevix{nullptr};
    std::unique_ptr<AnyDb> Data;  // owns the fields through its table
    brevix::TCBlobField* b = nullptr;
    brevix::TCMemoField* m = nullptr;
    brevix::TCGraphicField* g = nullptr;
};

// The table on each back end in turn (INSTANTIATE_FOR_BACKENDS).
class CompressedTable : public CompressedTableOn<::testing::TestWithParam<Backend>> {
protected:
    Backend DbBackend() const override { return GetParam(); }
};

// Text of a given size that the coders can shrink.
inline std::string Text(size_t n, uint32_t seed = 1) {
    static const char* const words[] = {"stream ", "header ", "column ", "memo ", "value ", "record\r\n", "field "};
    std::string s;
    uint32_t x = seed;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += words[(x >> 16) % 7];
    }
    s.resize(n);
    return s;
}

}  // namespace db_test
