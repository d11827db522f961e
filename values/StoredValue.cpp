#include "values/StoredValue.h"

#include <cstring>

#include "core/Brevix.h"

namespace brevix::values {

namespace {

// Refuses to grow past a limit, so a forged size or a runaway expansion cannot take more
// memory than the caller can hand on (SQLite's largest value, say).
class LimitedOutput : public vcl::TMemoryStream {
public:
    explicit LimitedOutput(int64_t limit) : FLimit(limit) {}
    int64_t Write(const void* buffer, int64_t n) override {
        if (n > 0 && Position() > FLimit - n) TooLarge();
        return vcl::TMemoryStream::Write(buffer, n);
    }
    void SetSize(int64_t newSize) override {
        if (newSize > FLimit) TooLarge();
        vcl::TMemoryStream::SetSize(newSize);
    }
    std::string Bytes() {
        const auto* p = static_cast<const char*>(Memory());
        return p == nullptr ? std::string() : std::string(p, static_cast<size_t>(Size()));
    }

private:
    [[noreturn]] void TooLarge() const {
        throw vcl::Exception("the value expands to more than " + std::to_string(FLimit) + " bytes");
    }
    int64_t FLimit;
};

void Load(vcl::TMemoryStream& stream, const std::string& bytes) {
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
}

}  // namespace

// Without the application's handler the component would hand back nothing and call it a
// success; a rewrite would then lose the value.
void RefuseApplicationMethod(const std::string& stored) {
    if (const StoredForm form = DescribeStored(stored); form.Coded && form.Method == MethodIDs[coCustom])
        throw vcl::Exception("the value is coded with an application's own method (" + form.Method +
                             "), which only that application can expand");
}

bool LooksCoded(const std::string& plain) {
    return plain.size() >= static_cast<size_t>(kHeaderSize) && std::memcmp(plain.data(), kSignature, 5) == 0;
}

StoredForm DescribeStored(const std::string& stored) {
    StoredForm form;
    if (!LooksCoded(stored)) return form;
    TBrevixHeader header{};
    std::memcpy(&header, stored.data(), sizeof header);
    form.Coded = true;
    form.Method.assign(header.CompressID, 3);
    form.Locked = header.LockFlag > 0;
    form.PlainSize = header.OriginalSize;
    return form;
}

std::string ExpandValue(const std::string& stored, int32_t key, int64_t limit) {
    TBrevix component;
    component.SetKey(key);
    return ExpandValue(component, stored, limit);
}

std::string CompressValue(const std::string& plain, TCodingMethod method, int32_t key, TCompressionLevel level) {
    TBrevix component;
    component.SetKey(key);
    component.SetCompressionLevel(level);
    return CompressValue(component, plain, method);
}

std::string ExpandValue(TBrevix& component, const std::string& stored, int64_t limit) {
    // A small value may declare gigabytes: refused at once, before any of it is expanded,
    // and by its size first, as the SQL functions and the db commands refuse it.
    if (const StoredForm form = DescribeStored(stored); form.Coded && form.PlainSize > limit)
        throw vcl::Exception("the value declares " + std::to_string(form.PlainSize) + " bytes, more than " +
                             std::to_string(limit));
    RefuseApplicationMethod(stored);
    vcl::TMemoryStream source;
    Load(source, stored);
    LimitedOutput plain(limit);
    component.Expand(plain, source);
    return plain.Bytes();
}

void ExpandValueInto(TBrevix& component, const std::string& stored, vcl::TStream& dest) {
    RefuseApplicationMethod(stored);
    vcl::TMemoryStream source;
    Load(source, stored);
    component.Expand(dest, source);
}

std::string CompressValue(TBrevix& component, const std::string& plain, TCodingMethod method) {
    vcl::TMemoryStream source;
    Load(source, plain);
    LimitedOutput stored(INT64_MAX);
    component.Compress(stored, source, method);
    return stored.Bytes();
}

}  // namespace brevix::values
