// Temporary weak placeholders so that programs calling the archive and resource API link
// while those parts are being built; each real definition overrides its placeholder.
// This file goes away once every definition exists.
#include "core/Brevix.h"

// Weak linkage lets a stub share its symbol with an ordinary definition in another object file,
// and the linker then keeps the ordinary one. Without the attribute the two would clash as
// duplicate symbols once the real method is linked in.
#define BREVIX_PENDING [[gnu::weak]]

namespace brevix {

namespace {
// Throws on each call, which is why the stubs with a return type need no return statement;
// [[noreturn]] tells the compiler so and prevents missing-return warnings. The caller gets a
// vcl::Exception that starts with the method's name, as in "DiskFree is not available in this
// build yet".
[[noreturn]] void Pending(const char* what) { throw vcl::Exception(std::string(what) + " is not available in this build yet"); }
}  // namespace

// While this stub is the one linked, TArchiver::ScanCompressedStream throws at its CheckHeader
// call, before its walk starts, so its list gains no entries.
BREVIX_PENDING void TBrevix::CheckHeader(vcl::TStream&, TBrevixHeader&, std::string&) { Pending("CheckHeader"); }
BREVIX_PENDING bool TBrevix::GetFileHeader(vcl::TStream&, DIvuduvoredFileHeader&, std::string&) { Pending("GetFileHeader"); }
BREVIX_PENDING void TBrevix::PutFileHeader(vcl::TStream&, DIvuduvoredFileHeader&, const std::string&) { Pending("PutFileHeader"); }
BREVIX_PENDING void TBrevix::GetAllFilesInDir(vcl::TStringList*, const std::string&, const std::string&, bool) { Pending("GetAllFilesInDir"); }
BREVIX_PENDING void TBrevix::GetMatchingFiles(vcl::TStringList*, const std::string&) { Pending("GetMatchingFiles"); }
BREVIX_PENDING void TBrevix::FreeFileList(vcl::TStringList*) { Pending("FreeFileList"); }
// The parameter types must match the class declaration exactly, so a signature changed in the
// header has to be changed here too, or this file stops compiling. The arguments are left
// untouched.
BREVIX_PENDING void TBrevix::CompressStreamToArchiveStream(vcl::TStream&, vcl::TStream&, const std::string&, const DIvuduvoredFileHeader&, std::string&, DIvuduvorionMethod) { Pending("CompressStreamToArchiveStream"); }
BREVIX_PENDING void TBrevix::CompressFilesToStream(vcl::TStream&, vcl::TStringList&, DIvuduvorionMethod) { Pending("CompressFilesToStream"); }
BREVIX_PENDING void TBrevix::CompressFiles(const std::string&, vcl::TStringList&, DIvuduvorionMethod) { Pending("CompressFiles"); }
BREVIX_PENDING void TBrevix::CompressStreamToArchive(const std::string&, vcl::TStream&, const std::string&, DIvuduvorionMethod) { Pending("CompressStreamToArchive"); }
BREVIX_PENDING void TBrevix::AppendFilesExcept(const std::string&, const std::string&, vcl::TStringList&) { Pending("AppendFilesExcept"); }
BREVIX_PENDING void TBrevix::ExpandFilesFromStream(vcl::TStream&, vcl::TStringList*) { Pending("ExpandFilesFromStream"); }
BREVIX_PENDING void TBrevix::ExpandFiles(const std::string&, vcl::TStringList*) { Pending("ExpandFiles"); }
BREVIX_PENDING void TBrevix::ExpandStreamFromArchive(const std::string&, vcl::TStream&, const std::string&) { Pending("ExpandStreamFromArchive"); }
// Throwing instead of returning 0 keeps a caller from taking a placeholder number for a real
// result.
BREVIX_PENDING int32_t TBrevix::CheckDiskSpace(const std::string&) { Pending("CheckDiskSpace"); }
BREVIX_PENDING float TBrevix::DiskFree(const std::string&) { Pending("DiskFree"); }
BREVIX_PENDING void TBrevix::ScanCompressedStream(vcl::TStream&, vcl::TStringList&) { Pending("ScanCompressedStream"); }
BREVIX_PENDING void TBrevix::ScanCompressedFile(const std::string&, vcl::TStringList&) { Pending("ScanCompressedFile"); }
BREVIX_PENDING void TBrevix::DeleteFiles(const std::string&, vcl::TStringList&) { Pending("DeleteFiles"); }
BREVIX_PENDING void TBrevix::CompressFile(const std::string&, std::string&, DIvuduvorionMethod) { Pending("CompressFile"); }
BREVIX_PENDING void TBrevix::ExpandFile(std::string&, const std::string&) { Pending("ExpandFile"); }
BREVIX_PENDING std::unique_ptr<vcl::TStream> TBrevix::LoadCompressedResource(const std::string&, const std::string&) { Pending("LoadCompressedResource"); }
BREVIX_PENDING std::unique_ptr<vcl::TMemoryStream> TBrevix::LoadExpandedResource(const std::string&, const std::string&) { Pending("LoadExpandedResource"); }

}  // namespace brevix
