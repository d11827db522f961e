// Types that cross from a shared library into a program: every exception class and
// every stream class has its type information exported by its own library, so a catch
// or a dynamic_cast in the program matches what the library made, and internals stay
// inside their library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <typeinfo>

#include "core/Brevix.h"
#include "support/TempDir.h"
#include "vcl/ClassRegistry.h"
#include "vcl/ResourceStream.h"
#include "vcl/Streams.h"
#include "vcldb/BlobStream.h"
#include "vcldb/DBTypes.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"
#include "vcldb/Variant.h"
#include "vclui/Controls.h"
#include "vclui/Graphics.h"

namespace {

// Where the library `soname` finds the type information of T when asked for it by name:
// the library's own file name when it exports it. Asking the library (not the whole
// process) matters: a program that emits its own copy of an inline class's type
// information puts that copy first in the process's lookup.
template <class T>
std::string ExporterOf(const char* soname) {
    // Loads it if the program did not need it yet (a library that only supplies type
    // information of inline classes is not needed at link time).
    void* library = ::dlopen(soname, RTLD_LAZY);
    if (library == nullptr) return std::string(soname) + " cannot be loaded";
    const std::string symbol = std::string("_ZTI") + typeid(T).name();
    void* found = ::dlsym(library, symbol.c_str());
    Dl_info info{};
    std::string result = "nothing exports " + symbol;
    if (found != nullptr && ::dladdr(found, &info) != 0 && info.dli_fname != nullptr)
        result = std::filesystem::path(info.dli_fname).filename().string();
    ::dlclose(library);
    return result;
}

template <class... T>
void ExpectExportedBy(const char* soname) {
    (
        [&] {
            SCOPED_TRACE(typeid(T).name());
            EXPECT_EQ(ExporterOf<T>(soname), soname);
        }(),
        ...);
}

}  // namespace

TEST(LibraryBoundary, ExceptionAndStreamTypesAreExportedByTheirLibraries) {
    ExpectExportedBy<vcl::TObject, vcl::TPersistent, vcl::TComponent, vcl::Exception, vcl::EStreamError,
                     vcl::EFilerError, vcl::EReadError, vcl::EClassNotFound, vcl::EConvertError, vcl::EWriteError,
                     vcl::EFOpenError, vcl::EResNotFound, vcl::EInOutError, vcl::TStream, vcl::TCustomMemoryStream,
                     vcl::TMemoryStream, vcl::THandleStream, vcl::TFileStream, vcl::TResourceStream>(VCL_SONAME);
    ExpectExportedBy<vcl::EDatabaseError, vcl::EVariantError, vcl::TBlobStream>(VCLDB_SONAME);
    ExpectExportedBy<vcl::EInvalidOperation, vcl::EOutOfResources, vcl::EInvalidGraphic, vcl::EInvalidGraphicOperation>(
        VCLUI_SONAME);
    ExpectExportedBy<brevix::TBrevix, brevix::ELZHBadDecodeTable, brevix::EUnableToCompress,
                     brevix::EInsufficientDiskSpace, brevix::EUnrecognizedCompressionMethod,
                     brevix::EInvalidHeaderArchiveType, brevix::EInvalidHeader, brevix::EBadChecksum,
                     brevix::EInvalidKey, brevix::EDamagedArchive, brevix::ESourceTooLarge, brevix::EEntryNameTooLong,
                     brevix::EArchiveBusy>(BREVIX_SONAME);
}

// Exceptions raised inside each library are caught here by their own class.
TEST(LibraryBoundary, ExceptionsRaisedInALibraryAreCaughtByTheirClass) {
    brevix::test::TempDir dir;
    EXPECT_THROW(vcl::TFileStream(dir / "missing", vcl::fmOpenRead), vcl::EFOpenError);
    EXPECT_THROW(vcl::FindClass("TNoSuchClass"), vcl::EClassNotFound);
    vcl::TMemoryStream empty;
    char byte = 0;
    EXPECT_THROW(empty.ReadBuffer(&byte, 1), vcl::EReadError);

    brevix::TBrevix component;
    std::string packed = component.CompressString(std::string(2000, 'a') + "tail", brevix::coLZH5);
    packed[13] ^= 0x55;  // the stored checksum
    EXPECT_THROW(component.ExpandString(packed), brevix::EBadChecksum);
    component.SetKey(1234);
    const std::string locked = component.CompressString("a value under a key", brevix::coRLE);
    component.SetKey(4321);
    EXPECT_THROW(component.ExpandString(locked), brevix::EInvalidKey);

    vcl::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(dir / "db");
    connection.Open();
    EXPECT_THROW(connection.SetDatabaseName(dir / "other"), vcl::EDatabaseError);
}

// Streams a library makes are cast here to the class it made.
TEST(LibraryBoundary, StreamsMadeInALibraryCastToTheirClass) {
    brevix::TBrevix component;
    std::unique_ptr<vcl::TStream> resource = component.LoadCompressedResource("PLAIN", RESOURCE_MODULE);
    ASSERT_NE(dynamic_cast<vcl::TResourceStream*>(resource.get()), nullptr);
    EXPECT_NE(dynamic_cast<vcl::TCustomMemoryStream*>(resource.get()), nullptr);
    std::unique_ptr<vcl::TStream> expanded = component.LoadExpandedResource("PLAIN", RESOURCE_MODULE);
    EXPECT_NE(dynamic_cast<vcl::TMemoryStream*>(expanded.get()), nullptr);

    brevix::test::TempDir dir;
    vcl::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(dir / "blobs.db");
    connection.Open();
    connection.ExecSQL("CREATE TABLE t (b BLOB); INSERT INTO t VALUES (x'00010203')");
    vcl::TSQLiteTable table(nullptr);
    table.SetConnection(&connection);
    table.SetTableName("t");
    table.Open();
    std::unique_ptr<vcl::TStream> blob(table.CreateBlobStream(table.FieldByName("b"), vcl::bmRead).release());
    vcl::TBlobStream* cast = dynamic_cast<vcl::TBlobStream*>(blob.get());
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->Size(), 4);
}
