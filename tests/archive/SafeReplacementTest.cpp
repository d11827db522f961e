// Updating and expanding archives never writes where it must not: planted links and files
// at the temporary name, archives reached through links, modes, concurrent updates, hard
// links in the target directory, directories swapped for links while expanding, and new
// archives that fail part-way.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveReplacement.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;
namespace fs = std::filesystem;

// Runs updates and expansions in directories prepared with links, locks, special modes or failing
// input, then inspects what is left on disk. A Fixture supplies a fresh archive with two entries,
// and kUpdates holds two callbacks, so the same expectations apply to adding and to deleting.
// ModeOf uses lstat, so that a link shows up as a link, and gives 0 when nothing is there. The
// last test lets a second thread alter the tree during expansion and joins it before looking at
// the outcome.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Updates one way or the other: re-adding a file, or deleting an entry.
const std::pair<const char*, void (*)(TBrevix&, const std::string&)> kUpdates[] = {
    {"add",
     [](TBrevix& c, const std::string& dir) {
         // new.txt is not in the archive yet, so this raises the count from two entries to three.
         vcl::TStringList list{dir + "new.txt"};
         c.CompressFiles(dir + "a.arc", list, coNone);
     }},
    {"delete",
     [](TBrevix& c, const std::string& dir) {
         // Entries are stored under the bare file name, so old.txt finds what was added with its
         // full path; one entry remains.
         vcl::TStringList list{"old.txt"};
         c.DeleteFiles(dir + "a.arc", list);
     }},
};

struct Fixture {
    TempDir dir;
    TBrevix component;
    Fixture() {
        WriteFile(dir / "old.txt", "old");
        WriteFile(dir / "keep.txt", "keep");
        WriteFile(dir / "new.txt", "new");
        component.SetTargetPath(dir.Path());
        vcl::TStringList list{dir / "old.txt", dir / "keep.txt"};
        component.CompressFiles(dir / "a.arc", list, coNone);
    }
};

TEST(SafeReplacement, WhatStandsAtTheTemporaryNameIsNeverFollowedOrReplaced) {
    for (const auto& [what, update] : kUpdates) {
        for (bool link : {true, false}) {
            SCOPED_TRACE(testing::Message() << what << (link ? ", link planted" : ", user's own file"));
            Fixture f;
            WriteFile(f.dir / "victim", "must stay");
            if (link) fs::create_symlink(f.dir / "victim", f.dir / "a.$$$");
            else WriteFile(f.dir / "a.$$$", "the user's own file");
            update(f.component, f.dir.Path());
            EXPECT_EQ(ReadFile(f.dir / "victim"), "must stay");
            // ModeOf does not follow links, so a planted link renamed onto the archive would be
            // noticed here.
            EXPECT_TRUE(S_ISREG(ModeOf(f.dir / "a.arc")));
            // Covers both rounds: the planted link must still be a link, and the user's file must
            // not have become one.
            EXPECT_EQ(link, fs::is_symlink(f.dir / "a.$$$"));
            if (!link) {
                EXPECT_EQ(ReadFile(f.dir / "a.$$$"), "the user's own file");
            }
            EXPECT_EQ(Names(f.component, f.dir / "a.arc").size(), what == std::string("add") ? 3u : 1u);
            // Nothing else is left behind.
            for (const auto& e : fs::directory_iterator(f.dir.Path()))
                EXPECT_EQ(e.path().extension() == ".$$$", e.path().filename() == "a.$$$") << e.path();
        }
    }
}

TEST(SafeReplacement, ModeAndLinksOfTheArchiveAreKept) {
    for (const auto& [what, update] : kUpdates) {
        // 0444 takes write permission away even from the owner, and has to survive the update like
        // the others.
        for (mode_t mode : {0600, 0444, 0640}) {
            SCOPED_TRACE(testing::Message() << what << std::oct << ", mode " << mode);
            Fixture f;
            ::chmod((f.dir / "a.arc").c_str(), mode);
            update(f.component, f.dir.Path());
            EXPECT_EQ(ModeOf(f.dir / "a.arc") & 07777, mode);
        }
        SCOPED_TRACE(testing::Message() << what << " through a link");
        Fixture f;
        fs::create_directory(f.dir / "real");
        fs::rename(f.dir / "a.arc", f.dir / "real/a.arc");
        fs::create_symlink(f.dir / "real/a.arc", f.dir / "a.arc");
        update(f.component, f.dir.Path());
        EXPECT_TRUE(fs::is_symlink(f.dir / "a.arc"));
        // Reading the entries at the real path shows that the file behind the link was updated,
        // not a copy put in place of the link.
        EXPECT_EQ(Names(f.component, f.dir / "real/a.arc").size(), what == std::string("add") ? 3u : 1u);
    }
}

