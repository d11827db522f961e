/*
 * Keeps the list of datasets that use a connection and carries its changes of state to them.
 * Disconnecting closes the datasets but leaves them attached, whereas detaching also makes them
 * forget the connection. The actual connecting is left to the back end through DoConnect and
 * DoDisconnect.
 */
#include "vcldb/DBConnection.h"

#include <algorithm>

#include "vcl/CodePages.h"
#include "vcldb/DBDataSet.h"

namespace vcl {

TDBConnection::TDBConnection(TComponent* owner) : TComponent(owner) {}

TDBConnection::~TDBConnection() { DetachDataSets(); }

void TDBConnection::DetachDataSets() {
    // Loops over a copy because ConnectionGone calls RemoveDataSet, which erases from the list.
    for (TDBDataSet* dataSet : std::vector<TDBDataSet*>(FDataSets)) dataSet->ConnectionGone();
    FDataSets.clear();
}

void TDBConnection::CheckConnected() const {
    if (!Connected()) throw EDatabaseError("The database connection is not open");
}

void TDBConnection::SetCodePage(int codePage) {
    if (!IsSupportedCodePage(codePage))
        throw EDatabaseError("Code page " + std::to_string(codePage) + " is not supported (1252 or 65001)");
    // This test comes before the comparison, so even setting the same code page raises while a
    // dataset is open.
    for (const TDBDataSet* dataSet : FDataSets)
        if (dataSet->Active())
            throw EDatabaseError("Cannot change the code page while a dataset of the connection is open");
    if (codePage == FCodePage) return;
    FCodePage = codePage;
    CodePageChanged();
}

void TDBConnection::SetConnected(bool value) {
    if (HasState(csLoading)) {
        FStreamedConnected = value;
        return;
    }
    if (value == Connected()) return;
    if (value) {
        DoConnect();
    } else {
        // Datasets release their cursors before the back end drops its connection.
        for (TDBDataSet* dataSet : std::vector<TDBDataSet*>(FDataSets)) dataSet->ConnectionClosing();
        DoDisconnect();
    }
}

void TDBConnection::Loaded() {
    TComponent::Loaded();
    if (FStreamedConnected) {
        FStreamedConnected = false;
        Open();
    }
}

void TDBConnection::AddDataSet(TDBDataSet* dataSet) { FDataSets.push_back(dataSet); }

void TDBConnection::RemoveDataSet(TDBDataSet* dataSet) {
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
}

}  // namespace vcl
