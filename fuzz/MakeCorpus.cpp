// Writes the seed corpora of the fuzz targets: small valid inputs made with the
// library's own coders and damaged copies of them. Run with the corpus directory
// (fuzz/corpus) as its argument; it rewrites the seed-* files only, so regression
// inputs kept beside them stay.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/Brevix.h"

using namespace brevix;
namespace fs = std::filesystem;

namespace {

// Set once in main before a maker runs; Put builds every path from it.
fs::path g_dir;

// Creates the target's directory on first use and truncates a file of the same name, so two seeds
// with equal target and name leave just the later one. The "seed-" prefix added here is what main
// looks for when it clears old seeds.
void Put(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path dir = g_dir / target;
    fs::create_directories(dir);
    std::ofstream(dir / ("seed-" + name), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes the whole stream whatever its position is, so callers need not rewind first. A stream
// without memory gives an empty string.
std::string Contents(vcl::TMemoryStream& s) {
    const auto* p = static_cast<const char*>(s.Memory());
    return p == nullptr ? std::string() : std::string(p, static_cast<size_t>(s.Size()));
}

// Replaces the stream's content and rewinds it, because the coders read from the current position.
// Empty data skips the write and leaves an empty stream.
void Load(vcl::TMemoryStream& s, const std::string& bytes) {
    s.Clear();
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.SetPosition(0);
}

// Low byte first, the order in which InputReader::U32 puts a value together: 0x7FFFFFFF becomes FF
// FF FF 7F.
std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// Overwrites four bytes in place, so later fields keep their offsets; a string that ends before at
// + 4 stays as it is.
void SetU32(std::string& s, size_t at, uint32_t v) {
    if (at + 4 <= s.size()) s.replace(at, 4, U32(v));
}

// Sample data: text with repeats, runs that cross the coders' buffers, noise.
std::vector<std::pair<std::string, std::string>> Samples() {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "the quick brown fox jumps over the lazy dog " + std::to_string(i * 37) + "\n";
    std::string runs;
    // Run lengths go from 100 to 607 bytes in steps of 13, and the byte cycles through 'a', 'b',
    // 0x94 and zero.
    for (int i = 0; i < 40; ++i)
        runs += std::string(static_cast<size_t>(100 + i * 13), static_cast<char>("ab\x94\0"[i % 4]));
    // The fixed seed gives the same noise on each run, so a rebuilt corpus does not change by
    // chance.
    std::mt19937 rng(7);
    std::string noise(600, '\0');
    for (auto& c : noise) c = static_cast<char>(rng() & 0xFF);
    std::string long_text;
    // Each pass appends a prefix of the text whose length depends on what is already there, then 7
    // noise bytes. The first pass adds 1 + 7 bytes, the second 9 + 7, so repeats turn up at
    // shifting distances.
    while (long_text.size() < 20000)
        long_text += text.substr(0, 1 + long_text.size() % text.size()) + noise.substr(0, 7);
    // Order and names both matter: MakeArchiveSeeds takes the samples by index from "short"
    // onwards, and MakeFieldSeeds picks options by name.
    return {{"empty", ""},    {"one", "A"},       {"short", "abcabcabcabcabcabcab"}, {"text", text}, {"runs", runs},
            {"noise", noise}, {"long", long_text}};
}

const TCodingMethod kMethods[] = {coNone, coRLE, coLZH, coLZH5};
// Has to agree with KeyFromBits in FuzzSupport.h. With another value here, the keyed seeds would
// be opened with a key they were not made with.
const int32_t kKeyOf[4] = {0, 0x1234ABCD, -0x2468ACE1, 0x7F000100};  // as the targets choose them

// An LH5 block of 65535 tokens, each a 256-byte match with codes of no bits: seven
// bytes that expand without end (the output budget stops them).
const std::string kFlood("\xFF\xFF\x00\x00\x1F\xD0\x00", 7);

// Single-stream targets.
void MakeStreamSeeds() {
    for (const auto& [name, data] : Samples()) {
        for (TCodingMethod m : kMethods) {
            for (unsigned keyBits : {0u, 1u}) {
                TBrevix c;
                c.SetKey(kKeyOf[keyBits]);
                vcl::TMemoryStream src, dst;
                Load(src, data);
                c.Compress(dst, src, m);
                const std::string packed = Contents(dst);
                const std::string tag = name + "-" + MethodIDs[m] + (keyBits ? "-key" : "");
                const char options = static_cast<char>(keyBits);
                Put("expand", tag, options + packed);
                // This seed carries the raw sample, not the packed bytes; method goes in the low
                // bits and the key choice starts at bit 3.
                Put("roundtrip", tag, static_cast<char>(m | keyBits << 3) + data);
                // The header takes 21 bytes, so a copy is damaged only when some coded bytes
                // follow it. Half of a packed stream shorter than 42 bytes still ends inside the
                // header: 31 bytes are cut to 15, which ExpandFuzz treats as data without a
                // header.
                if (packed.size() > 30) {
                    std::string cut = packed.substr(0, packed.size() / 2);
                    Put("expand", tag + "-cut", options + cut);
                    std::string flipped = packed;
                    // At two thirds of the length the flip lands in the coded bytes from 32 bytes
                    // up (32 * 2 / 3 = 21); at 31 it hits the header's last byte, offset 20.
                    flipped[flipped.size() * 2 / 3] ^= 0x5A;
                    Put("expand", tag + "-flipped", options + flipped);
                    std::string forged = packed;
                    // Offset 8 is the recorded original size, after the 5-byte signature and the
                    // 3-byte identifier. The value is the largest int32_t, so it stays positive
                    // when read as signed.
                    SetU32(forged, 8, 0x7FFFFFFF);
                    Put("expand", tag + "-forged-size", options + forged);
                    // Progress handler that cancels at its second report.
                    Put("expand", tag + "-cancelled", static_cast<char>(options | 0x08 | 2 << 4) + packed);
                }
                // LZH gets its decode seeds from the loop further down, which covers every sample.
                // The size limit drops "empty", "one" and "short" (20 bytes) here.
                if (m == coLZH || data.size() < 21) continue;

                // The coder alone, without a header.
                vcl::TMemoryStream src2, coded;
                // A second stream is loaded because Compress has already read from src.
                Load(src2, data);
                std::string id = MethodIDs[m];
                int32_t checksum = 0;
                try {
                    c.DoCompress(coded, src2, m, id, checksum);
                } catch (const EUnableToCompress&) {
                    // Only the decode seeds of this combination are dropped; its expand and
                    // roundtrip seeds are already written.
                    continue;
                }
                const std::string bytes = Contents(coded);
                // The first two bytes of the DecodeFuzz layout. A keyed seed also sets bit 2, the
                // lock flag, so its option byte is 0x05; without a key it is 0.
                const std::string head =
                    std::string(1, static_cast<char>(m)) + static_cast<char>(keyBits | (keyBits ? 0x04 : 0));
                Put("decode", tag,
                    head + U32(static_cast<uint32_t>(data.size())) + U32(static_cast<uint32_t>(checksum)) + bytes);
                // Size and checksum still describe the full data, so the decoder runs out of coded
                // bytes before it reaches the expected size.
                Put("decode", tag + "-cut",
                    head + U32(static_cast<uint32_t>(data.size())) + U32(static_cast<uint32_t>(checksum)) +
                        bytes.substr(0, bytes.size() / 2));
                // Claims a thousand times the real size while the coded bytes stay complete, so
                // the input ends long before the claim is met.
                Put("decode", tag + "-oversize",
                    head + U32(static_cast<uint32_t>(data.size()) * 1000) + U32(0) + bytes);
                // Eight trailing bytes the decoder must leave alone.
                Put("decode", tag + "-trailer",
                    std::string(1, static_cast<char>(m)) + static_cast<char>(head[1] | 8 << 3) +
                        U32(static_cast<uint32_t>(data.size())) + U32(static_cast<uint32_t>(checksum)) + bytes +
                        "TRAILER!");
            }
        }
    }
    // The LZH coder's seeds (its own coded bytes for every sample).
    for (const auto& [name, data] : Samples()) {
        // No key is set, which matches the zero option byte of the seeds below.
        TBrevix c;
        vcl::TMemoryStream src, coded;
        Load(src, data);
        std::string id = "LZH";
        int32_t checksum = 0;
        try {
            c.DoCompress(coded, src, coLZH, id, checksum);
        } catch (const EUnableToCompress&) {
            continue;
        }
        const std::string bytes = Contents(coded);
        // The explicit length 2 keeps the zero option byte; without it the string would end after
        // the method byte.
        Put("decode", name + "-LZH",
            std::string("\x02\x00", 2) + U32(static_cast<uint32_t>(data.size())) +
                U32(static_cast<uint32_t>(checksum)) + bytes);
        Put("decode", name + "-LZH-cut",
            std::string("\x02\x00", 2) + U32(static_cast<uint32_t>(data.size())) +
                U32(static_cast<uint32_t>(checksum)) + bytes.substr(0, bytes.size() / 3));
    }

    // One block is enough to pass the budget: 65535 matches of 256 bytes make 16776960 bytes,
    // against 8388608 in kOutputBudget.
    Put("decode", "lh5-flood", std::string("\x04\x00", 2) + U32(0x7FFFFFFF) + U32(0) + kFlood);
    // A block head with an incomplete code (one code of length 1).
    Put("decode", "lh5-incomplete",
        std::string("\x04\x00", 2) + U32(100) + U32(0) + std::string("\x00\x01\x09\x00\x00\x00", 6));
    // Headers: archive type, unknown identifier, too short, no signature.
    std::string header = "ZAVO\x1ALH5" + U32(100) + std::string(1, '\0') + U32(0) + U32(0);
    std::string multi = header;
    // Offset 12 is the archive type, after signature (5), identifier (3) and size (4).
    // ArchiveHeader writes the same 1 there.
    multi[12] = 1;
    Put("expand", "multi", std::string(1, '\0') + multi);
    std::string unknown = header;
    unknown.replace(5, 3, "XYZ");
    Put("expand", "unknown-id", std::string(1, '\0') + unknown + "abc");
    // The same bytes as "unknown-id", but option bit 2 makes ExpandFuzz install the OnRecognize
    // handler that accepts the identifier.
    Put("expand", "unknown-id-custom", std::string(1, '\x04') + unknown + "abc");
    // Signature and identifier alone are 8 bytes, less than a header, so ExpandFuzz expects them
    // back unchanged.
    Put("expand", "short",
        std::string(1, '\0') +
            "ZAVO\x1A"
            "LH5");
    Put("expand", "plain", std::string(1, '\0') + "no header here, just bytes that pass through");
    Put("expand", "lh5-flood",
        std::string(1, '\0') + "ZAVO\x1ALH5" + U32(0x7FFFFFFF) + std::string(1, '\0') + U32(0) + U32(0) + kFlood);
}

// Archive entry built by hand, for damaged fields; CompressedSize is the data's length
// unless given.
constexpr int32_t kDataSize = INT32_MIN;
// A fixed part of 25 bytes, then name and data. The method is a plain byte so that values outside
// the enum can be written. INT32_MIN stands for "use the data's length" and so cannot itself be
// forged as a compressed size; other negative values can.
std::string Entry(const std::string& name, const std::string& data, int32_t original, uint8_t method,
                  int32_t checksum = 0, int32_t compressed = kDataSize, int32_t lock = 0) {
    std::string e;
    // The name length is two bytes, low byte first: 300 is written as 2C 01.
    e += static_cast<char>(name.size() & 0xFF);
    e += static_cast<char>(name.size() >> 8);
    e += U32(0) + std::string(2, '\0') + U32(static_cast<uint32_t>(original));
    e += U32(static_cast<uint32_t>(compressed == kDataSize ? static_cast<int32_t>(data.size()) : compressed));
    e += static_cast<char>(method);
    e += U32(static_cast<uint32_t>(checksum)) + U32(static_cast<uint32_t>(lock)) + name + data;
    return e;
}

// The same 21 bytes as a single-stream header, with type byte 1; total is the sum of the entries'
// original sizes.
std::string ArchiveHeader(int32_t total, const char* id = "NON") {
    return std::string("ZAVO\x1A", 5) + id + U32(static_cast<uint32_t>(total)) + std::string(1, '\x01') + U32(0) +
           U32(0);
}

// Adds the bytes as unsigned, so those from 0x80 up are not taken as negative; the sum wraps at 32
// bits. "payload" gives 746.
int32_t Sum(const std::string& s) {
    uint32_t sum = 0;
    for (unsigned char ch : s) sum += ch;
    return static_cast<int32_t>(sum);
}

void MakeArchiveSeeds() {
    const auto samples = Samples();
    // Valid archives made by the library, one per method, with and without a key.
    for (TCodingMethod m : kMethods) {
        for (unsigned keyBits : {0u, 1u}) {
            TBrevix c;
            c.SetKey(kKeyOf[keyBits]);
            vcl::TMemoryStream archive;
            TBrevixHeader header{};
            c.SetHeader(header, MethodIDs[m], caMulti, 0);
            // Holds the place for the header: the total is known only after the last entry, and
            // the header is then written again over these bytes.
            archive.WriteBuffer(&header, kHeaderSize);
            int64_t total = 0;
            const char* names[] = {"a.txt", "sub\\b.txt", "text", "runs", "noise"};
            for (int i = 0; i < 5; ++i) {
                // The offset skips "empty" and "one", so entry names and sample names do not
                // match: "text" holds the runs, "runs" the noise and "noise" the long text.
                const std::string& data = samples[static_cast<size_t>(i) + 2].second;
                vcl::TMemoryStream src;
                Load(src, data);
                std::string id = MethodIDs[m];
                TArchiveEntryHeader fh{};
                c.CompressStreamToArchiveStream(archive, src, names[i], fh, id, m);
                total += static_cast<int64_t>(data.size());
            }
            header.OriginalSize = static_cast<int32_t>(total);
            const int64_t end = archive.Position();
            // The header has a fixed size, so writing it again at the start leaves the entries
            // behind it untouched.
            archive.SetPosition(0);
            archive.WriteBuffer(&header, kHeaderSize);
            archive.SetPosition(end);
            const std::string bytes = Contents(archive);
            const std::string tag = std::string(MethodIDs[m]) + (keyBits ? "-key" : "");
            Put("archive", tag, static_cast<char>(keyBits | 0x04) + bytes);
            Put("archive", tag + "-selected", static_cast<char>(keyBits | 0x10) + bytes);
            Put("archive", tag + "-checked", static_cast<char>(keyBits | 0x04 | 0x60) + bytes);
            // The header still records the total of all five entries, though the last third of the
            // bytes is gone.
            Put("archive", tag + "-cut", static_cast<char>(keyBits) + bytes.substr(0, bytes.size() * 2 / 3));
            // Made with a key, but the option byte carries no key bits.
            if (keyBits) Put("archive", tag + "-nokey", static_cast<char>(0x04) + bytes);
            std::string flipped = bytes;
            flipped[bytes.size() / 2] ^= 0x21;
            Put("archive", tag + "-flipped", static_cast<char>(keyBits | 0x08) + flipped);
        }
    }

    // Names that point out of the target directory or through the planted links.
    const std::string data = "payload";
    // Correct size and checksum leave the name as the only unusual thing about each entry.
    const int32_t sum = Sum(data);
    const char* hostile[] = {"..\\escape", "\\rooted", "a\\..\\..\\b", "link\\x", "victim", "",
                             "dir\\",      "a\\\\b",   "sub\\..\\c",   "\\\\",    "..",     "."};
    std::string entries;
    for (const char* name : hostile) entries += Entry(name, data, 7, coNone, sum);
    // Follows the list when names are added: twelve entries of 7 bytes give 84 now.
    const int32_t total = 7 * static_cast<int32_t>(sizeof hostile / sizeof hostile[0]);
    Put("archive", "hostile-names", std::string(1, '\x04') + ArchiveHeader(total) + entries);
    Put("archive", "hostile-names-strict", std::string(1, '\x0C') + ArchiveHeader(total) + entries);
    // The length 3 keeps the zero byte inside the name; a plain literal would shorten it to "a".
    std::string nul = Entry(std::string("a\0b", 3), data, 7, coNone, sum);
    Put("archive", "nul-name", std::string(1, '\0') + ArchiveHeader(7) + nul);

    // Damaged fields.
    Put("archive", "negative-size",
        std::string(1, '\0') + ArchiveHeader(14) + Entry("a", data, 7, coNone, sum, -7) +
            Entry("b", data, 7, coNone, sum));
    // 0x7FFFFFF0 is 15 below the int32_t maximum, so adding it to an offset of 16 or more no
    // longer fits in 32 bits.
    Put("archive", "huge-size",
        std::string(1, '\0') + ArchiveHeader(14) + Entry("a", data, 7, coNone, sum, 0x7FFFFFF0) +
            Entry("b", data, 7, coNone, sum));
    // Header and entry make the same false claim, so they agree with each other, and the flood
    // data does produce a great deal of output.
    Put("archive", "forged-original",
        std::string(1, '\0') + ArchiveHeader(0x7FFFFFFF) + Entry("a", kFlood, 0x7FFFFFFF, coLZH5));
    Put("archive", "bad-method",
        std::string(1, '\0') + ArchiveHeader(14) + Entry("a", data, 7, 9, sum) + Entry("b", data, 7, coCustom, sum));
    // kDataSize is passed only to reach the last parameter, the lock field. The option byte
    // selects no key.
    Put("archive", "locked-no-key",
        std::string(1, '\0') + ArchiveHeader(7) + Entry("a", data, 7, coNone, sum, kDataSize, 2));
    Put("archive", "empty", std::string(1, '\0') + ArchiveHeader(0));
    // A complete header, but with type byte 0 instead of the 1 that ArchiveHeader writes.
    Put("archive", "single-stream",
        std::string(1, '\0') + "ZAVO\x1ALH5" + U32(7) + std::string(1, '\0') + U32(0) + U32(0) + std::string(30, 'x'));
    Put("archive", "not-archive", std::string(1, '\0') + std::string(60, 'x'));
    // More than 255 characters, so the high byte of the name length is in use.
    Put("archive", "long-name",
        std::string(1, '\0') + ArchiveHeader(7) + Entry(std::string(300, 'n'), data, 7, coNone, sum));
}

}  // namespace

// The compressed-field target: an option byte, then the stored bytes of a column.
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

void MakeFieldSeeds() {
    // A 1 x 1 bitmap file image, with and without the picture header in front.
    const std::string bitmap = "BM" + U32(58) + U32(0) + U32(54) + U32(40) + U32(1) + U32(1) + U16(1) + U16(24) +
                               U32(0) + U32(4) + U32(2835) + U32(2835) + U32(0) + U32(0) +
                               std::string("\x10\x20\x30\x00", 4);
    // Eight bytes in front of the image: two 16-bit values and the image's length, here 58 (14 +
    // 40 bytes of headers and one 3-byte pixel padded to 4).
    const std::string picture = U16(1) + U16(0x0100) + U32(static_cast<uint32_t>(bitmap.size())) + bitmap;
    auto samples = Samples();
    samples.push_back({"bitmap", bitmap});
    samples.push_back({"picture", picture});
    for (const auto& [name, data] : samples) {
        if (name == "one" || name == "long") continue;
        for (unsigned keyBits : {0u, 1u}) {
            TBrevix c;
            c.SetKey(kKeyOf[keyBits]);
            vcl::TMemoryStream src, dst;
            Load(src, data);
            // The key choice also picks the coder, so two variants per sample cover both LZH and
            // LH5.
            c.Compress(dst, src, keyBits ? coLZH : coLZH5);
            const std::string packed = Contents(dst);
            const unsigned column = name == "picture" ? 2u : name == "bitmap" ? 0u : name == "text" ? 1u : 3u;
            // Key in bits 0-1, column in bits 2-3, 0x10 in each seed and 0x20 for the even
            // columns, which hold the bitmap and the picture. Unkeyed "text" gives 0x14, keyed
            // "picture" 0x39.
            const char options = static_cast<char>(keyBits | column << 2 | 0x10 | (column % 2 == 0 ? 0x20 : 0));
            const std::string tag = name + (keyBits ? "-key" : "");
            Put("cblob", tag, options + packed);
            // The sample as it is, not compressed, under the same option byte; once is enough,
            // since a key would not change these bytes.
            if (keyBits == 0) Put("cblob", tag + "-plain", options + data);
            if (packed.size() > 30) {
                std::string flipped = packed;
                flipped[flipped.size() / 2] ^= 0x21;
                Put("cblob", tag + "-flipped", options + flipped);
            }
        }
    }
    std::string flood = "ZAVO\x1ALH5" + U32(0x7FFFFFFF) + std::string(1, '\0') + U32(0) + U32(0) + kFlood;
    Put("cblob", "lh5-flood", std::string(1, '\x04') + flood);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    g_dir = argv[1];
    // Has to name each directory that Put writes to; seeds in one left out would stay after they
    // are renamed or dropped.
    for (const char* target : {"expand", "decode", "roundtrip", "archive", "cblob"}) {
        const fs::path dir = g_dir / target;
        // On a first run the directories do not exist yet, and directory_iterator would throw.
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("seed-", 0) == 0) fs::remove(e.path());
    }
    // The makers run after the clearing, or their new seeds would be deleted. Among themselves
    // their order is free, as they write to different targets.
    MakeStreamSeeds();
    MakeArchiveSeeds();
    MakeFieldSeeds();
    return 0;
}
