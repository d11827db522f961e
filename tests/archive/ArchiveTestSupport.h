// Helpers of the archive tests: files with fixed dates, byte builders, archive images.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <stdexcept>
#include <filesystem>
#include <vector>
#include <string>

#include "core/Brevix.h"
#include "support/Files.h"
#include "support/MemoryIo.h"
#include "support/Names.h"
#include "support/Samples.h"
#include "support/TempDir.h"

namespace brevix::test {

// Uses lstat, so a symbolic link counts as existing even when its target does not.
inline bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Local time from its fields, as the packed DOS date stores it.
inline std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    // struct tm counts years from 1900 and months from 0.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime work out whether daylight saving time applies on that date. A fixed 0 would
    // shift summer times by an hour where it does.
    t.tm_isdst = -1;
    return ::mktime(&t);
}

// Packs the fields from the top down: 7 bits of years since 1980, 4 of month, 5 of day, 5 of hour,
// 6 of minute and 5 of two-second units. 23:59:58 keeps 58 / 2 = 29, and an odd second is rounded
// down, so tests that compare dates need even seconds. Years before 1980 do not fit.
inline uint32_t DosDate(int year, int month, int day, int hour, int minute, int second) {
    return (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(month) << 21) |
           (static_cast<uint32_t>(day) << 16) | (static_cast<uint32_t>(hour) << 11) |
           (static_cast<uint32_t>(minute) << 5) | static_cast<uint32_t>(second / 2);
}

// Sets both access and modification time. The zeroed array leaves no fraction of a second, so
// Modified gives back exactly the value passed here.
inline void SetModified(const std::string& path, std::time_t t) {
    struct timespec times[2]{};
    times[0].tv_sec = t;
    times[1].tv_sec = t;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

inline std::time_t Modified(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("stat failed");
    return st.st_mtime;
}

// Clears the write bits of owner, group and others and leaves the other permissions as they were.
inline void MakeReadOnly(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    ::chmod(path.c_str(), st.st_mode & ~static_cast<mode_t>(0222));
}

// Looks at the owner's write bit alone. A file that cannot be examined counts as not read-only.
inline bool IsReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// Little-endian byte builder for expected archive images.
class ByteBuilder {
public:
    ByteBuilder& u8(uint8_t v) {
        FData.push_back(static_cast<char>(v));
        return *this;
    }
    // Writes the low byte first, so 0x1234 becomes 34 12. u32 does the same with its halves.
    ByteBuilder& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    ByteBuilder& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    // Appends the bytes as they are, with no length or terminator. Data holding zero bytes must
    // come as a string built with an explicit length.
    ByteBuilder& str(const std::string& s) {
        FData += s;
        return *this;
    }
    const std::string& data() const { return FData; }

private:
    std::string FData;
};

// An archive image made by hand: header then entries.
struct ImageEntry {
    std::string name;
    std::string data;  // coded bytes
    int32_t originalSize;
    uint8_t method = coNone;
    uint32_t checksum = 0;
    // A test can set a size that disagrees with the data to describe a damaged entry.
    int32_t compressedSize = -999;  // -999: the length of data
    int32_t lockFlag = 0;
    uint32_t date = 0;
    uint16_t attributes = 0;
};

// Writes the total, checksums and flags just as given, without deriving or checking them, so a
// test can build inconsistent archives too. With no entries the result is the 21-byte header, and
// callers that want entries alone cut it off with substr(21).
inline std::string ArchiveImage(int32_t total, const std::vector<ImageEntry>& entries, const char* id = "NON",
                                uint8_t type = caMulti) {
    ByteBuilder b;
    b.str(std::string("ZAVO\x1A", 5)).str(id).u32(static_cast<uint32_t>(total)).u8(type).u32(0).u32(0);
    for (const auto& e : entries) {
        b.u16(static_cast<uint16_t>(e.name.size()))
            .u32(e.date)
            .u16(e.attributes)
            .u32(static_cast<uint32_t>(e.originalSize));
        b.u32(static_cast<uint32_t>(e.compressedSize == -999 ? static_cast<int32_t>(e.data.size()) : e.compressedSize));
        b.u8(e.method).u32(e.checksum).u32(static_cast<uint32_t>(e.lockFlag)).str(e.name).str(e.data);
    }
    return b.data();
}

}  // namespace brevix::test