TEST(SafeReplacement, ConcurrentUpdateIsToldTheArchiveIsBusy) {
    for (const auto& [what, update] : kUpdates) {
        SCOPED_TRACE(what);
        Fixture f;
        const std::string before = ReadFile(f.dir / "a.arc");
        const int held = ::open((f.dir / "a.arc").c_str(), O_RDONLY);
        // A flock belongs to the open file description, so this lock shuts out a second descriptor
        // even within one process. An update that waited for it would hang, since this same thread
        // releases it later.
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        try {
            update(f.component, f.dir.Path());
            ADD_FAILURE() << "no exception";
        } catch (const EArchiveBusy& e) {
            EXPECT_EQ(std::string(e.what()), "another update of " + f.dir.Path() + "a.arc is running");
        }
        ::close(held);
        EXPECT_EQ(ReadFile(f.dir / "a.arc"), before);
        EXPECT_FALSE(Exists(f.dir / "a.$$$"));
    }
}

// An interrupted or failing build of a new archive leaves no archive at all.
TEST(SafeReplacement, NewArchiveThatFailsPartWayIsNotLeftBehind) {
    TempDir dir;
    WriteFile(dir / "one.txt", std::string(20000, 'x'));
    TBrevix component;
    component.SetExceptionOnFileError(true);
    // The order matters: one.txt is packed first, so the missing file makes the build fail
    // part-way.
    vcl::TStringList list{dir / "one.txt", dir / "missing.txt"};
    EXPECT_THROW(component.CompressFiles(dir / "n.arc", list, coLZH5), vcl::EFOpenError);
    EXPECT_FALSE(Exists(dir / "n.arc"));
    EXPECT_FALSE(Exists(dir / "n.$$$"));
}

TEST(SafeReplacement, ExtractionReplacesFilesInsteadOfWritingIntoThem) {
    TempDir dir;
    WriteFile(dir / "outside.txt", "elsewhere");
    // Called for its side effect of creating out; the file has to go again because link refuses an
    // existing name.
    WriteFile(dir / "out/t.txt", "");
    ::unlink((dir / "out/t.txt").c_str());
    // Both names now share one inode, so writing into out/t.txt in place would also change
    // outside.txt.
    ASSERT_EQ(::link((dir / "outside.txt").c_str(), (dir / "out/t.txt").c_str()), 0);
    WriteFile(dir / "a.arc", ArchiveImage(5, {{"t.txt", "entry", 5, coNone, ByteSum("entry")}}));
    TBrevix component;
    component.SetTargetPath(dir / "out/");
    component.ExpandFiles(dir / "a.arc", nullptr);
    EXPECT_EQ(ReadFile(dir / "outside.txt"), "elsewhere");
    EXPECT_EQ(ReadFile(dir / "out/t.txt"), "entry");
}

// A thread keeps swapping the directory the entries go to for a link to the outside while
// they are expanded: no file may ever land outside.
TEST(SafeReplacement, DirectorySwappedForALinkDuringExtractionLeadsNowhere) {
    TempDir dir;
    constexpr int kFiles = 2000;
    std::vector<ImageEntry> entries;
    for (int i = 0; i < kFiles; ++i) entries.push_back({"sub\\f" + std::to_string(i), "x", 1, coNone, 'x'});
    WriteFile(dir / "a.arc", ArchiveImage(kFiles, entries));
    fs::create_directories(dir / "out/sub");
    fs::create_directories(dir / "outside");

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string sub = dir / "out/sub", parked = dir / "out/parked";
        while (!stop) {
            // One round parks the real directory, puts a link to outside in its place, yields so
            // that the expansion may meet it, then removes the link and moves the directory back.
            // If this first rename fails, the round is skipped and tried again.
            if (::rename(sub.c_str(), parked.c_str()) == 0) {
                ::symlink((dir / "outside").c_str(), sub.c_str());
                std::this_thread::yield();
                ::unlink(sub.c_str());
                ::rename(parked.c_str(), sub.c_str());
            }
            std::this_thread::yield();
        }
    });
    TBrevix component;
    component.SetTargetPath(dir / "out/");
    try {
        component.ExpandFiles(dir / "a.arc", nullptr);
    } catch (const vcl::Exception&) {
        // A swap may make an entry fail; it must never be written elsewhere.
    }
    stop = true;
    // Destroying a joinable thread terminates the program, so the catch above has to let control
    // get here after a failed expansion. Once joined, the swapper changes nothing more while
    // outside is examined.
    swapper.join();
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
}

}  // namespace
}  // namespace brevix
