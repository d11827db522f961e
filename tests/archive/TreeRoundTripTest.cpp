// A directory of a few hundred real files, archived with "/S" masks and every method,
// with and without a key, expands to an identical tree with its dates and read-only bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ArchiveTestSupport.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;
namespace fs = std::filesystem;

// What has to survive a round trip for one file. Tree fills one of these per file and
// FirstDifference compares it field by field, so a new property goes unchecked until both handle
// it.
struct FileFacts {
    std::string bytes;
    std::time_t modified;
    bool readOnly;
    bool operator==(const FileFacts&) const = default;
};

// Keys are paths relative to dir, so the source and an expanded copy yield equal keys although
// their roots differ. Only regular files take part; directories are passed over.
std::map<std::string, FileFacts> Tree(const std::string& dir) {
    std::map<std::string, FileFacts> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string path = e.path().string();
        tree[fs::relative(e.path(), dir).string()] = {ReadFile(path), Modified(path), IsReadOnly(path)};
    }
    return tree;
}

// Text, binary, repetitive and empty files in nested directories, some with blanks in
// their names, some read-only, each with its own even-second date.
void MakeTree(const std::string& root) {
    const char* dirs[] = {"", "docs/", "docs/deep er/", "bin/", "data sets/x/y/z/", "empty dir/"};
    const std::string words[] = {"archive ", "entry ", "header ", "checksum ", "window ", "tree\n", "x "};
    fs::create_directories(root + "empty dir");
    for (int i = 0; i < 300; ++i) {
        const std::string dir = root + dirs[i % 6];
        std::string name = dir + "file " + std::to_string(i);
        std::string bytes;
        // Five kinds of content meet six directories. As 5 and 6 share no factor, each pairing
        // turns up once in every 30 files, ten times in all.
        switch (i % 5) {
            case 0: {
                // Because 31 % 7 is 3, the index steps by three and visits all seven words before
                // it repeats: for i = 0 it runs 0, 3, 6, 2, 5, 1, 4. The text grows from 40 words
                // at i = 0 to 2105 at i = 295.
                for (int w = 0; w < 40 + i * 7; ++w) bytes += words[(w * 31 + i) % 7];
                name += ".txt";
                break;
            }
            case 1:
                bytes = RandomBytes(static_cast<size_t>(100 + i * 37), static_cast<uint32_t>(i));
                name += ".bin";
                break;
            case 2:
                bytes = std::string(static_cast<size_t>(i * 13), static_cast<char>(0x94)) + std::string(300, 'r');
                break;
            case 3: break;  // empty
            default: bytes = RandomBytes(static_cast<size_t>(i), static_cast<uint32_t>(i)) + std::string(i * 3, 'z');
        }
        WriteFile(name, bytes);
        // Each part stays in its range for every i, with days up to 28 so that every month has
        // them. For i = 45 this gives year 2005, month 10, day 18, 21:45:30.
        SetModified(name, LocalTime(1990 + i % 30, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 2) % 60));
        // Comes last, since content and date have to be set while the file is still writable.
        if (i % 11 == 0) MakeReadOnly(name);
    }
    WriteFile(root + "big.txt", std::string(70000, 'b') + RandomBytes(30000, 1));
    SetModified(root + "big.txt", LocalTime(2024, 2, 29, 12, 0, 0));  // DOS dates keep even seconds only
}

// Returns an empty string when the trees agree. The loop proves that every wanted name is in got,
// so equal sizes are then enough to rule out extra files.
std::string FirstDifference(const std::map<std::string, FileFacts>& got, const std::map<std::string, FileFacts>& want) {
    for (const auto& [name, facts] : want) {
        const auto it = got.find(name);
        if (it == got.end()) return "missing " + name;
        if (it->second.bytes != facts.bytes) return "bytes of " + name;
        if (it->second.modified != facts.modified) return "date of " + name;
        if (it->second.readOnly != facts.readOnly) return "read-only bit of " + name;
    }
    return got.size() == want.size() ? "" : "extra files";
}

// Goes by the wording of the message, so a change of that text turns a skipped method into a
// failed test.
bool NotInThisBuild(const vcl::Exception& e) {
    return std::string(e.what()).find("not available") != std::string::npos;
}

TEST(TreeRoundTrip, EveryMethodWithAndWithoutKeyRestoresTheTree) {
    TempDir work;
    const std::string source = work / "source/";
    MakeTree(source);
    const auto original = Tree(source);
    ASSERT_GT(original.size(), 300u);

    for (int m = 0; m < 5; ++m) {
        const auto method = static_cast<TCodingMethod>(m);
        for (int32_t key : {0, 0x5A17C3}) {
            SCOPED_TRACE(std::string(MethodIDs[m]) + " key " + std::to_string(key));
            TBrevix component;
            component.SetKey(key);
            // The custom method: each byte plus one, so the coded form differs from the plain.
            component.OnCompress = [](vcl::TStream& dest, vcl::TStream& src, std::string&, int32_t& size,
                                      int32_t& checksum) {
                std::string bytes(static_cast<size_t>(src.Size() - src.Position()), '\0');
                src.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
                // Summed over the plain bytes before they are shifted. OnExpand sums after
                // shifting back, so both arrive at the same value.
                checksum = ByteSum(bytes);
                // Byte 0xFF wraps to 0x00 here and the subtraction in OnExpand wraps it back, so
                // all 256 values survive.
                for (auto& c : bytes) c = static_cast<char>(c + 1);
                dest.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
                size = static_cast<int32_t>(bytes.size());
            };
            component.OnExpand = [](vcl::TStream& dest, vcl::TStream& src, int32_t size, int32_t, const std::string&,
                                    int32_t& checksum) {
                std::string bytes(static_cast<size_t>(size), '\0');
                src.ReadBuffer(bytes.data(), size);
                for (auto& c : bytes) c = static_cast<char>(c - 1);
                checksum = ByteSum(bytes);
                dest.WriteBuffer(bytes.data(), size);
            };
            component.SetTargetPath(source);
            vcl::TStringList list;
            component.GetMatchingFiles(&list, source + "*.*/S");
            vcl::TStringList readOnly;
            component.GetAllFilesInDir(&readOnly, source, "*.*/S", true);
            for (int i = 0; i < readOnly.Count(); ++i)
                if (IsReadOnly(readOnly[i]) && !fs::is_directory(readOnly[i])) list.Add(readOnly[i]);
            // The mask listing and the read-only files added to it must together give 301 names,
            // the 300 numbered files and big.txt. A file found by both listings would count twice
            // and stop the test here.
            ASSERT_EQ(static_cast<size_t>(list.Count()), original.size());

            const std::string archive = work / ("tree-" + std::to_string(m) + "-" + std::to_string(key) + ".arc");
            try {
                component.CompressFiles(archive, list, method);
            } catch (const vcl::Exception& e) {
                // Moves on to the next key, so a build without this method still tests the others.
                if (NotInThisBuild(e)) continue;
                throw;
            }
            const std::string out = work / ("out-" + std::to_string(m) + "-" + std::to_string(key) + "/");
            // The same component unpacks, so its key and OnExpand still apply; only the target
            // moves from source to out.
            component.SetTargetPath(out);
            component.SetMakeDirectories(true);
            component.ExpandFiles(archive, nullptr);
            EXPECT_EQ(FirstDifference(Tree(out), original), "");
            fs::permissions(out, fs::perms::owner_all, fs::perm_options::add);
        }
    }
}

}  // namespace
}  // namespace brevix
