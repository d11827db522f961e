// Archives made to harm: names leading out of the target directory, links on disk,
// damaged sizes and totals. Nothing may be written outside the target, and every walk ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ArchiveTestSupport.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;

// Every regular file below dir, relative to it.
std::vector<std::string> FilesBelow(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(HostileArchive, NamesLeadingOutOfTheTargetAreFilesThatCannotBeCreated) {
    const std::string unsafe[] = {
        "..\\..\\x", "a\\..\\..\\x",          "..", "sub\\..\\x", "a\\\\b", "a\\", "", "/abs/x",
        "a/../../x", std::string("n\0ul", 4),
    };
    for (const std::string& name : unsafe) {
        SCOPED_TRACE(name);
        TempDir root;
        // Three levels deep, so that an escape by ..\..\x would land in root/deep/x, still below
        // root, where FilesBelow finds it.
        const std::string target = root / "deep/er/target/";
        std::filesystem::create_directories(target);
        // fine follows the refused entry to show that the walk goes on after it. The one-byte
        // contents serve as their own checksum.
        WriteFile(root / "h.arc", ArchiveImage(2, {{name, "!", 1, coNone, '!'}, {"fine", "f", 1, coNone, 'f'}}));
        TBrevix component;
        component.SetTargetPath(target);
        component.SetMakeDirectories(true);
        vcl::TStringList list{name, "fine"};
        component.ExpandFiles(root / "h.arc", &list);
        // An expanded name leaves the list, so the refused one is what remains.
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(FilesBelow(root.Path()), (std::vector<std::string>{"deep/er/target/fine", "h.arc"}));

        component.SetExceptionOnFileError(true);
        // The refusal passed silently above and is thrown once file errors are set to raise. A
        // null list asks for all entries.
        EXPECT_THROW(component.ExpandFiles(root / "h.arc", nullptr), vcl::EFOpenError);
    }
}

TEST(HostileArchive, RootedNamesGoBelowTheTarget) {
    // Leading backslashes, one or two, are dropped and the rest is taken relative to the target,
    // unlike the leading slash of /abs/x above, which is refused.
    for (const std::string name : {"\\etc\\x", "\\\\twice\\x"}) {
        TempDir root;
        WriteFile(root / "h.arc", ArchiveImage(1, {{name, "!", 1, coNone, '!'}}));
        TBrevix component;
        component.SetTargetPath(root / "t/");
        component.SetMakeDirectories(true);
        component.ExpandFiles(root / "h.arc", nullptr);
        const std::string below = name == "\\etc\\x" ? "t/etc/x" : "t/twice/x";
        EXPECT_EQ(FilesBelow(root.Path()), (std::vector<std::string>{"h.arc", below}));
    }
}

TEST(HostileArchive, LinksOnDiskAreNeverWrittenThrough) {
    TempDir root;
    const std::string target = root / "target/";
    std::filesystem::create_directories(target);
    std::filesystem::create_directories(root / "outside");
    WriteFile(root / "outside/victim", "untouched");
    ::symlink((root / "outside").c_str(), (target + "linkdir").c_str());
    ::symlink((root / "outside/victim").c_str(), (target + "linkfile").c_str());
    // One entry goes through a linked directory, the other straight to a linked file. Both would
    // end in outside/victim, so that one file reveals either mistake.
    WriteFile(root / "h.arc",
              ArchiveImage(2, {{"linkdir\\victim", "1", 1, coNone, '1'}, {"linkfile", "2", 1, coNone, '2'}}));

    TBrevix component;
    component.SetTargetPath(target);
    vcl::TStringList list{"linkdir\\victim", "linkfile"};
    component.ExpandFiles(root / "h.arc", &list);
    EXPECT_EQ(ReadFile(root / "outside/victim"), "untouched");
    EXPECT_EQ(list.Count(), 1);
    // The link gives way to a regular file, whereas the entry below linkdir is refused and keeps
    // its name in the list.
    EXPECT_FALSE(std::filesystem::is_symlink(target + "linkfile"));
    EXPECT_EQ(ReadFile(target + "linkfile"), "2");
}

// Damaged sizes: every reader must end without revisiting an entry, whatever the bytes.
TEST(HostileArchive, DamagedSizesEndEveryWalk) {
    // Cuts off the 21-byte archive header, leaving a bare entry that can be appended behind a
    // damaged one.
    const std::string good = ArchiveImage(0, {{"good", "g", 1, coNone, 'g'}}).substr(21);
    struct Case {
        const char* what;
        std::string archive;
        int listed;
    };
    // listed is the number of entries the scan still reports. The cuts follow the layout of 21
    // header bytes, 25 fixed entry bytes and the name: 21 + 25 + 3 + 1 keeps one of three data
    // bytes and still lists cut, whereas 21 + 25 + 2 ends inside the name and lists nothing.
    const Case cases[] = {
        // A negative size would step back onto the entry itself.
        {"negative size", ArchiveImage(100, {{"neg", "", 5, coNone, 0, -46}}) + good, 0},
        {"negative after good", ArchiveImage(100, {{"good", "g", 1, coNone, 'g'}, {"neg", "", 1, coNone, 0, -1}}), 1},
        {"oversized", ArchiveImage(100, {{"big", "xy", 5, coNone, 0, 0x7FFFFFFF}}), 1},
        {"truncated data", ArchiveImage(100, {{"cut", "abc", 10, coNone, 0}}).substr(0, 21 + 25 + 3 + 1), 1},
        {"truncated name", ArchiveImage(100, {{"name", "", 0}}).substr(0, 21 + 25 + 2), 0},
        {"total never reached", ArchiveImage(1000, {{"a", "a", 1, coNone, 'a'}, {"b", "b", 1, coNone, 'b'}}), 2},
        {"negative total", ArchiveImage(-5, {{"a", "a", 1, coNone, 'a'}}), 1},
        {"bad method", ArchiveImage(100, {{"m", "zz", 2, 77, 0}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir / "h.arc", c.archive);
        TBrevix component;
        component.SetTargetPath(dir / "out/");
        component.SetMakeDirectories(true);

        vcl::TStringList scanned;
        // No exception is tolerated here, unlike in the calls below: a scan ends quietly at the
        // damage.
        component.ScanCompressedFile(dir / "h.arc", scanned);
        EXPECT_EQ(scanned.Count(), c.listed);
        try {
            component.ExpandFiles(dir / "h.arc", nullptr);
        } catch (const vcl::Exception&) {
            // Damage may be reported; it must not hang or write elsewhere.
        }
        vcl::TMemoryStream out;
        try {
            component.ExpandStreamFromArchive(dir / "h.arc", out, "neg");
        } catch (const vcl::Exception&) {
        }
        // Leaving out neg and big forces the copy to step over entries whose sizes are damaged.
        vcl::TStringList except{"neg", "big"};
        try {
            component.AppendFilesExcept(dir / "copy.arc", dir / "h.arc", except);
        } catch (const vcl::Exception&) {
        }
        for (const auto& f : FilesBelow(dir.Path()))
            EXPECT_TRUE(f == "h.arc" || f == "copy.arc" || f.rfind("out/", 0) == 0) << f;
    }
}

TEST(HostileArchive, ForgedOriginalSizeDoesNotMakeExpansionRunAway) {
    // An RLE entry that claims 2 GB but holds two bytes: the expander runs to the end of
    // its input and the checksum test reports the damage.
    TempDir dir;
    // The bytes of ab add up to 97 + 98 = 195, not the stored 1, so the checksum test must fail.
    WriteFile(dir / "h.arc", ArchiveImage(INT32_MAX, {{"claim", "ab", INT32_MAX, coRLE, 1}}));
    TBrevix component;
    component.SetTargetPath(dir.Path());
    EXPECT_THROW(component.ExpandFiles(dir / "h.arc", nullptr), EBadChecksum);
    // The output is already on disk when the checksum is compared, and stays there after the
    // exception.
    EXPECT_EQ(ReadFile(dir / "claim"), "ab");
}

}  // namespace
}  // namespace brevix
