// The db commands: compressed columns of a database read, written and rewritten at the shell.
#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>
#include <sys/stat.h>

#include "Commands.h"
#include "DbStore.h"
#include "Files.h"
#include "KeyInput.h"
#include "Messages.h"
#include "Overwrite.h"
#include "ProgressBar.h"
#include "Text.h"
#include "values/StoredValue.h"

namespace brevix::cli {

namespace {

// Failures of the database itself name the database; the tool's own errors pass as they are.
template <typename Body>
int OnDatabase(const std::string& database, Body body) {
    try {
        return body();
    } catch (const vcl::Exception& e) {
        throw FileError(ShownDatabase(database), e.Message());
    }
}

std::string Place(const std::string& table, const std::string& column, const std::string& row) {
    return Printable(table) + "." + Printable(column) + " row " + Printable(row);
}

// The column, checked to exist, so a misspelt name is reported as such.
DbColumn FindColumn(DbStore& store, const std::string& table, const std::string& column) {
    for (const DbColumn& c : store.Columns(table))
        if (c.Name == column) return c;
    throw vcl::Exception("table '" + Printable(table) + "' has no column '" + Printable(column) + "'");
}

// The bytes of a value that can hold a compressed value; NULL and numbers hold none.
bool StoredBytes(const DbValue& value) { return value.Type == DbValue::Text || value.Type == DbValue::Blob; }

struct ColumnSummary {
    int64_t Values = 0;
    int64_t Stored = 0;
    int64_t Plain = 0;
    std::set<std::string> Methods;
    int64_t Locked = 0;
    int64_t Unreadable = 0;
};

ColumnSummary Summarize(DbStore& store, const std::string& table, const DbColumn& column, int32_t key) {
    ColumnSummary summary;
    TBrevix component;
    component.SetKey(key);
    store.ForEachRow(table, {column}, [&](const std::vector<DbValue>& values) {
        const DbValue& value = values[0];
        if (!StoredBytes(value)) return;
        ++summary.Values;
        summary.Stored += static_cast<int64_t>(value.Bytes.size());
        const values::StoredForm form = values::DescribeStored(value.Bytes);
        summary.Methods.insert(form.Coded ? Printable(form.Method) : "plain");
        if (form.Locked) ++summary.Locked;
        try {
            summary.Plain += static_cast<int64_t>(values::ExpandValue(component, value.Bytes).size());
        } catch (const vcl::Exception&) {
            ++summary.Unreadable;
        }
    });
    return summary;
}

// Rewrites every value of a column into the form `recode` gives for its plain value, in one
// transaction. A value that cannot be read, or any other failure, rolls everything back.
template <typename Recode>
int Rewrite(const Options& options, int32_t key, const char* verb, Recode recode) {
    const std::string& database = options.Operands[0];
    const std::string& table = options.Operands[1];
    const std::string& column = options.Operands[2];
    return OnDatabase(database, [&]() {
        std::unique_ptr<DbStore> store = OpenStore(database, true);
        FindColumn(*store, table, column);
        TBrevix component;
        component.SetKey(key);
        ProgressBar bar(true);
        bar.Attach(component);
        int64_t changed = 0, left = 0;
        store->Begin();
        try {
            const std::vector<std::string> rows = store->RowKeys(table);
            bar.SetTotal(static_cast<int64_t>(rows.size()));
            for (const std::string& row : rows) {
                bar.BeginItem(Printable(table) + "." + Printable(column) + " " + Printable(row), 1);
                DbValue value;
                if (!store->ReadValue(table, column, row, value) || !StoredBytes(value)) continue;
                std::string recoded;
                try {
                    recoded = recode(component, value.Bytes, row);
                } catch (const vcl::Exception& e) {
                    throw vcl::Exception(Place(table, column, row) + ": " + e.Message() + "; nothing was changed");
                }
                if (recoded == value.Bytes) {
                    ++left;
                    continue;
                }
                store->WriteBlob(table, column, row, recoded);
                ++changed;
            }
            store->Commit();
        } catch (...) {
            bar.Clear();
            store->Rollback();
            throw;
        }
        bar.Clear();
        Notice(Printable(table) + "." + Printable(column) + ": " + std::to_string(changed) + " value(s) " + verb +
               ", " + std::to_string(left) + " already so");
        return kExitOk;
    });
}

}  // namespace

int RunDbList(const Options& options, int32_t key) {
    const std::string& database = options.Operands[0];
    return OnDatabase(database, [&]() {
        std::unique_ptr<DbStore> store = OpenStore(database, false);
        std::printf("%-16s %-16s %8s %12s %12s  %-16s %6s %10s\n", "Table", "Column", "Values", "Stored", "Plain",
                    "Methods", "Locked", "Unreadable");
        for (const std::string& table : store->Tables()) {
            for (const DbColumn& column : store->Columns(table)) {
                if (!column.BlobLike) continue;
                const ColumnSummary s = Summarize(*store, table, column, key);
                std::string methods;
                for (const std::string& m : s.Methods) {
                    if (!methods.empty()) methods += ',';
                    methods += m;
                }
                if (methods.empty()) methods.push_back('-');
                std::printf("%-16s %-16s %8" PRId64 " %12" PRId64 " %12" PRId64 "  %-16s %6" PRId64 " %10" PRId64 "\n",
                            Printable(table).c_str(), Printable(column.Name).c_str(), s.Values, s.Stored, s.Plain,
                            methods.c_str(), s.Locked, s.Unreadable);
            }
        }
        return kExitOk;
    });
}

int RunDbGet(const Options& options, int32_t key) {
    const std::string& database = options.Operands[0];
    const std::string& table = options.Operands[1];
    const std::string& column = options.Operands[2];
    const std::string& row = options.Operands[3];
    const std::string output = options.OutputGiven ? options.Output : "-";
    std::string plain;
    OnDatabase(database, [&]() {
        std::unique_ptr<DbStore> store = OpenStore(database, false);
        FindColumn(*store, table, column);
        DbValue value;
        if (!store->ReadValue(table, column, row, value))
            throw vcl::Exception(Place(table, column, row) + ": no such row");
        if (value.Type == DbValue::Null) throw vcl::Exception(Place(table, column, row) + ": the value is NULL");
        if (!StoredBytes(value))
            throw vcl::Exception(Place(table, column, row) + ": the value is a number, not a blob");
        try {
            plain = values::ExpandValue(value.Bytes, key);
        } catch (const vcl::Exception& e) {
            throw vcl::Exception(Place(table, column, row) + ": " + e.Message());
        }
        return kExitOk;
    });
    struct stat st {};
    if (!IsStandardStream(output) && OutputExists(output) && (stat(output.c_str(), &st) != 0 || S_ISREG(st.st_mode))) {
        const ExistingFile decision = DecideExisting(output, options);
        if (decision == ExistingFile::Keep) {
            Report(output, "already exists; left as it is");
            return kExitFailure;
        }
        if (decision == ExistingFile::Refuse) throw FileError(output, kExistsMessage);
    }
    OutputTarget target(output);
    try {
        if (!plain.empty()) target.Stream().WriteBuffer(plain.data(), static_cast<int64_t>(plain.size()));
    } catch (const vcl::Exception& e) {
        throw FileError(IsStandardStream(output) ? "(standard output)" : output,
                        "cannot be written (" + e.Message() + ")");
    }
    target.Commit();
    return kExitOk;
}

int RunDbPut(const Options& options, int32_t key) {
    const std::string& database = options.Operands[0];
    const std::string& table = options.Operands[1];
    const std::string& column = options.Operands[2];
    const std::string& row = options.Operands[3];
    const std::string& input = options.Operands[4];
    std::string plain;
    try {
        // A stored value describes at most 2 GiB - 1 bytes, as a compressed stream does.
        std::unique_ptr<vcl::TStream> in = OpenInput(input, INT32_MAX);
        plain.resize(static_cast<size_t>(in->Size()));
        if (!plain.empty()) in->ReadBuffer(plain.data(), static_cast<int64_t>(plain.size()));
    } catch (const vcl::Exception& e) {
        throw FileError(IsStandardStream(input) ? "(standard input)" : input, e.Message());
    }
    return OnDatabase(database, [&]() {
        std::unique_ptr<DbStore> store = OpenStore(database, true);
        FindColumn(*store, table, column);
        TBrevix component;
        component.SetKey(key);
        ProgressBar bar(true);
        bar.SetLabel(IsStandardStream(input) ? "(standard input)" : input);
        bar.Attach(component);
        const std::string stored = values::CompressValue(component, plain, options.Method);
        bar.Clear();
        store->Begin();
        try {
            if (!store->WriteBlob(table, column, row, stored))
                throw vcl::Exception(Place(table, column, row) + ": no such row");
            store->Commit();
        } catch (...) {
            store->Rollback();
            throw;
        }
        return kExitOk;
    });
}

int RunDbCompress(const Options& options, int32_t key) {
    return Rewrite(options, key, "compressed", [&](TBrevix& component, const std::string& stored, const std::string&) {
        return values::CompressValue(component, values::ExpandValue(component, stored), options.Method);
    });
}

int RunDbExpand(const Options& options, int32_t key) {
    return Rewrite(options, key, "expanded", [&](TBrevix& component, const std::string& stored, const std::string&) {
        std::string plain = values::ExpandValue(component, stored);
        // Stored without a header, such a value would be read back as compressed data.
        if (plain != stored && values::LooksCoded(plain))
            throw vcl::Exception("the plain value begins like compressed data and would not read back as itself");
        return plain;
    });
}

}  // namespace brevix::cli

