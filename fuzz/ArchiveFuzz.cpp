// The archive reader on arbitrary bytes: ScanCompressedStream, ExpandFilesFromStream
// into a scratch directory, and DeleteFiles on a copy of the bytes as an archive file.
//
// The scratch directory holds out/ (the target directory) with two planted links,
// out/link -> ../outside and out/victim -> ../outside/victim, and outside/ with one
// file. Whatever the archive says, nothing may appear or change outside out/, no link
// may be written through, and no file handle may be left open.
//
// Option byte: bits 0-1 key, bit 2 MakeDirectories, bit 3 ExceptionOnFileError,
// bit 4 select the first listed name only, bit 5 an OnCheckFile handler that skips
// every second entry, bit 6 the handler ends the walk at the third entry.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/Brevix.h"
#include "fuzz/FuzzSupport.h"
#include "support/Files.h"
#include "support/OpenHandles.h"
#include "support/TempDir.h"

using namespace brevix;
using namespace brevix::fuzz;
using brevix::test::OpenHandles;
namespace fs = std::filesystem;

namespace {

const char kVictimText[] = "must stay as it is";

std::string g_root;  // the scratch directory, ending in '/'

void PlantScratch() {
    fs::create_directories(g_root + "out");
    fs::create_directories(g_root + "outside");
    test::WriteFile(g_root + "outside/victim", kVictimText);
    std::error_code ec;
    fs::create_directory_symlink("../outside", g_root + "out/link", ec);
    fs::create_symlink("../outside/victim", g_root + "out/victim", ec);
}

// Empties out/ and restores the planted files.
void ResetScratch() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(g_root + "out", ec)) fs::remove_all(e.path(), ec);
    for (const auto& e : fs::directory_iterator(g_root + "outside", ec)) fs::remove_all(e.path(), ec);
    for (const auto& e : fs::directory_iterator(g_root, ec)) {
        const std::string name = e.path().filename().string();
        if (name != "out" && name != "outside") fs::remove_all(e.path(), ec);
    }
    PlantScratch();
}

// Nothing but the planted files may exist outside out/, and they must be unchanged.
void CheckNothingEscaped(const std::string& archiveFile) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(g_root, ec)) {
        const std::string name = e.path().filename().string();
        const bool known = name == "out" || name == "outside" || e.path().string() == archiveFile ||
                           name == fs::path(archiveFile).stem().string() + ".$$$";
        if (!known) Fail("a file appeared beside the target directory");
    }
    int outside = 0;
    for (const auto& e : fs::directory_iterator(g_root + "outside", ec)) {
        ++outside;
        if (e.path().filename() != "victim") Fail("a file was written through a link");
    }
    Check(outside == 1, "the file behind a link was removed");
    Check(test::ReadFile(g_root + "outside/victim") == kVictimText, "a file was written through a link");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Removed with its contents when the program ends.
    static test::TempDir scratch;
    g_root = scratch.Path();
    PlantScratch();
    // Expanded files are real files: a size limit keeps a valid but huge entry from
    // filling the disk (the write then fails as on a full disk). It is far above the
    // decoders' 8 KiB window, so nothing a longer file would show is hidden.
    ::signal(SIGXFSZ, SIG_IGN);
    constexpr rlim_t kFileBudget = 1 << 20;
    struct rlimit limit {
        kFileBudget, kFileBudget
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // libFuzzer installs its own handler for this signal after start-up; a write past
    // the size limit must fail with an error instead.
    ::signal(SIGXFSZ, SIG_IGN);
    InputReader in(data, size);
    const uint8_t options = in.Byte();
    const int handlesBefore = OpenHandles();

    TBrevix component;
    component.SetKey(KeyFromBits(options));
    component.SetMakeDirectories((options & 0x04) != 0);
    component.SetExceptionOnFileError((options & 0x08) != 0);
    component.SetTargetPath(g_root + "out");
    int checks = 0;
    if (options & 0x60) {
        component.OnCheckFile = [&](std::string& path, TCProcessMode) {
            ++checks;
            if ((options & 0x20) && checks % 2 == 0) path.clear();
            if ((options & 0x40) && checks == 3) path.assign(1, '*');
        };
    }

    vcl::TMemoryStream archive;
    LoadBytes(archive, in.Rest(), in.RestSize());

    vcl::TStringList names;
    try {
        component.ScanCompressedStream(archive, names);
    } catch (const vcl::Exception&) {
    }
    for (int i = 0; i < names.Count(); ++i) {
        const auto* info = static_cast<const TArchiveEntryInfo*>(names.Objects(i));
        Check(info != nullptr, "a listed entry without its information");
        Check(info->HeaderOffset >= 21 && info->HeaderOffset + 25 <= static_cast<int64_t>(in.RestSize()),
              "an entry listed outside the archive");
    }

    const std::string firstName = names.Count() > 0 ? names[0] : std::string("absent");
    vcl::TStringList selection;
    if ((options & 0x10) && names.Count() > 0) selection.Add(firstName);
    const bool selecting = (options & 0x10) != 0;
    // Where the entries first add up to the header's total: a successful walk ends there.
    int64_t totalEnd = -1;
    if (in.RestSize() >= 21) {
        int32_t total = 0;
        std::memcpy(&total, in.Rest() + 8, 4);
        int64_t sum = 0;
        for (int i = 0; i < names.Count() && total > 0 && totalEnd < 0; ++i) {
            const auto* info = static_cast<const TArchiveEntryInfo*>(names.Objects(i));
            sum += info->OriginalSize;
            if (sum == total)
                totalEnd = info->HeaderOffset + 25 + static_cast<int64_t>(names[i].size()) + info->CompressedSize;
        }
        if (total <= 0) totalEnd = 21;
    }
    archive.SetPosition(0);
    try {
        component.ExpandFilesFromStream(archive, selecting ? &selection : nullptr);
        if ((options & 0x40) == 0 && totalEnd >= 0)
            Check(archive.Position() == totalEnd, "the walk did not end where the entries reach the total");
        if ((options & 0x40) == 0 && in.RestSize() >= 21)
            Check(totalEnd >= 0, "an archive whose entries never reach the total expanded without an error");
        if (selecting) {
            for (int i = 0; i < selection.Count(); ++i)
                Check(selection[i].rfind(g_root + "out/", 0) == 0, "a file reported outside the target");
        }
    } catch (const vcl::Exception&) {
    }
    component.FreeFileList(&names);
    CheckNothingEscaped(std::string());

    // Deleting from the same bytes as an archive file: the first listed name, or a
    // name that is not there.
    const std::string archiveFile = g_root + "work.arc";
    test::WriteFile(archiveFile, std::string(reinterpret_cast<const char*>(in.Rest()), in.RestSize()));
    vcl::TStringList doomed;
    doomed.Add(firstName);
    component.OnCheckFile = nullptr;
    try {
        component.DeleteFiles(archiveFile, doomed);
    } catch (const vcl::Exception&) {
    }
    CheckNothingEscaped(archiveFile);
    Check(OpenHandles() == handlesBefore, "a file handle was left open");

    ResetScratch();
    return 0;
}
