// The db commands: compressed columns of a database read, written and rewritten at the shell.
#include <atomic>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

#include "Commands.h"
#include "DbServerRewrite.h"
#include "DbStore.h"
#include "Files.h"
#include "InOrderWork.h"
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
auto OnDatabase(const std::string& database, Body body) -> decltype(body()) {
    try {
        return body();
    } catch (const vcl::Exception& e) {
        throw FileError(ShownDatabase(database), e.Message());
    }
}

// The method as typed: lh5, rle...
std::string MethodName(TCodingMethod method) {
    std::string name = MethodIDs[method];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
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

// Sizes and methods come from the headers; unless `quick`, each value is also expanded into
// a sink that keeps nothing, so damage and wrong keys are found in constant memory.
ColumnSummary Summarize(DbStore& store, const std::string& table, const DbColumn& column, int32_t key, bool quick) {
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
        summary.Plain += form.Coded ? std::max<int64_t>(form.PlainSize, 0) : static_cast<int64_t>(value.Bytes.size());
        if (quick) return;
        try {
            NullOutput nowhere;
            values::ExpandValueInto(component, value.Bytes, nowhere);
        } catch (const vcl::Exception&) {
            ++summary.Unreadable;
        }
    });
    return summary;
}

// Refuses, before anything is expanded, a value whose header declares more than the limit.
void CheckDeclaredSize(const std::string& stored, int64_t limit) {
    if (const values::StoredForm form = values::DescribeStored(stored); form.Coded && form.PlainSize > limit)
        throw vcl::Exception("the value declares " + std::to_string(form.PlainSize) + " bytes, more than --max-size " +
                             std::to_string(limit));
}

// Whether a stored value is coded with the method and locked as the key asks. Any level of a
// method writes a valid stream of it, so such a value is not recoded unless asked to.
// Plain values have one form and are always compared by their bytes.
bool InMethodAsked(const std::string& stored, TCodingMethod method, int32_t key) {
    if (method == coNone) return false;
    const values::StoredForm form = values::DescribeStored(stored);
    return form.Coded && form.Method == MethodIDs[method] && form.Locked == (key != 0);
}

RewriteCounts RewriteColumnOnServer(DbStore& store, const Options& options) {
    const std::string& table = options.Operands[1];
    const std::string& column = options.Operands[2];
    try {
        return RewriteOnServer(
            store, table, column,
            options.Which == Command::DbCompress ? ServerRewriteKind::Compress : ServerRewriteKind::Expand,
            options.Method, options.Level, options.Recompress, options.MaxSize);
    } catch (const vcl::Exception& e) {
        throw vcl::Exception(Printable(table) + "." + Printable(column) + ": " + e.Message() + "; nothing was changed");
    }
}

// The rewrite's loop on several threads: rows are read (and locked) in order here, their
// values recoded on up to `jobs` threads, and each written, counted and reported when
// the rows before it are, so the database ends as it would on one thread. A failure is
// raised at the row it belongs to, after the rows before it.
template <typename Recode, typename Count>
void RecodeRowsInParallel(DbStore& store, const Options& options, const TBrevix& component, ProgressBar& bar,
                          const std::vector<std::string>& rows, int jobs, Recode& recode, Count& count,
                          RewriteCounts& counts) {
    const std::string& table = options.Operands[1];
    const std::string& column = options.Operands[2];
    struct RowWork {
        const std::string* Row = nullptr;
        bool Coded = false;  // false: NULL, a number or no longer there; nothing to do
        std::string Stored;
        std::string Recoded;
        std::atomic<int32_t> Percent{-1};
    };
    InOrderWork work(jobs, component);
    std::deque<std::shared_ptr<RowWork>> pending;
    const auto finishOldest = [&] {
        const std::shared_ptr<RowWork> job = pending.front();
        pending.pop_front();
        const std::string& row = *job->Row;
        bar.BeginItem(Printable(table) + "." + Printable(column) + " " + Printable(row), 1);
        if (!job->Coded) return;
        // Only the latest report of a value may be seen; each run still begins at 0.
        bar.Update(0);
        try {
            work.FinishOldest([&] {
                if (job->Percent >= 0) bar.Update(job->Percent);
            });
            if (job->Percent >= 0) bar.Update(job->Percent);
            count(counts, job->Stored, job->Recoded);
            if (job->Recoded != job->Stored) store.WriteBlob(table, column, row, job->Recoded);
        } catch (const vcl::Exception& e) {
            throw vcl::Exception(Place(table, column, row) + ": " + e.Message() + "; nothing was changed");
        }
    };
    for (const std::string& row : rows) {
        while (work.Full()) finishOldest();
        auto job = std::make_shared<RowWork>();
        job->Row = &row;
        DbValue value;
        try {
            job->Coded = store.ReadValue(table, column, row, value, true) && StoredBytes(value);
        } catch (...) {
            // A row that cannot be read ends the run after the rows before it.
            while (!pending.empty()) finishOldest();
            throw;
        }
        pending.push_back(job);
        if (!job->Coded) continue;
        job->Stored = std::move(value.Bytes);
        work.Start([job, &recode, &options, &work](TBrevix& coder) {
            coder.OnShowProgress = [&](int32_t& percent) {
                job->Percent = percent;
                if (work.Stopping()) percent = -1;
            };
            try {
                CheckDeclaredSize(job->Stored, options.MaxSize);
                job->Recoded = recode(coder, job->Stored, *job->Row);
            } catch (...) {
                coder.OnShowProgress = nullptr;
                throw;
            }
            coder.OnShowProgress = nullptr;
        });
    }
    while (!pending.empty()) finishOldest();
}

