// Column definitions of a dataset, as the database describes them.
#pragma once

#include <string>
#include <vector>

#include "vcldb/DBTypes.h"
#include "vcldb/Export.h"

namespace vcl {

class TDataSet;

class VCLDB_API TFieldDef {
public:
    TFieldDef(std::string name, TFieldType dataType, int size)
        : FName(std::move(name)), FDataType(dataType), FSize(size) {}
    const std::string& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    // Declared length of a string column (VARCHAR(n)); 0 when none was declared.
    int Size() const { return FSize; }

private:
    std::string FName;
    TFieldType FDataType;
    int FSize;
};

class VCLDB_API TFieldDefs {
public:
    explicit TFieldDefs(TDataSet& dataSet) : FDataSet(dataSet) {}
    int Count() const { return static_cast<int>(FItems.size()); }
    const TFieldDef& Items(int index) const;
    const TFieldDef& operator[](int index) const { return Items(index); }
    // Index of the definition named name ignoring ASCII case, or -1.
    int IndexOf(const std::string& name) const;
    // Reads the definitions from the database again (open or not).
    void Update();
    void Clear() { FItems.clear(); }
    void Add(std::string name, TFieldType dataType, int size) { FItems.emplace_back(std::move(name), dataType, size); }

private:
    TDataSet& FDataSet;
    std::vector<TFieldDef> FItems;
};

}  // namespace vcl
