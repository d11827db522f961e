// Data that begins with the stream signature must survive a round trip when it ends
// up stored: without a header it would be read back as a header.
#include <gtest/gtest.h>

#include <string>

#include "core/Brevix.h"
#include "support/MemoryIo.h"

namespace brevix {
namespace {

using namespace brevix::test;

std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

TEST(SignatureLookalike, StoredDataThatBeginsWithTheSignatureComesBackWhole) {
    const std::string payload = "the bytes after a header-like prefix";
    // A stored-data header with checksum 0 passes every test: read as a header, it
    // would silently drop its own 21 bytes.
    const std::string storeHeader = std::string("ZAVO\x1ANON", 8) + Le32(static_cast<uint32_t>(payload.size())) +
                                    std::string(1, '\0') + Le32(0) + Le32(0);
    const std::string archiveHeader =
        std::string("ZAVO\x1ANON", 8) + Le32(0) + std::string(1, '\1') + Le32(0) + Le32(0);
    struct Case {
        const char* name;
        std::string data;
        TCodingMethod method;
        bool headed;  // a 21-byte header in front of the stored bytes
    };
    const Case cases[] = {
        {"store header, stored", storeHeader + payload, coNone, true},
        {"archive header, stored", archiveHeader + payload, coNone, true},
        {"noise after the signature, RLE falls back to storing",
         std::string("ZAVO\x1A\0\0\0\0\0\0\0\x08\x08<\0\x02\xDC\x80\0\0\0\0", 23), coRLE, true},
        {"signature but too short for a header", std::string("ZAVO\x1ANON", 8) + "0123456789", coNone, false},
        {"no signature", "ZAVO" + payload, coNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBrevix component;
        vcl::TMemoryStream source, packed, unpacked;
        Fill(source, c.data);
        component.Compress(packed, source, c.method);
        const std::string stored = Contents(packed);
        if (c.headed) {
            ASSERT_EQ(stored.size(), c.data.size() + 21);
            EXPECT_EQ(stored.substr(5, 3), "NON");
            EXPECT_EQ(stored.substr(21), c.data);
        } else {
            EXPECT_EQ(stored, c.data);
        }
        packed.SetPosition(0);
        component.Expand(unpacked, packed);
        EXPECT_EQ(Contents(unpacked), c.data);
    }
}

}  // namespace
}  // namespace brevix
