// A connection and a table for the memo benchmarks: memo values go through column v,
// by the compressed memo field (LH5) or by the dataset's own field, with the connection in
// code page 65001 so that no field does code-page work; Write appends rows in one
// transaction.
#pragma once

#include <string>

#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "vcldb/Field.h"

namespace brevix::bench {

template <class Connection, class Table>
struct MemoTable {
    // locate points the connection at the database before it opens.
    template <class Locate>
    MemoTable(Locate locate, const std::string& name, bool compressed)
        : TheConnection(nullptr), Data(nullptr), Brevix(nullptr) {
        locate(TheConnection);
        TheConnection.SetCodePage(65001);
        TheConnection.Open();
        Data.SetConnection(&TheConnection);
        Data.SetTableName(name);
        if (compressed) {
            auto* field = new TCMemoField(&Data);
            field->SetFieldName("v");
            field->SetDataSet(&Data);
            field->SetCompressSource(&Brevix);
            field->SetCompressionMethod(coLZH5);
        }
        Data.Open();
        Field = Data.FieldByName("v");
    }

    // Appends count rows, id i + 1 holding valueOf(i), in one transaction.
    template <class ValueOf>
    void Write(int count, ValueOf valueOf) {
        TheConnection.StartTransaction();
        for (int i = 0; i < count; ++i) {
            Data.Append();
            Data.FieldByName("id")->SetAsInteger(i + 1);
            Field->SetAsString(valueOf(i));
            Data.Post();
        }
        TheConnection.Commit();
    }

    Connection TheConnection;
    Table Data;
    TBrevix Brevix;
    vcl::TField* Field = nullptr;
};

}  // namespace brevix::bench
