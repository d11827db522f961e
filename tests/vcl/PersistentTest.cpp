/*
 * Exercises copying between objects through Assign, and finding classes and their properties by
 * name at run time. The registry test registers two classes first, because its later lookups and
 * the name clash rely on those entries. Unknown names are tried both ways: GetClass answers null,
 * FindClass raises.
 */
#include <gtest/gtest.h>

#include "support/FormFixtures.h"
#include "vcl/ClassRegistry.h"
#include "vcl/StringList.h"

using namespace vcl;
using namespace brevix::test;

TEST(Persistent, AssignTakesWhatItKnowsAndRefusesTheRest) {
    TStringList source{"a", "b"};
    TStringList dest;
    const TPersistent& asPersistent = source;
    dest.Assign(asPersistent);
    EXPECT_EQ(dest.Texts(), (std::vector<std::string>{"a", "b"}));

    TLook look;
    try {
        dest.Assign(look);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TLook to a TStringList");
    }
    // The refused Assign must leave the two strings copied earlier in place.
    EXPECT_EQ(dest.Count(), 2);
}

TEST(ClassRegistry, FindsRegisteredClassesByName) {
    RegisterClasses({&TGadget::StaticClassInfo(), &TItem::StaticClassInfo()});
    RegisterClass(TGadget::StaticClassInfo());  // again: harmless
    EXPECT_EQ(GetClass("tgadget"), &TGadget::StaticClassInfo());
    EXPECT_EQ(&FindClass("TItem"), &TItem::StaticClassInfo());
    EXPECT_EQ(GetClass("TNope"), nullptr);
    try {
        FindClass("TNope");
        FAIL() << "no error";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TNope not found");
    }
    // Same name as the registered class but a different TClassInfo object, so this is a clash and
    // not a repeat: it raises, and the first registration stays.
    const TClassInfo impostor("TGadget", &TComponent::StaticClassInfo(), {});
    EXPECT_THROW(RegisterClass(impostor), EFilerError);
    EXPECT_EQ(GetClass("TGadget"), &TGadget::StaticClassInfo());

    // Inherited properties come first; lookups ignore case.
    const auto props = TGadget::StaticClassInfo().AllProperties();
    ASSERT_FALSE(props.empty());
    EXPECT_EQ(props.front()->Name, "Name");
    // FindProperty takes a single property name, so a dotted path finds nothing.
    EXPECT_EQ(TGadget::StaticClassInfo().FindProperty("look.size"), nullptr);
    EXPECT_EQ(TGadget::StaticClassInfo().FindProperty("SIZE")->Kind, pkInteger);
    EXPECT_TRUE(TGadget::StaticClassInfo().InheritsFrom(TPersistent::StaticClassInfo()));
}