namespace brevix::cli {

int RunDbCopy(const Options& options) {
    const std::string& source = options.Operands[0];
    const std::string& dest = options.Operands[1];
    const std::string& table = options.Operands[2];
    std::unique_ptr<DbStore> from;
    std::vector<DbColumn> columns;
    OnDatabase(source, [&]() {
        from = OpenStore(source, false);
        columns = from->Columns(table);
        return kExitOk;
    });
    int64_t rows = 0;
    OnDatabase(dest, [&]() {
        std::unique_ptr<DbStore> to = OpenStore(dest, true, true);
        to->Begin();
        try {
            to->CreateTable(table, columns);
            for (const DbColumn& column : columns) FindColumn(*to, table, column.Name);
            from->ForEachRow(table, columns, [&](const std::vector<DbValue>& values) {
                to->InsertRow(table, columns, values);
                ++rows;
            });
            to->Commit();
        } catch (...) {
            to->Rollback();
            throw;
        }
        return kExitOk;
    });
    Notice(Printable(table) + ": " + std::to_string(rows) + " row(s) copied");
    return kExitOk;
}

int RunDbCommand(const Options& options, char** /*argv*/) {
    const int32_t key = ObtainKey(options);
    switch (options.Which) {
        case Command::DbList: return RunDbList(options, key);
        case Command::DbGet: return RunDbGet(options, key);
        case Command::DbPut: return RunDbPut(options, key);
        case Command::DbCompress: return RunDbCompress(options, key);
        case Command::DbExpand: return RunDbExpand(options, key);
        case Command::DbCopy: return RunDbCopy(options);
        default: return kExitUsage;
    }
}

}  // namespace brevix::cli