// Rewrites every value of a column into the form `recode` gives for its plain value, in one
// transaction. A value that cannot be read, or any other failure, rolls everything back.
// Each row is locked as it is read, so nothing written to it meanwhile is overwritten.
template <typename Recode, typename Count>
int Rewrite(const Options& options, int32_t key, const char* verb, int jobs, Recode recode, Count count) {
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
        RewriteCounts counts;
        store->Begin();
        try {
            // A server with the extension rewrites the column itself, in this transaction.
            std::string why;
            const bool onServer = ServerCanRewrite(*store, table, key, why);
            if (!why.empty()) Notice(why);
            if (onServer) counts = RewriteColumnOnServer(*store, options);
            const std::vector<std::string> rows = onServer ? std::vector<std::string>() : store->RowKeys(table);
            bar.SetTotal(static_cast<int64_t>(rows.size()));
            if (jobs > 1) {
                RecodeRowsInParallel(*store, options, component, bar, rows, jobs, recode, count, counts);
            } else {
                for (const std::string& row : rows) {
                    bar.BeginItem(Printable(table) + "." + Printable(column) + " " + Printable(row), 1);
                    DbValue value;
                    if (!store->ReadValue(table, column, row, value, true) || !StoredBytes(value)) continue;
                    std::string recoded;
                    try {
                        CheckDeclaredSize(value.Bytes, options.MaxSize);
                        recoded = recode(component, value.Bytes, row);
                        count(counts, value.Bytes, recoded);
                        if (recoded != value.Bytes) store->WriteBlob(table, column, row, recoded);
                    } catch (const vcl::Exception& e) {
                        throw vcl::Exception(Place(table, column, row) + ": " + e.Message() + "; nothing was changed");
                    }
                }
            }
            store->Commit();
        } catch (...) {
            bar.Clear();
            store->Rollback();
            throw;
        }
        bar.Clear();
        std::string summary = Printable(table) + "." + Printable(column) + ": " + std::to_string(counts.Changed) +
                              " value(s) " + verb + ", " + std::to_string(counts.Already) + " already so";
        if (counts.KeptPlain > 0)
            summary += ", " + std::to_string(counts.KeptPlain) + " left plain (" + MethodName(options.Method) +
                       " does not shrink them)";
        Notice(summary);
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
                const ColumnSummary s = Summarize(*store, table, column, key, options.Quick);
                std::string methods;
                for (const std::string& m : s.Methods) {
                    if (!methods.empty()) methods += ',';
                    methods += m;
                }
                if (methods.empty()) methods.push_back('-');
                const std::string unreadable = options.Quick ? "-" : std::to_string(s.Unreadable);
                std::printf("%-16s %-16s %8" PRId64 " %12" PRId64 " %12" PRId64 "  %-16s %6" PRId64 " %10s\n",
                            Printable(table).c_str(), Printable(column.Name).c_str(), s.Values, s.Stored, s.Plain,
                            methods.c_str(), s.Locked, unreadable.c_str());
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
    std::string stored;
    OnDatabase(database, [&]() {
        std::unique_ptr<DbStore> store = OpenStore(database, false);
        FindColumn(*store, table, column);
        DbValue value;
        if (!store->ReadValue(table, column, row, value, false))
            throw vcl::Exception(Place(table, column, row) + ": no such row");
        if (value.Type == DbValue::Null) throw vcl::Exception(Place(table, column, row) + ": the value is NULL");
        if (!StoredBytes(value))
            throw vcl::Exception(Place(table, column, row) + ": the value is a number, not a blob");
        stored = std::move(value.Bytes);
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
    // The plain value goes into the output as it comes out, so its size never matters; a
    // file output appears only once the whole value has been checked.
    OutputTarget target(output);
    TBrevix component;
    component.SetKey(key);
    try {
        values::ExpandValueInto(component, stored, target.Stream());
    } catch (const vcl::EWriteError& e) {
        throw FileError(IsStandardStream(output) ? "(standard output)" : output,
                        "cannot be written (" + e.Message() + ")");
    } catch (const EInsufficientDiskSpace& e) {
        throw FileError(IsStandardStream(output) ? "(standard output)" : output,
                        "not enough disk space (" + e.Message() + ")");
    } catch (const vcl::Exception& e) {
        throw FileError(ShownDatabase(database), Place(table, column, row) + ": " + e.Message());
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
        component.SetCompressionLevel(options.Level);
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
    return Rewrite(
        options, key, "compressed", options.Jobs > 0 ? options.Jobs : DefaultJobs(),
        [&](TBrevix& component, const std::string& stored, const std::string&) {
            // Expanded even when it stays, so that a damaged value ends the run as before.
            const std::string plain = values::ExpandValue(component, stored, options.MaxSize);
            if (!options.Recompress && InMethodAsked(stored, options.Method, key)) return stored;
            component.SetCompressionLevel(options.Level);
            return values::CompressValue(component, plain, options.Method);
        },
        [&](RewriteCounts& counts, const std::string& before, const std::string& after) {
            // A method that cannot shrink a value stores it plain: that is neither compressed
            // nor already so, unless plain was asked for.
            const values::StoredForm form = values::DescribeStored(after);
            if (options.Method != coNone && (!form.Coded || form.Method == MethodIDs[coNone])) ++counts.KeptPlain;
            else if (after == before) ++counts.Already;
            else ++counts.Changed;
        });
}

int RunDbExpand(const Options& options, int32_t key) {
    return Rewrite(
        options, key, "expanded", 1,
        [&](TBrevix& component, const std::string& stored, const std::string&) {
            std::string plain = values::ExpandValue(component, stored, options.MaxSize);
            // Stored without a header, such a value would be read back as compressed data.
            if (plain != stored && values::LooksCoded(plain))
                throw vcl::Exception("the plain value begins like compressed data and would not read back as itself");
            return plain;
        },
        [](RewriteCounts& counts, const std::string& before, const std::string& after) {
            ++(after == before ? counts.Already : counts.Changed);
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
        // Onto itself a copy would read the rows it is adding (a table without a primary
        // key doubles) or fail half way.
        const std::string identity = to->DatabaseIdentity();
        if (!identity.empty() && identity == OnDatabase(source, [&]() { return from->DatabaseIdentity(); }))
            throw vcl::Exception("is the same database as " + Printable(ShownDatabase(source)) +
                                 "; a table cannot be copied onto itself");
        to->Begin();
        try {
            to->CreateTable(table, columns);
            for (const DbColumn& column : columns) FindColumn(*to, table, column.Name);
            // One row at a time; a row is named by its place in the table's order, as a copy
            // may have no key to name it by.
            from->ForEachRow(table, columns, [&](const std::vector<DbValue>& values) {
                ++rows;
                std::string row(1, '#');  // appended: g++ 12 warns falsely on "#" + ...
                row += std::to_string(rows);
                for (size_t i = 0; i < values.size(); ++i)
                    if (StoredBytes(values[i]) && static_cast<int64_t>(values[i].Bytes.size()) > options.MaxSize)
                        throw vcl::Exception(Place(table, columns[i].Name, row) + ": the value has " +
                                             std::to_string(values[i].Bytes.size()) + " bytes, more than --max-size " +
                                             std::to_string(options.MaxSize) + "; nothing was copied");
                try {
                    to->InsertRow(table, columns, values);
                } catch (const vcl::Exception& e) {
                    throw vcl::Exception(Printable(table) + " row " + row + ": " + e.Message() +
                                         "; nothing was copied");
                }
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
