// The one walk over an archive's entries: where each entry lies, the running total, and
// the damage it stops at, for both ways of ending.
#include <gtest/gtest.h>

#include <cstring>

#include "ArchiveTestSupport.h"
#include "archive/EntryWalk.h"

namespace brevix {
namespace {

using namespace brevix::test;

// Entries at 21 (data at 53) and 58 (data at 90); the archive ends at 94.
const std::vector<ImageEntry> kEntries = {{"one.txt", "first", 5}, {"two.txt", "four", 4}};

struct Walked {
    std::vector<std::string> names;
    int64_t passed;
    TEntryDamage damage;
    int64_t offset;
};

Walked Walk(const std::string& image, TEntryWalk::TExtent extent,
            TEntryWalk::TChecks checks = TEntryWalk::WholeEntries) {
    vcl::TMemoryStream stream;
    stream.WriteBuffer(image.data(), static_cast<int64_t>(image.size()));
    stream.SetPosition(kHeaderSize);
    TBrevixHeader header{};
    std::memcpy(&header, image.data(), kHeaderSize);
    TEntryWalk walk(stream, header.OriginalSize, extent, checks);
    Walked result{};
    while (walk.Next()) {
        result.names.push_back(walk.Name());
        EXPECT_EQ(stream.Position(), walk.Entry().DataOffset);
        stream.SetPosition(walk.Entry().DataOffset + 1);  // wherever the reader leaves it
    }
    result.passed = walk.Passed();
    result.damage = walk.Damage();
    result.offset = walk.DamageOffset();
    return result;
}

TEST(EntryWalk, StopsAtTheFirstDamageWithTheWholeEntriesBeforeIt) {
    const std::string whole = ArchiveImage(9, kEntries);
    std::vector<ImageEntry> negative = kEntries;
    negative[1].originalSize = -4;
    struct Case {
        const char* what;
        std::string image;
        TEntryWalk::TExtent extent;
        size_t entries;
        int64_t passed;
        TEntryDamage damage;
        int64_t offset;
    };
    const Case cases[] = {
        {"whole, to the end", whole, TEntryWalk::ToStreamEnd, 2, 9, TEntryDamage::None, 0},
        {"whole, up to the total", whole, TEntryWalk::UpToTotal, 2, 9, TEntryDamage::None, 0},
        {"cut in a header", whole.substr(0, 70), TEntryWalk::ToStreamEnd, 1, 5, TEntryDamage::EndsInHeader, 58},
        {"cut in the data", whole.substr(0, 92), TEntryWalk::UpToTotal, 1, 5, TEntryDamage::EndsInData, 58},
        {"cut behind an entry", whole.substr(0, 58), TEntryWalk::UpToTotal, 1, 5, TEntryDamage::EndsShort, 58},
        {"passes the total", ArchiveImage(7, kEntries), TEntryWalk::ToStreamEnd, 1, 5, TEntryDamage::PassesTotal, 58},
        {"short of the total", ArchiveImage(12, kEntries), TEntryWalk::ToStreamEnd, 2, 9, TEntryDamage::EndsShort, 94},
        {"negative size", ArchiveImage(9, negative), TEntryWalk::ToStreamEnd, 1, 5, TEntryDamage::NegativeSize, 58},
        // Bytes behind the total are damage only to a walk that must end at the stream's end.
        {"bytes behind, to the end", whole + "xyz", TEntryWalk::ToStreamEnd, 2, 9, TEntryDamage::EndsInHeader, 94},
        {"bytes behind, up to the total", whole + "xyz", TEntryWalk::UpToTotal, 2, 9, TEntryDamage::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Walked walked = Walk(c.image, c.extent);
        EXPECT_EQ(walked.names.size(), c.entries);
        EXPECT_EQ(walked.passed, c.passed);
        EXPECT_EQ(walked.damage, c.damage);
        if (c.damage != TEntryDamage::None) {
            EXPECT_EQ(walked.offset, c.offset);
        }
    }
}

// Listing takes every entry whose header is whole, damaged sizes and all, and says nothing.
TEST(EntryWalk, HeadersOnlyListsWhatItCanAndReportsNoDamage) {
    std::vector<ImageEntry> negative = kEntries;
    negative[0].originalSize = -5;
    const Walked listed = Walk(ArchiveImage(9, negative), TEntryWalk::ToStreamEnd, TEntryWalk::HeadersOnly);
    EXPECT_EQ(listed.names, (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_EQ(listed.damage, TEntryDamage::None);
    const Walked cut = Walk(ArchiveImage(9, kEntries).substr(0, 70), TEntryWalk::ToStreamEnd, TEntryWalk::HeadersOnly);
    EXPECT_EQ(cut.names, std::vector<std::string>{"one.txt"});
    EXPECT_EQ(cut.damage, TEntryDamage::None);
}

}  // namespace
}  // namespace brevix
