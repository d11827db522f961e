#include "core/Brevix.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Engine.h"
#include "vcl/OsServices.h"

namespace brevix {

namespace {

// Expand reserves room for the announced size, but never more than this ahead of the
// data actually written: a forged header must not claim gigabytes of memory.
constexpr int64_t kMaxReserveAhead = 8 * 1024 * 1024;

inline int32_t AddWrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Cuts off bytes that an abandoned coding attempt left behind `end`, but only bytes
// that this call itself added to dest (anything dest held before stays).
void TrimAbandonedTail(vcl::TStream& dest, int64_t end, int64_t sizeBefore) {
    const int64_t size = dest.Size();
    if (size > end && size > sizeBefore) {
        try {
            dest.SetSize(std::max(end, sizeBefore));
        } catch (const vcl::EStreamError&) {
            // A stream that cannot be shortened keeps its tail; its data ends at `end`.
        }
        dest.SetPosition(end);
    }
}

// True when the bytes at the source's position begin with the stream signature; the
// position is left where it was.
bool BeginsWithSignature(vcl::TStream& source) {
    const int64_t at = source.Position();
    char head[sizeof kSignature];
    int64_t got = 0;
    while (got < static_cast<int64_t>(sizeof head)) {
        const int64_t n = source.Read(head + got, static_cast<int64_t>(sizeof head) - got);
        if (n <= 0) break;
        got += n;
    }
    source.SetPosition(at);
    return got == static_cast<int64_t>(sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

}  // namespace

TBrevix::TBrevix(vcl::TComponent* owner) : vcl::TComponent(owner), FEngine(std::make_unique<TCodingEngine>()) {}

TBrevix::~TBrevix() = default;

TCodingEngine& EngineOf(TBrevix& component) { return *component.FEngine; }
int32_t ProcessStreams(TBrevix& component, vcl::TStream& dest, vcl::TStream& source, int32_t count,
                       int32_t expectedSize, TCodingMethod method, int32_t& checksum, TCProcessMode mode,
                       bool unscramble) {
    return component.ProcessStreams(dest, source, count, expectedSize, method, checksum, mode, unscramble);
}

void TBrevix::SetTargetPath(const std::string& Value) {
    FTargetPath = Value;
    if (!Value.empty() && Value.back() != '/' && Value.back() != '\\') FTargetPath += '/';
}

void TBrevix::SetHeader(TBrevixHeader& header, const std::string& CompressID, TBrevixArchiveType archiveType,
                        int32_t size) const {
    std::memcpy(header.Signature, kSignature, sizeof kSignature);
    for (size_t i = 0; i < 3; ++i) header.CompressID[i] = i < CompressID.size() ? CompressID[i] : ' ';
    header.OriginalSize = size;
    header.ArchiveType = archiveType;
    header.Checksum = 0;
    // Any nonzero key scrambles the data, so any nonzero key must mark it locked.
    header.LockFlag = FKey != 0 ? kLockedFlag : 0;
}

TCodingMethod TBrevix::Recognize(const std::string& CompressID) {
    for (const TMethodInfo& info : kMethods)
        if (CompressID == info.ID) return info.Method;
    if (OnRecognize) {
        bool recognized = false;
        OnRecognize(CompressID, recognized);
        if (recognized) return coCustom;
    }
    throw EUnrecognizedCompressionMethod(CompressID);
}

void TBrevix::Compress(vcl::TStream& dest, vcl::TStream& source, TCodingMethod method) {
    SizeRatio = 100;
    if (method == coCustom && !OnCompress) method = coNone;
    const int64_t sourceSize = source.Size();
    if (sourceSize > INT32_MAX) throw ESourceTooLarge();
    const int64_t start = dest.Position();
    const int64_t destSizeBefore = dest.Size();
    if (sourceSize < kHeaderSize) method = coNone;

    // Data stored as it is would read back as a stream header if it began with one:
    // such data always gets a header, so Expand cannot mistake it for one.
    const bool looksLikeHeader = sourceSize >= kHeaderSize && BeginsWithSignature(source);

    TBrevixHeader header{};
    std::string id;
    if (method != coNone || FKey != 0 || looksLikeHeader) {
        id = MethodIDs[method];
        SetHeader(header, id, caSingle, static_cast<int32_t>(sourceSize));
        dest.WriteBuffer(&header, kHeaderSize);
        HeaderAllowance = method != coNone ? kHeaderSize : 0;
    }

    struct AllowanceReset {
        int32_t& value;
        ~AllowanceReset() { value = 0; }
    } allowanceReset{HeaderAllowance};

    int32_t checksum = 0;
    int32_t count = 0;
    try {
        count = DoCompress(dest, source, method, id, checksum);
    } catch (const EUnableToCompress&) {
        HeaderAllowance = 0;
        method = coNone;
        source.SetPosition(0);
        if (FKey != 0 || looksLikeHeader) {
            dest.SetPosition(start + kHeaderSize);
            id = "NON";
        } else {
            dest.SetPosition(start);
        }
        count = DoCompress(dest, source, coNone, id, checksum);
        TrimAbandonedTail(dest, dest.Position(), destSizeBefore);
    }
    HeaderAllowance = 0;

    if (method == coNone && FKey == 0 && !looksLikeHeader) return;
    if (header.OriginalSize > 0) {
        const int64_t total = std::min<int64_t>(static_cast<int64_t>(count) + kHeaderSize, INT32_MAX);
        SizeRatio = PercentOf(static_cast<int32_t>(total), header.OriginalSize);
    }
    const int64_t end = dest.Position();
    dest.SetPosition(start);
    for (size_t i = 0; i < 3; ++i) header.CompressID[i] = i < id.size() ? id[i] : ' ';
    header.Checksum = checksum;
    dest.WriteBuffer(&header, kHeaderSize);
    dest.SetPosition(end);
}

int32_t TBrevix::DoCompress(vcl::TStream& dest, vcl::TStream& source, TCodingMethod method, std::string& CompressID,
                            int32_t& checksum) {
    const uint32_t started = vcl::GetTickCount();
    int32_t result = 0;
    checksum = 0;
    if (method == coCustom) {
        if (OnCompress) OnCompress(dest, source, CompressID, result, checksum);
    } else {
        // The run codes what lies between the source's position and its end, so the
        // output limit never lets a coder write more than the bytes it codes.
        const int64_t remaining = std::max<int64_t>(source.Size() - source.Position(), 0);
        if (remaining > INT32_MAX) throw ESourceTooLarge();
        result = ProcessStreams(dest, source, static_cast<int32_t>(remaining), 0, method, checksum, cmCompress, false);
    }
    checksum = AddWrapping(checksum, FKey);
    FElapsedTime = static_cast<int32_t>(vcl::GetTickCount() - started);
    return result;
}

void TBrevix::Expand(vcl::TStream& dest, vcl::TStream& source) {
    const int64_t start = source.Position();
    int64_t remaining = source.Size() - start;
    if (remaining < kHeaderSize) {
        // Data too short for a header passes through as it is, so it expands to its own size.
        const auto size = static_cast<int32_t>(std::max<int64_t>(remaining, 0));
        DoExpand(dest, source, size, size, 0, coNone, std::string(), 0);
        return;
    }
    TBrevixHeader header{};
    source.ReadBuffer(&header, kHeaderSize);
    if (std::memcmp(header.Signature, kSignature, sizeof kSignature) != 0) {
        source.SetPosition(start);
        dest.CopyFrom(source, remaining);
        return;
    }
    if (header.ArchiveType != caSingle) throw EInvalidHeaderArchiveType(kExpandCantHandleMulti);
    const std::string id(header.CompressID, 3);
    const TCodingMethod method = Recognize(id);
    // No plain value has fewer than no bytes: such a header is damaged, whatever the coded
    // bytes after it hold (an LZ decoder asked for no output would produce none and pass).
    if (header.OriginalSize < 0 && method != coCustom) throw EBadChecksum();
    remaining -= kHeaderSize;
    if (remaining > INT32_MAX) throw ESourceTooLarge();
    if (auto* memory = dynamic_cast<vcl::TMemoryStream*>(&dest); memory != nullptr && header.OriginalSize > 0)
        memory->Reserve(memory->Position() + std::min<int64_t>(header.OriginalSize, kMaxReserveAhead));
    DoExpand(dest, source, static_cast<int32_t>(remaining), header.OriginalSize, header.Checksum, method, id,
             header.LockFlag);
}

int32_t TBrevix::DoExpand(vcl::TStream& dest, vcl::TStream& source, int32_t Sourcesize, int32_t Destsize,
                          int32_t storedChecksum, TCodingMethod method, const std::string& CompressID,
                          int32_t lockFlag) {
    if (lockFlag > 0 && FKey == 0) throw EInvalidKey();
    int32_t computed = 0;
    bool damaged = false;
    // No coder knows a method beyond the table: such an entry is damaged, not empty.
    if (method >= kMethodCount) throw EBadChecksum();
    const uint32_t started = vcl::GetTickCount();
    if (method == coCustom) {
        if (OnExpand) OnExpand(dest, source, Sourcesize, Destsize, CompressID, computed);
    } else {
        int32_t produced = 0;
        try {
            produced =
                ProcessStreams(dest, source, Sourcesize, Destsize, method, computed, cmExpand, lockFlag == kLockedFlag);
        } catch (const ELZHBadDecodeTable&) {
            if (lockFlag > 0) throw EInvalidKey();
            throw;
        }
        // Output cut short because the coded data ran out, or of any length but the
        // recorded one, is damaged whatever it sums to: a byte sum cannot see missing
        // zeros or a byte moved from one place to another.
        damaged = FEngine->InputTruncated() || produced != std::max(Destsize, 0) ||
                  (Destsize < 0 && (method == coLZH || method == coLZH5));
    }
    FElapsedTime = static_cast<int32_t>(vcl::GetTickCount() - started);

    if (!damaged) {
        if (computed == storedChecksum) return computed;
        if (storedChecksum == 0 && method == coNone) return computed;
    }
    if (lockFlag > 0) {
        const int32_t keyed = AddWrapping(FKey, computed);
        if (!damaged && keyed == storedChecksum) return keyed;
        throw EInvalidKey();
    }
    throw EBadChecksum();
}

}  // namespace brevix
