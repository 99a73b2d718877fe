// Style ids, the base body and its stream form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "documents/libwst/lib_style.h"
#include "documents/style.h"
#include "documents/style_container.h"
#include "documents/style_id.h"
#include "storage/membuf.h"
#include "tests/documents/styles/styles_fixture.h"

namespace style_ids_test {

namespace {

TEST(StyleId, NullIdAndFields) {
    WsStyleId null = GetNullId();
    EXPECT_EQ(null.GetValue(), 0xFFFF);
    EXPECT_EQ(null.GetType(), WsStyleId::wsHiddenStyle);
    // 0xFFFF splits into a 14-bit number, 0x3FFF or 16383, and the two top bits that hold the
    // type.
    EXPECT_EQ(null.GetNumber(), 16383);
    EXPECT_TRUE(WsStyleId().IsNull());

    WsStyleId local(5, WsStyleId::wsLocalStyle);
    // The local kind sets bit 15, so number 5 is stored as 0x8000 + 5.
    EXPECT_EQ(local.GetValue(), 0x8005);
    // Ids compare as whole values: the same number of another kind differs.
    EXPECT_NE(local, WsStyleId(5, WsStyleId::wsOptionStyle));
    EXPECT_EQ(local, WsStyleId(uint16_t(0x8005)));
}

TEST(StyleClasses, RegisteredUnderTheirOwnTags) {
    // A tag taken by another class first would leave ours unregistered.
    struct Case {
        const char* name;
        const std::type_info* type;
    } cases[] = {
        {"WsStyle", &typeid(WsStyle)},
        {"WsStyleDefinition", &typeid(WsStyleDefinition)},
        {"WsStyleLibDefinition", &typeid(WsStyleLibDefinition)},
        {"WsStyleDefinitionContainer", &typeid(WsStyleDefinitionContainer)},
        {"StyleFileEntry", nullptr}, // read only: the older name of the _0 record
        {"StyleFileEntry_0", &typeid(StyleFileEntry_0)},
        {"StyleFileEntry_v", &typeid(StyleFileEntry_v)},
    };
    for (const Case& c : cases) {
        // The lookup goes by the hash of the tag; a null result ends the test here, since the next
        // check reads through the pointer.
        const TapeClass* cls = TapeClass::find(hash(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        // This compares the addresses of the type_info objects; a null type marks a tag that can
        // be read but has no class of its own to write.
        EXPECT_EQ(cls->type, c.type) << c.name;
    }
}

TEST(StyleBody, ComparisonsAtTheTolerance) {
    // 1 + 2^-23 and 1 + 2^-22 are exact in a double, so the second row lies precisely on the
    // limit, which still counts as equal, and the third lies beyond it.
    const double tol = std::ldexp(1.0, -23);
    struct Case {
        const char* a;
        double na;
        const char* b;
        double nb;
        bool equal;
    } cases[] = {
        {"thin", 1.0, "thin", 1.0, true},
        {"thin", 1.0, "thin", 1.0 + tol, true}, // exactly 2^-23 apart
        {"thin", 1.0, "thin", 1.0 + 2 * tol, false},
        {"thin", 1.0, "thick", 1.0, false},
        {"thin", 1.0, "thin", 2.0, false},
    };
    for (const Case& c : cases) {
        WsStyle a(c.a), b(c.b);
        a.number = c.na;
        b.number = c.nb;
        EXPECT_EQ(a == b, c.equal) << c.a << " " << c.nb;
        EXPECT_EQ(a != b, !c.equal) << c.a << " " << c.nb;
    }
    // IsEquivalentData passes over the number: 1.0 and 2.0 with the same name are equivalent
    // though not equal, while another name breaks both.
    WsStyle one("thin"), two("thin");
    two.number = 2.0;
    EXPECT_TRUE(one.IsEquivalentData(two));
    EXPECT_FALSE(one == two);
    WsStyle other("thick");
    EXPECT_FALSE(one.IsEquivalentData(other));
}

TEST(StyleBody, DefaultsDuplicateAndStreamRoundTrip) {
    WsStyle def;
    EXPECT_EQ(def.name, "");
    EXPECT_EQ(def.number, 1.0);
    // The source is a temporary that dies with this statement, so the copy must stand alone and
    // keep the derived class with its colour.
    std::unique_ptr<WsStyle> copy(stytest::TestStyle("red", 2.5, 7).Duplicate());
    auto* typed = dynamic_cast<stytest::TestStyle*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->color, 7);
    EXPECT_EQ(typed->number, 2.5);

    membuf image;
    {
        // The writer's scope ends before a reader opens the same image.
        writer out(image, iobuf::kModeWrite);
        out << &def;
        WsStyle named("dash");
        named.number = 3.25;
        out << &named;
        ASSERT_TRUE(out.good());
    }
    reader in(image, iobuf::kModeRead);
    WsStyle* a = nullptr;
    WsStyle* b = nullptr;
    in >> a >> b;
    ASSERT_TRUE(in.good());
    // The stream hands back raw pointers; they get owners before the next assertion, which could
    // otherwise return and leak one of them.
    std::unique_ptr<WsStyle> ownA(a), ownB(b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "");
    EXPECT_EQ(a->number, 1.0);
    EXPECT_EQ(b->name, "dash");
    EXPECT_EQ(b->number, 3.25);
}

} // namespace

}  // namespace style_ids_test
