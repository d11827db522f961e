#include "archive/EntryWalk.h"

namespace brevix {

namespace {

std::string At(int64_t offset) { return "the entry at offset " + std::to_string(offset); }

// Reads one entry header and name at the stream's position and checks that its fields
// and data fit the stream; raises EDamagedArchive naming the entry otherwise.
void ReadWholeEntry(TBrevix& component, vcl::TStream& stream, int64_t size, TArchiveEntryHeader& header,
                    std::string& name) {
    const int64_t start = stream.Position();
    if (!component.GetFileHeader(stream, header, name)) {
        if (header.NameLength < 0 && size - start >= static_cast<int64_t>(sizeof header))
            throw EDamagedArchive(At(start) + " has a negative name length");
        throw EDamagedArchive("the archive ends inside " + At(start));
    }
    if (header.CompressedSize < 0 || header.OriginalSize < 0) throw EDamagedArchive(At(start) + " has a negative size");
    if (stream.Position() + header.CompressedSize > size)
        throw EDamagedArchive("the archive ends inside the data of " + At(start));
}

}  // namespace

void ReadEntryWithinTotal(TBrevix& component, vcl::TStream& stream, TArchiveEntryHeader& header, std::string& name,
                          int64_t passed, int64_t total) {
    const int64_t start = stream.Position();
    const int64_t size = stream.Size();
    if (start >= size)
        throw EDamagedArchive("the archive ends at offset " + std::to_string(start) + " before its entries add up to " +
                              "the header's total of " + std::to_string(total) + " bytes");
    ReadWholeEntry(component, stream, size, header, name);
    if (passed + header.OriginalSize > total)
        throw EDamagedArchive(At(start) + " passes the header's total of " + std::to_string(total) + " bytes");
}

std::unordered_set<std::string> CheckedEntryNames(TBrevix& component, vcl::TStream& stream, int64_t total) {
    std::unordered_set<std::string> names;
    const int64_t size = stream.Size();
    int64_t passed = 0;
    TArchiveEntryHeader header{};
    std::string name;
    while (stream.Position() < size) {
        const int64_t start = stream.Position();
        ReadWholeEntry(component, stream, size, header, name);
        passed += header.OriginalSize;
        if (passed > total)
            throw EDamagedArchive(At(start) + " passes the header's total of " + std::to_string(total) + " bytes");
        SkipToNextEntry(stream, stream.Position(), header);
        names.insert(name);
    }
    if (passed != total)
        throw EDamagedArchive("the archive ends at offset " + std::to_string(size) + " before its entries add up to " +
                              "the header's total of " + std::to_string(total) + " bytes");
    return names;
}

std::unordered_set<std::string> EntryNamesWithinTotal(TBrevix& component, vcl::TStream& stream, int64_t total) {
    std::unordered_set<std::string> names;
    const int64_t at = stream.Position();
    int64_t passed = 0;
    TArchiveEntryHeader header{};
    std::string name;
    while (passed < total && ReadNextEntry(component, stream, header, name)) {
        names.insert(name);
        SkipToNextEntry(stream, stream.Position(), header);
        passed += header.OriginalSize;
    }
    stream.SetPosition(at);
    return names;
}

}  // namespace brevix
