#include <climits>

#include "core/Brevix.h"
#include "core/Coders.h"
#include "core/Engine.h"

namespace brevix {

int32_t TBrevix::ProcessStreams(vcl::TStream& dest, vcl::TStream& source, int32_t count, int32_t expectedSize,
                                TCodingMethod method, int32_t& checksum, TCProcessMode mode, bool unscramble) {
    TCodingEngine& e = *FEngine;
    if (OnShowProgress) {
        int32_t percentage = 0;
        OnShowProgress(percentage);
        if (percentage == -1) return 0;
    }

    // The buffers and stream bindings belong to this run only, whichever way it ends.
    struct RunScope {
        TCodingEngine& e;
        ~RunScope() { e.Release(); }
    } scope{e};

    TCodingRun run;
    run.InputCount = count;
    run.OutputLimit = mode == cmExpand ? INT32_MAX : count - HeaderAllowance;
    run.EncryptOutput = mode == cmCompress && FKey != 0;
    run.DecryptInput = mode == cmExpand && FKey != 0 && unscramble;
    run.Key = FKey;
    run.Progress = OnShowProgress;
    e.Start(source, dest, run);

    // The custom method never runs here; any other method without a coder is one this
    // build of the library leaves out.
    const TCoder* coder = FindCoder(method);
    if (coder == nullptr && method < kMethodCount && method != coCustom)
        throw EUnrecognizedCompressionMethod(MethodIDs[method]);
    if (mode == cmCompress) {
        if (coder != nullptr) coder->Compress(e, TCompressSettings{FCompressionLevel});
        checksum = static_cast<int32_t>(e.InputChecksum());
    } else {
        if (coder != nullptr) coder->Expand(e, expectedSize);
        checksum = static_cast<int32_t>(e.OutputChecksum());
    }
    e.Finish();
    const int32_t written = e.OutputCount();
    e.Release();

    if (OnShowProgress) {
        int32_t percentage = 100;
        OnShowProgress(percentage);
    }
    return written;
}

}  // namespace brevix
