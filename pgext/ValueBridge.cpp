// The C calls of ValueBridge.h over the stored-value layer. Each catches everything, so
// the server's error handling (which leaves by longjmp) never runs over a C++ frame.
#include "pgext/ValueBridge.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "core/Engine.h"
#include "values/StoredValue.h"
#include "values/ValueText.h"

// C code can't see kHeaderSize, so the bridge header repeats the number. brevix_info slices
// exactly that many bytes off a toasted value, and a smaller number would cut the header short.
static_assert(BX_HEADER_SIZE == brevix::kHeaderSize);

// Opaque to the C side, which holds only a pointer. The string lives on the C++ heap, outside the
// server's memory contexts, so an error raised before bx_bytes_free would leak it.
struct BxBytes {
    std::string Bytes;
};

namespace {

using namespace brevix;

// Thrown through the coders when the host wants the call stopped; only the bridge sees it.
struct Interrupted {};

int (*hostPending)() = nullptr;

// Turns the host's C answer into an exception. Interrupted has no base class, so handlers for
// vcl::Exception or std::exception on the way up let it pass.
void CheckHost() {
    if (hostPending != nullptr && hostPending() != 0) throw Interrupted();
}

BxOutcome Outcome(BxStatus status, const std::string& message = std::string()) {
    BxOutcome outcome{};
    outcome.status = status;
    // Longer messages are cut to 255 bytes and a NUL. The "%s" keeps percent signs in a message
    // from being read as formats.
    std::snprintf(outcome.message, sizeof outcome.message, "%s", message.c_str());
    return outcome;
}

// The component's failures by what they mean for the caller: a missing or wrong key, or
// data that is not a readable stored value.
template <typename Body>
BxOutcome Guarded(Body body) noexcept {
    // Handlers are tried in order: the key and compression failures must precede vcl::Exception,
    // which reports whatever reaches it as damage, and bad_alloc must precede its base
    // std::exception.
    try {
        return body();
    } catch (const Interrupted&) {
        return Outcome(BX_INTERRUPTED, "interrupted");
    } catch (const EInvalidKey& e) {
        return Outcome(BX_KEY, e.Message());
    } catch (const EUnableToCompress& e) {
        return Outcome(BX_FAILED, e.Message());
    } catch (const vcl::Exception& e) {
        return Outcome(BX_DAMAGED, e.Message());
    } catch (const std::bad_alloc&) {
        return Outcome(BX_NO_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        return Outcome(BX_FAILED, e.what());
    } catch (...) {
        return Outcome(BX_FAILED, "unexpected failure");
    }
}

BxBytes* Hand(std::string&& bytes) { return new BxBytes{std::move(bytes)}; }

std::string Printable(const std::string& id) {
    std::string text;
    // Unsigned, so that bytes from 0x80 up don't turn negative and print as eight hex digits. Byte
    // 0x0A becomes the four characters \x0A, which with the NUL fill `escaped`.
    for (const unsigned char c : id) {
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text;
}

}  // namespace

extern "C" {

const char* bx_bytes_data(const BxBytes* bytes) { return bytes->Bytes.data(); }
size_t bx_bytes_size(const BxBytes* bytes) { return bytes->Bytes.size(); }
void bx_bytes_free(BxBytes* bytes) { delete bytes; }

// The coders get CheckHost rather than the host's function, since they are stopped by a throw, not
// by a return value.
void bx_set_interrupt_check(int (*pending)(void)) {
    hostPending = pending;
    SetInterruptCheck(pending != nullptr ? CheckHost : nullptr);
}

BxOutcome bx_expand(const char* stored, size_t size, int32_t key, int64_t limit, BxBytes** plain) {
    *plain = nullptr;
    return Guarded([&] {
        const std::string value(stored, size);
        // A size equal to the limit passes. With a limit of 1000, a header declaring 5000 is
        // refused here; a value without a header skips this test and meets the limit in
        // ExpandValue.
        if (const values::StoredForm form = values::DescribeStored(value); form.Coded && form.PlainSize > limit)
            return Outcome(BX_TOO_LARGE, "the value declares " + std::to_string(form.PlainSize) +
                                             " bytes, more than brevix.max_value_size (" + std::to_string(limit) + ")");
        *plain = Hand(values::ExpandValue(value, key, limit));
        return Outcome(BX_OK);
    });
}

BxOutcome bx_compress(const char* plain, size_t size, const char* method, const char* level, int32_t key, int64_t limit,
                      BxBytes** stored) {
    *stored = nullptr;
    return Guarded([&] {
        TCodingMethod coding = coNone;
        if (!values::MethodByName(method, coding))
            return Outcome(BX_BAD_ARGUMENT,
                           "unknown method \"" + Printable(method) + "\" (use " + values::TypedMethodNames() + ")");
        // A fresh component supplies the default level, which stands when `level` is NULL.
        TCompressionLevel chosen = TBrevix().CompressionLevel();
        if (level != nullptr && !values::LevelByName(level, chosen))
            return Outcome(BX_BAD_ARGUMENT,
                           "unknown level \"" + Printable(level) + "\" (use " + values::TypedLevelNames() + ")");
        // Tested before the bytes are copied into a string, but after the names, so a bad name is
        // reported first even for an oversized value.
        if (static_cast<int64_t>(size) > limit)
            return Outcome(BX_TOO_LARGE, "the value has " + std::to_string(size) +
                                             " bytes, more than brevix.max_value_size (" + std::to_string(limit) + ")");
        *stored = Hand(values::CompressValue(std::string(plain, size), coding, key, chosen));
        return Outcome(BX_OK);
    });
}

// Fills in the answer for a value without a header first, then overwrites it if one is found.
// brevix_info passes only a slice, so it uses its own stored size in the headerless case.
void bx_info(const char* stored, size_t size, BxInfo* info) {
    *info = BxInfo{};
    info->original_size = static_cast<int64_t>(size);
    std::snprintf(info->method, sizeof info->method, "none");
    // Only the header is read: at most its size, whatever the value's.
    const std::string head(stored, std::min(size, static_cast<size_t>(BX_HEADER_SIZE)));
    const values::StoredForm form = values::DescribeStored(head);
    if (!form.Coded) return;
    info->header = 1;
    info->locked = form.Locked ? 1 : 0;
    info->original_size = form.PlainSize;
    // The identifier as expanding matches it (case and all); unknown ones as stored.
    std::string name = Printable(form.Method);
    for (const TMethodInfo& known : kMethods)
        if (known.TypedName != nullptr && form.Method == known.ID) name = known.TypedName;
    // Cut to 15 characters: an identifier of four unprintable bytes escapes to 16 and loses its
    // last digit.
    std::snprintf(info->method, sizeof info->method, "%s", name.c_str());
}

// An exception counts as a refused text, so check_key rejects the setting either way.
int bx_parse_key(const char* text, int32_t* key) {
    try {
        return values::ParseKey(text, *key) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Completes the sentence "brevix.key is ..." in check_key, so the wording must fit after it.
const char* bx_key_form(void) { return values::kKeyForm; }

}  // extern "C"
