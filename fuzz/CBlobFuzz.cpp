// Reads of arbitrary stored bytes through the compressed fields: every stored value
// either reads back or raises one of the library's exceptions, leaves the record and the
// field's translation switch as they were, and a value that reads back is stored again
// as exactly what Compress writes for it.
//
// Option byte: bits 0-1 key, bits 2-3 the column (blob, memo, picture, blob typed as
// picture), bit 4 write the value back, bit 5 read it as a bitmap too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "db/CBlobStream.h"
#include "fuzz/FuzzSupport.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"
#include "vclui/Bitmap.h"

using namespace brevix;
using namespace brevix::fuzz;

namespace {

// Expansion into memory has no budget of its own (a value may be as large as the format
// allows), so headers that ask for more than this are lowered to it.
constexpr int32_t kLargestValue = 4 << 20;

struct Fixture {
    Fixture() : Connection(nullptr), Table(nullptr), Brevix(nullptr) {
        Connection.SetDatabaseName(TempFile("brevix-cblobfuzz"));
        Connection.SetWALMode(false);
        Connection.Open();
        Connection.ExecSQL(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB, m MEMO, g GRAPHIC, x BLOB);"
            "INSERT INTO t (id) VALUES (1);");
        Table.SetConnection(&Connection);
        Table.SetTableName("t");
        Fields[0] = new TCBlobField(&Table);
        Fields[1] = new TCMemoField(&Table);
        Fields[2] = new TCGraphicField(&Table);
        Fields[3] = new TCBlobField(&Table);
        Fields[3]->SetBlobType(vcl::ftTypedBinary);
        const char* names[4] = {"b", "m", "g", "x"};
        for (int i = 0; i < 4; ++i) {
            Fields[i]->SetFieldName(names[i]);
            Fields[i]->SetDataSet(&Table);
            Fields[i]->SetCompressionMethod(coLZH5);
        }
        Table.Open();
    }
    vcl::TSQLiteConnection Connection;
    vcl::TSQLiteTable Table;
    TBrevix Brevix;
    TCBlobField* Fields[4];
};

std::string CompressedBy(TBrevix& brevix, const std::string& plain) {
    vcl::TMemoryStream source, dest;
    if (!plain.empty()) source.WriteBuffer(plain.data(), static_cast<int64_t>(plain.size()));
    source.SetPosition(0);
    brevix.Compress(dest, source, coLZH5);
    const auto* p = static_cast<const char*>(dest.Memory());
    return p == nullptr ? std::string() : std::string(p, static_cast<size_t>(dest.Size()));
}

// The field's plain bytes, and new ones, through its stream (a memo's AsString is text
// in the connection's code page, not bytes).
std::string Bytes(TCBlobField& field) {
    TCBlobStream stream(&field, vcl::bmRead);
    std::string bytes(static_cast<size_t>(stream.Size()), '\0');
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Close();
    return bytes;
}

void SetBytes(TCBlobField& field, const std::string& bytes) {
    TCBlobStream stream(&field, vcl::bmWrite);
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Close();
}

// The stored bytes of the field, as they are.
std::string StoredBytes(TCBlobField& field) {
    TBrevix* source = field.CompressSource();
    field.SetCompressSource(nullptr);
    std::string bytes = Bytes(field);
    field.SetCompressSource(source);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    InputReader in(data, size);
    const uint8_t options = in.Byte();
    std::string stored(reinterpret_cast<const char*>(in.Rest()), in.RestSize());
    if (stored.size() >= 21 && std::memcmp(stored.data(), "ZAVO\x1A", 5) == 0) {
        int32_t recorded;
        std::memcpy(&recorded, stored.data() + 8, 4);
        if (recorded > kLargestValue) {
            recorded = kLargestValue;
            std::memcpy(stored.data() + 8, &recorded, 4);
        }
    }

    TCBlobField& field = *fixture.Fields[(options >> 2) & 3];
    const bool memo = field.DataType() == vcl::ftMemo;
    fixture.Brevix.SetKey(KeyFromBits(options));
    vcl::TSQLiteTable& table = fixture.Table;

    // The stored bytes go in untouched, through the field without a CompressSource.
    field.SetCompressSource(nullptr);
    table.Edit();
    SetBytes(field, stored);
    table.Post();
    field.SetCompressSource(&fixture.Brevix);
    Check(field.IsNull() == stored.empty(), "null test disagrees with the stored bytes");

    std::string plain;
    bool readable = false;
    try {
        plain = Bytes(field);
        readable = true;
    } catch (const vcl::Exception&) {
    }
    Check(field.Transliterate() == memo, "translation switch not restored after reading");
    const bool headerless = stored.size() < 21 || std::memcmp(stored.data(), "ZAVO\x1A", 5) != 0;
    if (headerless) Check(readable && plain == stored, "bytes without a header did not read back unchanged");

    // Opening for a change fails as reading does, and changes nothing.
    table.Edit();
    try {
        TCBlobStream stream(&field, vcl::bmReadWrite);
        Check(readable, "a value that cannot be read opened for a change");
        Check(stream.Size() == static_cast<int64_t>(plain.size()), "read-write stream holds another value");
    } catch (const vcl::Exception&) {
        Check(!readable, "a readable value did not open for a change");
    }
    Check(!field.Modified(), "a stream that wrote nothing changed the record");
    Check(field.Transliterate() == memo, "translation switch not restored after opening");

    if (readable && (options & 0x20)) {
        vcl::TBitmap bitmap;
        try {
            bitmap.Assign(field);
        } catch (const vcl::Exception&) {
        }
    }
    if (readable && (options & 0x10)) {
        SetBytes(field, plain);
        table.Post();
        Check(StoredBytes(field) == CompressedBy(fixture.Brevix, plain),
              "stored bytes differ from what Compress writes");
        Check(Bytes(field) == plain, "value did not read back after writing");
    } else {
        table.Cancel();
    }
    Check(field.Transliterate() == memo, "translation switch not restored");
    return 0;
}
