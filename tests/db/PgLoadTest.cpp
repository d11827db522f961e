// Eight clients at once on one PostgreSQL table with compressed columns, each on a
// connection of its own in a thread of its own. Every client edits its own records and two
// records all of them share, and checks every value it reads back. Each value names its
// record and version and the rest of it follows from those, so any reader can tell a whole
// value from a damaged, cut or misplaced one; a record's memo and blob are posted together
// and must always show the same version.
//
// The run lasts a few seconds; BREVIX_PG_LOAD_SECONDS makes it longer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "CompressedDb.h"

using namespace brevix;
using namespace db_test;
using vcldb_test::PrivatePgServer;

namespace {

constexpr int kClients = 8;
constexpr int kShared = 2;  // records 1 and 2; then kOwn records of each client
constexpr int kOwn = 4;
constexpr int kRows = kShared + kClients * kOwn;

using Deadline = std::atomic<std::chrono::steady_clock::time_point>;

int FirstOwnRow(int client) { return kShared + 1 + client * kOwn; }
int OwnerOf(int id) { return id <= kShared ? -1 : (id - kShared - 1) / kOwn; }

std::chrono::milliseconds RunTime() {
    const char* text = std::getenv("BREVIX_PG_LOAD_SECONDS");
    const double seconds = text != nullptr && std::atof(text) > 0 ? std::atof(text) : 3;
    return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

std::string Label(int id, int version) {
    return "record " + std::to_string(id) + " version " + std::to_string(version) + "\n";
}

// Sizes from empty to a few tens of kilobytes, so that some values stay plain and the rest
// are compressed.
size_t SizeOf(int id, int version) {
    static const size_t sizes[] = {0, 15, 700, 4000, 25000, 60000};
    return sizes[static_cast<size_t>(id * 7 + version) % 6];
}

// Memo text as a memo holds it: CR LF line breaks.
std::string MemoValue(int id, int version) {
    return "record " + std::to_string(id) + " version " + std::to_string(version) + "\r\n" +
           Text(SizeOf(id, version), static_cast<uint32_t>(id * 1000 + version));
}

// Binary, and half of it incompressible.
std::string BlobValue(int id, int version) {
    const size_t n = SizeOf(id, version + 1);
    return Label(id, version) + brevix::test::RandomBytes(n / 2, static_cast<uint32_t>(id * 1000 + version)) +
           Text(n - n / 2, static_cast<uint32_t>(version));
}

// The version a value read from record id holds, or an error message.
int VersionOf(const std::string& value, int id, bool memo, std::string& error) {
    const std::string prefix = "record " + std::to_string(id) + " version ";
    const size_t end = value.find('\n');
    if (value.compare(0, prefix.size(), prefix) != 0 || end == std::string::npos) {
        error = "record " + std::to_string(id) + ": a value of another record or none (" + value.substr(0, 40) + ")";
        return -1;
    }
    const int version = std::atoi(value.c_str() + prefix.size());
    if (value != (memo ? MemoValue(id, version) : BlobValue(id, version))) {
        error = "record " + std::to_string(id) + " version " + std::to_string(version) + ": the value is damaged";
        return -1;
    }
    return version;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// What a lost server may say: anything else is a fault.
bool IsOutage(const std::string& message) {
    return Contains(message, "connection to the database server was lost") ||
           Contains(message, "Cannot reach the database server") ||
           Contains(message, "Cannot connect to the database server");
}

// A blob of a record that another client changed since it was read.
bool IsStaleRead(const std::string& message) {
    return Contains(message, "Cannot read field") && Contains(message, "changed by another user since it was read");
}

// The compressed fields of the load table: the memo with LH5, the blob with LZH.
struct LoadFields {
    LoadFields(vcl::TPgTable& table, TBrevix& brevix) : Body(new TCMemoField(&table)), Data(new TCBlobField(&table)) {
        Body->SetFieldName("body");
        Data->SetFieldName("data");
        Body->SetCompressionMethod(coLZH5);
        Data->SetCompressionMethod(coLZH);
        for (TCBlobField* field : {static_cast<TCBlobField*>(Body), Data}) {
            field->SetDataSet(&table);
            field->SetCompressSource(&brevix);
        }
    }
    TCMemoField* Body;  // owned by the table
    TCBlobField* Data;
};

void CreateTable(const std::string& conninfo, bool withDomains) {
    vcl::TPgConnection c(nullptr);
    c.SetConnectionString(conninfo);
    c.Open();
    if (withDomains) c.ExecSQL("CREATE DOMAIN memo AS bytea");
    c.ExecSQL("CREATE TABLE load (id integer PRIMARY KEY, body memo, data bytea)");
    // Version 0 of every record, written through compressed fields like all later ones.
    vcl::TPgTable table(nullptr);
    table.SetConnection(&c);
    table.SetTableName("load");
    TBrevix brevix(nullptr);
    LoadFields fields(table, brevix);
    table.Open();
    for (int id = 1; id <= kRows; ++id) {
        table.Append();
        table.FieldByName("id")->SetAsInteger(id);
        fields.Body->SetAsString(MemoValue(id, 0));
        fields.Data->SetAsString(BlobValue(id, 0));
        table.Post();
    }
}

struct Tally {
    int Posts = 0;
    int SharedPosts[kShared + 1] = {};
    int Conflicts = 0;
    int StaleReads = 0;  // blobs refused because their record changed since it was read
    int Outages = 0;
    int PostsAfterOutage = 0;
    int Uncertain[kShared + 1] = {};  // shared posts cut off before their answer came
    std::map<int, int> Confirmed;     // own record -> version known to be stored
    std::map<int, int> Pending;       // own record -> version whose post's answer was lost
    std::vector<std::string> Errors;
};

// What the clients have done so far, for the thread that runs them.
struct Progress {
    std::atomic<int> Opened{0};  // clients that have read the table once (or given up on it)
    std::atomic<int> Conflicts{0};
    std::atomic<int> BackAfterOutage{0};  // clients that have posted since they met an outage
};

class Client {
public:
    Client(int index, const std::string& conninfo)
        : FIndex(index), FRandom(static_cast<uint32_t>(index) * 2654435761u + 1) {
        FConnection.SetConnectionString(conninfo);
        FTable.SetConnection(&FConnection);
        FTable.SetTableName("load");
        const LoadFields fields(FTable, FBrevix);
        FBody = fields.Body;
        FData = fields.Data;
        for (int id = FirstOwnRow(index); id < FirstOwnRow(index) + kOwn; ++id) Result.Confirmed[id] = 0;
    }

    void Run(const Deadline& deadline, bool outagesExpected, Progress& progress) {
        FProgress = &progress;
        bool recovering = true;  // opening is the first recovery
        for (int turn = 0; std::chrono::steady_clock::now() < deadline.load(); ++turn) {
            const bool recovered = !recovering || Recover(deadline, outagesExpected);
            if (turn == 0) ++progress.Opened;
            if (!recovered) break;
            recovering = false;
            // Mostly its own records, every third turn a shared one.
            const int id = turn % 3 == 2 ? 1 + static_cast<int>(Next() % kShared)
                                         : FirstOwnRow(FIndex) + static_cast<int>(Next() % kOwn);
            int posting = -1;
            try {
                if (turn % 16 == 15) {
                    FTable.Refresh();
                    CheckAll();
                }
                FTable.SetRecNo(id);
                if (FTable.FieldByName("id")->AsInteger() != id)
                    Fail("record " + std::to_string(id) + " is not at its place");
                const int version = Read(id);
                if (version < 0) continue;
                if (OwnerOf(id) == FIndex && version != Result.Confirmed[id])
                    Fail("record " + std::to_string(id) + " shows version " + std::to_string(version) + " after " +
                         std::to_string(Result.Confirmed[id]) + " was posted");
                FTable.Edit();
                FBody->SetAsString(MemoValue(id, version + 1));
                FData->SetAsString(BlobValue(id, version + 1));
                // A shared record waits a little between reading and posting, so that the
                // others get to change it meanwhile.
                if (id <= kShared) std::this_thread::sleep_for(std::chrono::microseconds(500));
                posting = version + 1;
                FTable.Post();
                posting = -1;
                ++Result.Posts;
                if (FOutageSeen && Result.PostsAfterOutage++ == 0) ++FProgress->BackAfterOutage;
                if (id <= kShared) ++Result.SharedPosts[id];
                else Result.Confirmed[id] = version + 1;
                if (Read(id) != version + 1) Fail("record " + std::to_string(id) + " does not read back as posted");
            } catch (const vcl::EDatabaseError& e) {
                const std::string message = e.Message();
                if (IsStaleRead(message)) {
                    // Another client posted to the shared record after this one read it.
                    if (id > kShared) Fail("record " + std::to_string(id) + " was changed by someone else: " + message);
                    ++Result.StaleReads;
                } else if (Contains(message, "changed by another user since it was read")) {
                    if (id > kShared) Fail("record " + std::to_string(id) + " was changed by someone else: " + message);
                    ++Result.Conflicts;
                    ++FProgress->Conflicts;
                    if (FTable.State() != vcl::dsEdit) Fail("a refused post left the edit state");
                    else if (VersionOf(FBody->AsString(), id, true, FError) != posting)
                        Fail("a refused post lost the edit");
                } else if (IsOutage(message)) {
                    if (!outagesExpected) Fail("the server was lost: " + message);
                    ++Result.Outages;
                    FOutageSeen = true;
                    // The server may have stored the post just before the connection broke.
                    if (posting >= 0 && id <= kShared) ++Result.Uncertain[id];
                    if (posting >= 0 && id > kShared) Result.Pending[id] = posting;
                } else {
                    Fail("unexpected error: " + message);
                }
                recovering = true;
            } catch (const std::exception& e) {
                Fail(std::string("unexpected error: ") + e.what());
                recovering = true;
            }
            if (Result.Errors.size() > 20) break;
        }
        if (FTable.State() == vcl::dsEdit) FTable.Cancel();
    }

    Tally Result;

private:
    uint32_t Next() { return FRandom = FRandom * 1103515245u + 12345u, FRandom >> 8; }
    void Fail(const std::string& what) { Result.Errors.push_back("client " + std::to_string(FIndex) + ": " + what); }

    // The version of record id, both columns checked; -1 after reporting a fault.
    int Read(int id) {
        const int body = VersionOf(FBody->AsString(), id, true, FError);
        if (body < 0) {
            Fail(FError);
            return -1;
        }
        const int data = VersionOf(FData->AsString(), id, false, FError);
        if (data < 0) {
            Fail(FError);
            return -1;
        }
        if (body != data)
            Fail("record " + std::to_string(id) + " is half written: memo version " + std::to_string(body) +
                 ", blob version " + std::to_string(data));
        return body;
    }

    // Every record read: all whole, the client's own ones as it posted them.
    // Another client's record may have changed since the last Refresh: its values are
    // then refused, not mixed with the new ones.
    void CheckAll() {
        for (int id = 1; id <= kRows; ++id) {
            FTable.SetRecNo(id);
            int version = -1;
            try {
                version = Read(id);
            } catch (const vcl::EDatabaseError& e) {
                if (!IsStaleRead(e.Message()) || OwnerOf(id) == FIndex) throw;
                ++Result.StaleReads;
                continue;
            }
            if (OwnerOf(id) == FIndex && version >= 0 && version != Result.Confirmed[id])
                Fail("record " + std::to_string(id) + " shows version " + std::to_string(version) + " after " +
                     std::to_string(Result.Confirmed[id]) + " was posted");
        }
    }

    // Drops a refused or cut-off edit and reads everything again, retrying while the server
    // is away. An own record whose post's answer was lost shows either version.
    bool Recover(const Deadline& deadline, bool outagesExpected) {
        if (FTable.State() == vcl::dsEdit) FTable.Cancel();
        for (;;) {
            try {
                if (!FTable.Active()) FTable.Open();
                else FTable.Refresh();
                for (auto it = Result.Pending.begin(); it != Result.Pending.end();) {
                    FTable.SetRecNo(it->first);
                    const int version = Read(it->first);
                    if (version == it->second) Result.Confirmed[it->first] = version;
                    else if (version != Result.Confirmed[it->first])
                        Fail("record " + std::to_string(it->first) + " lost a value");
                    it = Result.Pending.erase(it);
                }
                CheckAll();
                return true;
            } catch (const vcl::EDatabaseError& e) {
                if (!outagesExpected || !IsOutage(e.Message())) {
                    Fail("cannot read the table again: " + e.Message());
                    return false;
                }
                ++Result.Outages;
                FOutageSeen = true;
            }
            if (std::chrono::steady_clock::now() >= deadline.load()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    int FIndex;
    uint32_t FRandom;
    bool FOutageSeen = false;
    Progress* FProgress = nullptr;
    std::string FError;
    TBrevix FBrevix{nullptr};
    vcl::TPgConnection FConnection{nullptr};
    vcl::TPgTable FTable{nullptr};
    TCMemoField* FBody = nullptr;
    TCBlobField* FData = nullptr;
};

// Runs the clients until the deadline, with during() on this thread meanwhile (it may move
// the deadline, watching their progress); the clients' tallies.
std::vector<Tally> RunClients(const std::string& conninfo, Deadline& deadline, bool outagesExpected,
                              const std::function<void(const Progress&)>& during = {}) {
    Progress progress;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<Client>(i, conninfo));
    std::vector<std::thread> threads;
    for (auto& client : clients)
        threads.emplace_back(
            [&client, &deadline, &progress, outagesExpected] { client->Run(deadline, outagesExpected, progress); });
    if (during) during(progress);
    for (std::thread& t : threads) t.join();
    std::vector<Tally> tallies;
    for (auto& client : clients) tallies.push_back(client->Result);
    return tallies;
}

// After the run, read by a connection of its own: every record whole, each client's
// records at the version it last stored (or the one whose answer it lost), and each
// shared record at as many versions as posts to it succeeded: none was overwritten unseen.
void CheckStored(const std::string& conninfo, const std::vector<Tally>& tallies) {
    vcl::TPgConnection c(nullptr);
    c.SetConnectionString(conninfo);
    vcl::TPgTable table(nullptr);
    table.SetConnection(&c);
    table.SetTableName("load");
    TBrevix brevix(nullptr);
    const LoadFields fields(table, brevix);
    TCBlobField* body = fields.Body;
    TCBlobField* data = fields.Data;
    table.Open();
    ASSERT_EQ(table.RecordCount(), kRows);
    std::string error;
    for (int id = 1; id <= kRows; ++id) {
        SCOPED_TRACE("record " + std::to_string(id));
        table.SetRecNo(id);
        const int version = VersionOf(body->AsString(), id, true, error);
        EXPECT_GE(version, 0) << error;
        EXPECT_EQ(VersionOf(data->AsString(), id, false, error), version) << error;
        if (id <= kShared) {
            int posts = 0, uncertain = 0;
            for (const Tally& t : tallies) posts += t.SharedPosts[id], uncertain += t.Uncertain[id];
            EXPECT_GE(version, posts);
            EXPECT_LE(version, posts + uncertain);
        } else {
            const Tally& owner = tallies[static_cast<size_t>(OwnerOf(id))];
            const int confirmed = owner.Confirmed.at(id);
            const auto pending = owner.Pending.find(id);
            if (pending == owner.Pending.end()) EXPECT_EQ(version, confirmed);
            else EXPECT_TRUE(version == confirmed || version == pending->second) << version;
        }
    }
}

void ExpectNoErrors(const std::vector<Tally>& tallies) {
    for (const Tally& t : tallies)
        for (const std::string& e : t.Errors) ADD_FAILURE() << e;
}

}  // namespace

TEST(PgLoad, EightClientsPostCompressedValuesAndConflictsAreReported) {
    REQUIRE_BACKEND(Backend::Pg);
    TempDir dir;
    vcldb_test::TestDatabase db(Backend::Pg, dir);
    CreateTable(db.ConnInfo(), false);
    // The run time counts from when every client has read the table, and the run goes on
    // until a conflict has come up: in a slow (sanitized) build the first reads alone can
    // take the whole run time. Both waits are bounded.
    const auto start = std::chrono::steady_clock::now();
    const auto bound = start + std::chrono::minutes(2);
    Deadline deadline(start + std::chrono::hours(1));
    const auto tallies = RunClients(db.ConnInfo(), deadline, false, [&](const Progress& progress) {
        while (progress.Opened < kClients && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        deadline = std::chrono::steady_clock::now() + RunTime();
        while (progress.Conflicts == 0 && std::chrono::steady_clock::now() < bound) {
            deadline = std::max(deadline.load(), std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    ExpectNoErrors(tallies);
    int posts = 0, conflicts = 0, stale = 0;
    for (const Tally& t : tallies) {
        EXPECT_GT(t.Posts, 0);
        posts += t.Posts;
        conflicts += t.Conflicts;
        stale += t.StaleReads;
    }
    // Eight clients on two shared records: some of them post over a change they have not seen.
    EXPECT_GT(conflicts, 0);
    std::printf("%d posts, %d conflicts reported, %d reads of changed records refused\n", posts, conflicts, stale);
    CheckStored(db.ConnInfo(), tallies);
}

TEST(PgLoad, AServerRestartMidRunIsAClearErrorAndLosesNothing) {
    PrivatePgServer server;  // this test stops it: a server of its own
    if (server.ConnInfo().empty()) {
        if (vcldb_test::InCI()) FAIL() << "PostgreSQL test server unavailable: " << server.Reason();
        GTEST_SKIP() << "PostgreSQL test server unavailable (" << server.Reason() << ")";
    }
    // The test servers skip waiting for their log at commit, so a crash loses the last
    // commits; here every confirmed post must survive one, as on a server set up for use.
    const std::string conninfo = server.ConnInfo() + " options='-c synchronous_commit=on'";
    CreateTable(conninfo, true);
    const auto start = std::chrono::steady_clock::now();
    const auto runTime = RunTime();
    Deadline deadline(start + std::chrono::hours(1));
    const auto tallies = RunClients(conninfo, deadline, true, [&](const Progress& progress) {
        std::this_thread::sleep_for(runTime / 3);
        server.Pause(true);  // as if it crashed: no shutdown checkpoint
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server.Resume();
        // The clients keep going for a while after the server is back, however long the
        // restart took, and until each has posted again: reconnecting and reading the
        // table again can take seconds in a slow (sanitized) build. Bounded.
        const auto back = std::chrono::steady_clock::now();
        deadline = std::max(start + runTime, back + std::chrono::seconds(2));
        while (progress.BackAfterOutage < kClients &&
               std::chrono::steady_clock::now() < back + std::chrono::minutes(2)) {
            deadline = std::max(deadline.load(), std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    ExpectNoErrors(tallies);
    int outages = 0;
    for (const Tally& t : tallies) {
        outages += t.Outages;
        // Every client found the server again and went on.
        EXPECT_GT(t.PostsAfterOutage, 0);
    }
    EXPECT_GT(outages, 0);
    CheckStored(conninfo, tallies);
}
