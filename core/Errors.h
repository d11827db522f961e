// The library's own exceptions, each with its fixed message.
#pragma once

#include <string>

#include "core/Export.h"
#include "vcl/Exceptions.h"

namespace brevix {

class BREVIX_API ELZHBadDecodeTable : public vcl::Exception {
public:
    ELZHBadDecodeTable() : Exception("Bad decode table in archive!") {}
};

class BREVIX_API EUnableToCompress : public vcl::Exception {
public:
    EUnableToCompress() : Exception("Could not compress data, will store instead") {}
};

class BREVIX_API EInsufficientDiskSpace : public vcl::Exception {
public:
    using Exception::Exception;
};
inline const char* const kDiskProtectedOrFull = "Disk protected or full during compression";
inline const char* const kDiskFullOrWriteError = "Disk full or write error during compression";
inline const char* const kNotEnoughSpaceToExpand = "Not enough disk space to expand ";

class BREVIX_API EUnrecognizedCompressionMethod : public vcl::Exception {
public:
    explicit EUnrecognizedCompressionMethod(const std::string& id)
        : Exception("Unrecognized compression method: \"" + id + "\" in header") {}
};

class BREVIX_API EInvalidHeaderArchiveType : public vcl::Exception {
public:
    using Exception::Exception;
};
inline const char* const kExpandCantHandleMulti = "Expand can't handle caMulti archive type in compressed header";
inline const char* const kArchiveTypeMustBeMulti = "Archive type must be caMulti";

class BREVIX_API EInvalidHeader : public vcl::Exception {
public:
    EInvalidHeader() : Exception("Can't recognize compressed file header") {}
};

class BREVIX_API EBadChecksum : public vcl::Exception {
public:
    EBadChecksum() : Exception("Bad checksum during expansion -- data may be invalid") {}
};

class BREVIX_API EInvalidKey : public vcl::Exception {
public:
    EInvalidKey() : Exception("File locked -- valid key required") {}
};

// An archive that another update holds: it is left to that update.
class BREVIX_API EArchiveBusy : public vcl::Exception {
public:
    explicit EArchiveBusy(const std::string& archive) : Exception("another update of " + archive + " is running") {}
};

// An archive whose entries do not line up with its header: the file ends inside an entry
// or before the entries add up to the header's total, an entry field is negative, or the
// entries pass the total.
class BREVIX_API EDamagedArchive : public vcl::Exception {
public:
    explicit EDamagedArchive(const std::string& where) : Exception("Damaged archive: " + where) {}
};

// The stored sizes are signed 32-bit: data of 2 GB or more cannot be described.
class BREVIX_API ESourceTooLarge : public vcl::Exception {
public:
    ESourceTooLarge() : Exception("Source too large -- data of 2 GB or more can't be compressed") {}
};

// An entry name's length is stored in 16 signed bits.
class BREVIX_API EEntryNameTooLong : public vcl::Exception {
public:
    EEntryNameTooLong() : Exception("Entry name too long -- names of 32768 bytes or more can't be stored") {}
};

}  // namespace brevix
