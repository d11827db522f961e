// Stored and run-length data must expand to exactly the size its header records: a byte
// sum cannot tell missing or extra zero bytes, so the length is checked on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/Brevix.h"
#include "support/MemoryIo.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

constexpr int32_t kKey = 0x1234567;

// The single stream of `plain`: a header without key is written by hand for the store
// method, which Compress would leave without one.
std::string Stream(const std::string& plain, TCodingMethod method, int32_t key) {
    if (key == 0 && method == coNone) {
        TBrevixHeader h{};
        std::memcpy(h.Signature, kSignature, 5);
        std::memcpy(h.CompressID, "NON", 3);
        h.OriginalSize = static_cast<int32_t>(plain.size());
        h.ArchiveType = caSingle;
        h.Checksum = static_cast<int32_t>(ByteSum(plain));
        return std::string(reinterpret_cast<const char*>(&h), sizeof h) + plain;
    }
    TBrevix c;
    c.SetKey(key);
    vcl::TMemoryStream source, dest;
    Fill(source, plain);
    c.Compress(dest, source, method);
    return Contents(dest);
}

TEST(RecordedSize, StoreAndRleOfAnyOtherLengthAreDamaged) {
    // Ends in a run of ten zeros: RLE codes it as 00 94 0A, the store keeps it as it is.
    const std::string plain = std::string(300, 'A') + "tail:" + std::string(10, '\0');
    struct Case {
        const char* what;
        TCodingMethod method;
        std::function<void(std::string& coded, int32_t key)> damage;
    };
    const Case cases[] = {
        {"store cut in its trailing zeros", coNone, [](std::string& s, int32_t) { s.pop_back(); }},
        {"store with one more zero", coNone,
         [](std::string& s, int32_t key) {
             // The byte that unscrambles to zero at the next key position.
             const size_t index = (s.size() - kHeaderSize) % 4;
             s.push_back(static_cast<char>(static_cast<uint32_t>(key) >> (8 * index)));
         }},
        {"RLE run one longer", coRLE, [](std::string& s, int32_t) { s.back() ^= 0x0A ^ 0x0B; }},
        {"RLE run one shorter", coRLE, [](std::string& s, int32_t) { s.back() ^= 0x0A ^ 0x09; }},
    };
    for (const Case& k : cases) {
        for (int32_t key : {0, kKey}) {
            SCOPED_TRACE(testing::Message() << k.what << ", key " << key);
            std::string coded = Stream(plain, k.method, key);
            ASSERT_EQ(coded.substr(5, 3), MethodIDs[k.method]);
            {
                TBrevix c;
                c.SetKey(key);
                vcl::TMemoryStream source, dest;
                Fill(source, coded);
                c.Expand(dest, source);
                ASSERT_EQ(Contents(dest), plain);  // intact, it expands
            }
            k.damage(coded, key);
            TBrevix c;
            c.SetKey(key);
            vcl::TMemoryStream source, dest;
            Fill(source, coded);
            if (key == 0) EXPECT_THROW(c.Expand(dest, source), EBadChecksum);
            else EXPECT_THROW(c.Expand(dest, source), EInvalidKey);
        }
    }
}

}  // namespace
