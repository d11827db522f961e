#include <climits>

#include "core/Brevix.h"
#include "core/Coders.h"

namespace brevix {

int32_t TBrevix::ProcessStreams(vcl::TStream& dest, vcl::TStream& source, int32_t count, int32_t expectedSize,
                                TCodingMethod method, int32_t& checksum, TCProcessMode mode, bool unscramble) {
    TCodingEngine& e = *FEngine;
    e.Progress = OnShowProgress;
    if (OnShowProgress) {
        int32_t percentage = 0;
        OnShowProgress(percentage);
        if (percentage == -1) {
            e.Progress = nullptr;
            return 0;
        }
    }

    // The buffers and stream bindings belong to this run only, whichever way it ends.
    struct RunScope {
        TCodingEngine& e;
        void Release() {
            e.InBuffer.reset();
            e.OutBuffer.reset();
            e.InPos = e.InEnd = e.OutPos = e.OutEnd = nullptr;
            e.Source = e.Dest = nullptr;
            e.Progress = nullptr;
        }
        ~RunScope() { Release(); }
    } scope{e};

    e.BindStreams(source, dest, count);
    e.EndOfInput = false;
    e.InputChecksum = e.OutputChecksum = 0;
    e.InputDone = 0;
    e.OutputCount = 0;
    e.OutputLimit = mode == cmExpand ? INT32_MAX : count - HeaderAllowance;
    e.EncryptOutput = mode == cmCompress && FKey != 0;
    e.DecryptInput = mode == cmExpand && FKey != 0 && unscramble;
    const auto key = static_cast<uint32_t>(FKey);
    for (int i = 0; i < 4; ++i) e.KeyBytes[i] = static_cast<uint8_t>(key >> (8 * i));
    e.KeyIndex = 0;
    e.InputTruncated = false;

    // The custom method never runs here; any other method without a coder is one this
    // build of the library leaves out.
    const TCoder* coder = FindCoder(method);
    if (coder == nullptr && method < kMethodCount && method != coCustom)
        throw EUnrecognizedCompressionMethod(MethodIDs[method]);
    if (mode == cmCompress) {
        if (coder != nullptr) coder->Compress(e);
        checksum = static_cast<int32_t>(e.InputChecksum);
    } else {
        if (coder != nullptr) coder->Expand(e, expectedSize);
        checksum = static_cast<int32_t>(e.OutputChecksum);
    }
    if (e.OutPos > e.OutBuffer.get()) dest.WriteBuffer(e.OutBuffer.get(), e.OutPos - e.OutBuffer.get());
    const int32_t written = e.OutputCount;
    scope.Release();

    if (OnShowProgress) {
        int32_t percentage = 100;
        OnShowProgress(percentage);
    }
    return written;
}

}  // namespace brevix
