// Copying the entries of one archive file into another, except those named in a list.
#include <climits>
#include <cstring>
#include <memory>

#include "archive/EntryWalk.h"
#include "archive/FileLists.h"
#include "archive/Archiver.h"
#include "vcl/FileRoutines.h"

namespace brevix {

void TArchiver::AppendFilesExcept(const std::string& DestName, const std::string& SourceName,
                                  vcl::TStringList& ExceptList) const {
    vcl::TFileStream source(SourceName, vcl::fmOpenRead | vcl::fmShareExclusive);
    std::unique_ptr<vcl::TFileStream> dest =
        vcl::FileExists(DestName)
            ? std::make_unique<vcl::TFileStream>(DestName, vcl::fmOpenReadWrite | vcl::fmShareExclusive)
            : std::make_unique<vcl::TFileStream>(DestName, vcl::fmCreate);
    AppendEntriesExcept(*dest, source, ExceptList);
}

void AppendEntriesExcept(vcl::TStream& dest, vcl::TStream& source, vcl::TStringList& ExceptList) {
    dest.SetPosition(0);
    source.SetPosition(0);
    const int64_t sourceSize = source.Size();
    TBrevixHeader sourceHeader{};
    if (sourceSize >= kHeaderSize) {
        source.ReadBuffer(&sourceHeader, kHeaderSize);
        if (std::memcmp(sourceHeader.Signature, kSignature, sizeof kSignature) != 0) throw EInvalidHeader();
        // The identifier is not checked, so archives of custom methods can be edited
        // without a recognizing handler.
        if (sourceHeader.ArchiveType != caMulti) throw EInvalidHeaderArchiveType(kArchiveTypeMustBeMulti);
    }
    if (sourceSize <= kHeaderSize + static_cast<int64_t>(sizeof(TArchiveEntryHeader))) return;
    // Whatever stands behind damage would be dropped without a word: an archive whose
    // entries do not run cleanly to its end and add up to its total is not copied at all.
    std::unordered_set<std::string> names;
    {
        TEntryWalk check(source, sourceHeader.OriginalSize, TEntryWalk::ToStreamEnd);
        while (check.Next()) names.insert(check.Name());
        check.RaiseDamage();
    }
    const TEntrySelection except(ExceptList, names);
    source.SetPosition(kHeaderSize);

    TBrevixHeader destHeader{};
    if (dest.Size() > kHeaderSize) {
        dest.ReadBuffer(&destHeader, kHeaderSize);
        dest.Seek(0, vcl::soFromEnd);
    } else {
        destHeader = sourceHeader;
        destHeader.OriginalSize = 0;
        dest.WriteBuffer(&destHeader, kHeaderSize);
    }

    int64_t total = destHeader.OriginalSize;
    TEntryWalk walk(source, sourceHeader.OriginalSize, TEntryWalk::ToStreamEnd);
    while (walk.Next()) {
        if (except.Selects(walk.Name())) continue;
        TArchiveEntryHeader entry = walk.Header();
        WriteEntryHeader(dest, entry, walk.Name());
        if (entry.CompressedSize > 0) dest.CopyFrom(source, entry.CompressedSize);
        total += entry.OriginalSize;
    }
    // The total is a signed 32-bit field; a wrapped one would end every expansion early.
    if (total > INT32_MAX || total < INT32_MIN) throw ESourceTooLarge();
    destHeader.OriginalSize = static_cast<int32_t>(total);
    dest.SetPosition(0);
    dest.WriteBuffer(&destHeader, kHeaderSize);
}

}  // namespace brevix
