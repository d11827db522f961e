// Interoperability of the -lh5- coded data with public LHA archivers: jlha archives
// expand with our decoder, and our coded data, wrapped in a minimal LHA entry,
// extracts with lhasa and bsdtar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Lh5TestHelpers.h"
#include "support/LhaEntry.h"
#include "support/LhaReader.h"

using namespace brevix;
using namespace brevix::test;

namespace {

bool HavePeer(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// In CI a missing peer is a failure; elsewhere the test is skipped.
#define REQUIRE_PEER(tool)                                                        \
    do {                                                                          \
        if (!HavePeer(tool)) {                                                    \
            const char* ci = std::getenv("CI");                                   \
            if (ci != nullptr && std::string(ci) == "true") FAIL() << tool << " is missing"; \
            GTEST_SKIP() << tool << " is not installed";                          \
        }                                                                         \
    } while (0)

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/brevix-lh5-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Info pages, unpacked with the system's gzip.
std::string InfoPages() {
    TempDir dir;
    const std::string out = dir / "info";
    std::system(("gzip -dc /usr/share/info/coreutils.info.gz /usr/share/info/grep.info.gz "
                 "/usr/share/info/sed.info.gz > " + out + " 2>/dev/null").c_str());
    return ReadFile(out);
}

struct Sample {
    std::string name;
    std::string bytes;
};

// Real files present on every machine of this kind, plus generated ones.
const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = [] {
        std::vector<Sample> s;
        s.push_back({"text", ReadFile("/usr/share/common-licenses/GPL-3")});
        s.push_back({"binary", ReadFile("/usr/bin/cmake").substr(0, 400000)});
        s.push_back({"exactly-8192", ReadFile("/usr/share/common-licenses/GPL-3").substr(0, 8192)});
        std::string info = InfoPages();
        if (info.empty()) info = WordText(500000, 3);
        s.push_back({"many-windows", info});  // moves the text window many times, spans many blocks
        s.push_back({"many-tokens", WordText(300000, 8)});
        std::string runs;
        for (int i = 0; i < 50; ++i) runs += std::string(static_cast<size_t>(i * 331 % 3000 + 1), static_cast<char>('a' + i % 4));
        s.push_back({"long-runs", runs});
        return s;
    }();
    return samples;
}

}  // namespace

TEST(Lh5Peer, JlhaArchivesExpand) {
    REQUIRE_PEER("jlha");
    TempDir dir;
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.name);
        WriteFile(dir / s.name, s.bytes);
        const std::string cmd = "cd " + dir.path() + " && jlha ao5q out-" + s.name + ".lzh " + s.name + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const auto member = ReadFirstLhaMember(ReadFile(dir / ("out-" + s.name + ".lzh")));
        ASSERT_TRUE(member.has_value());
        ASSERT_EQ(member->method, "-lh5-");
        ASSERT_EQ(member->originalSize, s.bytes.size());
        EXPECT_TRUE(Lh5Expand(member->coded, static_cast<int32_t>(s.bytes.size()), ByteSum(s.bytes)) == s.bytes);
    }
}

TEST(Lh5Peer, OurDataExtractsWithLhasaAndBsdtar) {
    REQUIRE_PEER("lhasa");
    REQUIRE_PEER("bsdtar");
    TempDir dir;
    std::vector<Sample> samples = Samples();
    samples.push_back({"one-byte", "A"});  // a single-value length-code section: lhasa only
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        const std::string archive = dir / (s.name + ".lzh");
        WriteFile(archive, MakeLhaArchive(s.name, "-lh5-", Lh5Code(s.bytes), s.bytes));
        const std::string viaLhasa = dir / (s.name + ".lhasa");
        ASSERT_EQ(std::system(("lhasa -pq " + archive + " > " + viaLhasa + " 2>/dev/null").c_str()), 0);
        EXPECT_TRUE(ReadFile(viaLhasa) == s.bytes);
        if (s.name == "one-byte") continue;
        const std::string viaBsdtar = dir / (s.name + ".bsdtar");
        ASSERT_EQ(std::system(("bsdtar -xOf " + archive + " > " + viaBsdtar + " 2>/dev/null").c_str()), 0);
        EXPECT_TRUE(ReadFile(viaBsdtar) == s.bytes);
    }
}
