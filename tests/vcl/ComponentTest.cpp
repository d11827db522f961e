/*
 * Checks how components own, name and notify one another. Probe writes its own destruction and the
 * removals it is told about into a log that belongs to the test, so the order of events can be
 * compared as a list. Each log is declared before the probes on the stack that use it, because
 * their destructors still write to it. Components made with new belong to their owner, which
 * deletes them unless the test does so first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vcl/Component.h"

using namespace vcl;

namespace {
struct Probe : TComponent {
    Probe(TComponent* owner, std::vector<std::string>* log) : TComponent(owner), log(log) {}
    ~Probe() override {
        // This body runs before the TComponent destructor, so an owner logs itself before the
        // components it owns.
        if (log) log->push_back("destroy " + Name());
    }
    void Notification(TComponent* c, TOperation op) override {
        if (log && op == opRemove) log->push_back(Name() + " saw removal of " + c->Name());
        TComponent::Notification(c, op);
    }
    std::vector<std::string>* log;
};
}  // namespace

TEST(Component, OwnerDestroysOwnedComponents) {
    std::vector<std::string> log;
    auto* form = new Probe(nullptr, &log);
    form->SetName("Form");
    auto* a = new Probe(form, &log);
    a->SetName("A");
    auto* b = new Probe(form, &log);
    b->SetName("B");
    EXPECT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->FindComponent("a"), a);
    EXPECT_THROW(b->SetName("a"), Exception);
    delete form;
    // Owned components go in reverse order of creation: B, then A.
    EXPECT_EQ(log, (std::vector<std::string>{"destroy Form", "destroy B", "destroy A"}));
}

// Names are found ignoring case through renames, clearing and removal; a name freed by
// one component can be taken by another.
TEST(Component, NamesAreFoundAsTheyAreNow) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("First");
    EXPECT_EQ(owner.FindComponent("FIRST"), a);
    a->SetName("Second");
    EXPECT_EQ(owner.FindComponent("first"), nullptr);
    EXPECT_EQ(owner.FindComponent("second"), a);
    b->SetName("First");
    EXPECT_EQ(owner.FindComponent("First"), b);
    // The clash is found although b holds the name as "First", in another case.
    EXPECT_THROW(a->SetName("FIRST"), Exception);
    EXPECT_EQ(owner.FindComponent("Second"), a);  // a failed rename keeps the old name
    a->SetName("");
    EXPECT_EQ(owner.FindComponent("Second"), nullptr);
    delete b;
    EXPECT_EQ(owner.FindComponent("First"), nullptr);
    a->SetName("first");
    EXPECT_EQ(owner.FindComponent("FIRST"), a);
    // Removal notices still reach the other owned components.
    std::vector<std::string> log;
    Probe form(nullptr, nullptr);
    auto* watcher = new Probe(&form, &log);
    watcher->SetName("W");
    // A null log keeps this probe silent, so the list below holds only what the watcher saw.
    auto* gone = new Probe(&form, nullptr);
    gone->SetName("G");
    delete gone;
    EXPECT_EQ(log, (std::vector<std::string>{"W saw removal of G"}));
}

TEST(Component, RemovalNoticesReachThoseWhoAsked) {
    std::vector<std::string> log;
    Probe watcher(nullptr, &log);
    watcher.SetName("Watcher");
    {
        Probe watched(nullptr, &log);
        watched.SetName("Watched");
        // The two probes share no owner, so the notice depends on this request. It arrives after
        // the "destroy Watched" entry, while the dying component's name can still be read.
        watcher.FreeNotification(&watched);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"destroy Watched", "Watcher saw removal of Watched"}));
    // A component deleted on its own leaves its owner's list.
    Probe owner(nullptr, nullptr);
    auto* child = new Probe(&owner, nullptr);
    delete child;
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Component, StateFlags) {
    TComponent owner(nullptr);
    auto* child = new TComponent(&owner);
    owner.SetDesigning(true);
    // The child existed before the flag was set, so the owner must pass it on to components it
    // already has.
    EXPECT_TRUE(child->HasState(csDesigning));
    owner.BeginLoading();
    EXPECT_TRUE(owner.HasState(csLoading));
    owner.EndLoading();
    EXPECT_FALSE(owner.HasState(csLoading));
}
