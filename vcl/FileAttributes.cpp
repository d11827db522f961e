/*
 * Translates between POSIX file metadata and DOS-style attribute words and packed dates. Dates go
 * through local time in both directions, so the packed value depends on the time zone in force.
 * Failures come back as -1, false or an errno value, while MkDir throws instead.
 */
#include "vcl/FileAttributes.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vcl/Exceptions.h"
#include "vcl/FileSearch.h"

namespace vcl {

namespace {

int AttributesOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return faDirectory;
    if (!S_ISREG(st.st_mode)) return faSysFile;
    // A regular file with mode 0444 gives 0x20 | 0x01 = 0x21.
    return faArchive | ((st.st_mode & S_IWUSR) == 0 ? faReadOnly : 0);
}

}  // namespace

int FileGetAttr(const std::string& FileName) {
    struct stat st {};
    if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0) return -1;
    return AttributesOf(st);
}

int FileSetAttr(const std::string& FileName, int Attr) {
    struct stat st {};
    if (::stat(FileName.c_str(), &st) != 0) return errno;
    mode_t mode = st.st_mode & 07777;
    // Not symmetric: 0664 becomes 0444 when made read-only, and clearing the bit then gives 0644,
    // without the group's write access.
    if ((Attr & faReadOnly) != 0) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else mode |= S_IWUSR;
    // With nothing to change, chmod is skipped, so the call succeeds even where the caller may not
    // change the mode.
    if (mode == (st.st_mode & 07777)) return 0;
    return ::chmod(FileName.c_str(), mode) == 0 ? 0 : errno;
}

int32_t TimeToDosDate(std::time_t t) {
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr) return -1;
    int year = local.tm_year + 1900;
    // A DOS date holds the years 1980 to 2107 only.
    if (year < 1980) return (1 << 21) | (1 << 16);  // 1980-01-01 00:00:00
    if (year > 2107)
        return static_cast<int32_t>((127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u);
    // Seconds are stored halved, so odd ones round down. 2024-03-15 10:30:20 packs as 44, 3, 15,
    // 10, 30, 10, which is 0x586F53CA. Years from 2044 on set the top bit, so a valid result can
    // be negative; -1 itself cannot occur, as it would need month 15.
    const uint32_t packed =
        (static_cast<uint32_t>(year - 1980) << 25) | (static_cast<uint32_t>(local.tm_mon + 1) << 21) |
        (static_cast<uint32_t>(local.tm_mday) << 16) | (static_cast<uint32_t>(local.tm_hour) << 11) |
        (static_cast<uint32_t>(local.tm_min) << 5) | static_cast<uint32_t>(local.tm_sec / 2);
    return static_cast<int32_t>(packed);
}

bool DosDateToTime(int32_t Age, std::time_t& t) {
    // Unsigned, so that the shift for the year brings in no sign bits when Age is negative.
    const auto packed = static_cast<uint32_t>(Age);
    const int seconds = static_cast<int>(packed & 0x1F) * 2;
    const int minutes = static_cast<int>((packed >> 5) & 0x3F);
    const int hours = static_cast<int>((packed >> 11) & 0x1F);
    const int day = static_cast<int>((packed >> 16) & 0x1F);
    const int month = static_cast<int>((packed >> 21) & 0x0F);
    const int year = static_cast<int>(packed >> 25) + 1980;
    // The bit fields can hold more than a date allows: a seconds field of 30 means 60 and is
    // refused, and an Age of 0 fails on day and month 0.
    if (seconds > 59 || minutes > 59 || hours > 23 || day < 1 || day > 31 || month < 1 || month > 12) return false;
    struct tm local {};
    local.tm_sec = seconds;
    local.tm_min = minutes;
    local.tm_hour = hours;
    local.tm_mday = day;
    local.tm_mon = month - 1;
    local.tm_year = year - 1900;
    // Lets mktime work out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    const std::time_t result = ::mktime(&local);
    // mktime normalises days past a month's end (31 February); such a date is invalid.
    if (result == static_cast<std::time_t>(-1) || local.tm_mday != day || local.tm_mon != month - 1) return false;
    t = result;
    return true;
}

int32_t FileGetDate(int Handle) {
    struct stat st {};
    if (::fstat(Handle, &st) != 0) return -1;
    return TimeToDosDate(st.st_mtime);
}

int FileSetDate(int Handle, int32_t Age) {
    std::time_t t = 0;
    if (!DosDateToTime(Age, t)) return EINVAL;
    struct timespec times[2]{};
    times[0].tv_sec = t;
    times[1].tv_sec = t;
    return ::futimens(Handle, times) == 0 ? 0 : errno;
}

bool DirectoryExists(const std::string& Dir) {
    struct stat st {};
    return !Dir.empty() && ::stat(Dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MkDir(const std::string& Dir) {
    if (::mkdir(Dir.c_str(), 0777) != 0) {
        // Saved first, because building the message may change errno.
        const int err = errno;
        throw EInOutError("Cannot create directory \"" + Dir + "\". " + std::strerror(err), err);
    }
}

}  // namespace vcl
