// The keyed curve tree: descent by weight values within the length
// tolerance, the leaf rules' outcomes and who owns what.

#include <gtest/gtest.h>

#include <vector>

#include "geometry/curves/line_segment.h"
#include "predraft/sn_tree.h"

namespace tree_test {

namespace {

// Items that count their destruction.
int g_destroyed = 0;
struct Counted : MbLineSegment {
    // The x of the start point serves as the item's identity: the scripted rule and the order
    // checks read it back.
    explicit Counted(double x) : MbLineSegment(MbCartPoint(x, 0), MbCartPoint(x + 1, 0)) {}
    ~Counted() override { ++g_destroyed; }
};

// A scripted rule: the answer for each entry index, read from the slot's x.
std::vector<int> g_answers;
std::vector<double> g_asked;
// The held item's x is its index into g_answers, and at() throws for an item without an answer. In
// these tests 0 keeps both items, 1 merges the added item into the held one, and 2 lets the held
// one cover it.
int Scripted(MbCurve2D*& held, MbCurve2D* added) {
    (void)added;
    const double x = static_cast<MbLineSegment*>(held)->point1.x;
    g_asked.push_back(x);
    return g_answers.at(size_t(x));
}
// With no two items related, a leaf keeps each item added to it.
int Never(MbCurve2D*&, MbCurve2D*) { return 0; }

SAWeight W(std::initializer_list<double> values) {
    SAWeight w;
    for (double v : values) w.Add(v);
    return w;
}

class TreeTest : public ::testing::Test {
protected:
    // The counter and the scripts are globals shared by the tests, so they are cleared before each
    // one.
    void SetUp() override {
        g_destroyed = 0;
        g_answers.clear();
        g_asked.clear();
    }
    // As a fixture member it outlives the trees local to a test, and it owns the items still in
    // its slots.
    PArray<MbCurve2D> output{0, 1, true};
};

TEST_F(TreeTest, ValuesWithinTheToleranceShareAChildAndChildrenStayAscending) {
    ISNTree<MbCurve2D> tree(&output, Never);
    // b lies half a tolerance from a and shares its child; c lies two tolerances from a and one
    // and a half from b, so it gets its own.
    SAWeight a = W({1.0}), b = W({1.0 + 0.5 * Math::LengthEps}), c = W({1.0 + 2 * Math::LengthEps});
    tree.Add(a, new Counted(0));
    // Add empties the weight it is given, so each call needs a fresh one.
    EXPECT_TRUE(a.IsEmpty());
    tree.Add(b, new Counted(1));
    ASSERT_EQ(tree.root->children->Count(), 1u);
    tree.Add(c, new Counted(2));
    ASSERT_EQ(tree.root->children->Count(), 2u);
    EXPECT_LT((*tree.root->children)[0]->value, (*tree.root->children)[1]->value);
    EXPECT_EQ((*tree.root->children)[0]->Count(), 2u);

    ISNTree<MbCurve2D> order(&output, Never);
    // 3.0 comes twice, so eight items make seven children.
    for (double v : {5.0, 1.0, 3.0, 2.0, 4.0, 3.0, 6.0, 0.5}) {
        SAWeight w = W({v});
        order.Add(w, new Counted(v));
    }
    std::vector<double> values;
    for (auto* child : *order.root->children) values.push_back(child->value);
    EXPECT_EQ(values, (std::vector<double>{0.5, 1, 2, 3, 4, 5, 6}));
}

TEST_F(TreeTest, AnEmptyWeightLandsInTheRootAndUnrelatedItemsKeepTheirOrder) {
    ISNTree<MbCurve2D> tree(&output, Never);
    for (int i = 0; i < 3; ++i) {
        SAWeight w;
        tree.Add(w, new Counted(i));
    }
    ASSERT_EQ(tree.root->Count(), 3u);
    EXPECT_EQ(tree.root->children, nullptr);
    for (uint32_t i = 0; i < 3; ++i) {
        // A node holds indices into the output, not the items themselves.
        EXPECT_EQ((*tree.root)[i], i);
        EXPECT_EQ(static_cast<MbLineSegment*>(output[i])->point1.x, double(i));
    }
}

TEST_F(TreeTest, UnionsChainFromTheNewestEntryAndDetachTheAbsorbed) {
    {
        ISNTree<MbCurve2D> tree(&output, Scripted);
        g_answers = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            SAWeight w = W({7.0});
            tree.Add(w, new Counted(i));
        }
        // Entry 2 is asked first and takes in the added item. The union then meets entry 1 (answer
        // 0) and entry 0 (answer 1), which absorbs it, so 0 and 1 remain.
        g_answers = {1, 0, 1};
        SAWeight w = W({7.0});
        tree.Add(w, new Counted(9));
        ISNTreeNode<MbCurve2D>* leaf = (*tree.root->children)[0];
        EXPECT_EQ(g_destroyed, 1); // the added item
        ASSERT_EQ(leaf->Count(), 2u);
        EXPECT_EQ((*leaf)[0], 0u);
        EXPECT_EQ((*leaf)[1], 1u);
        // The slot is emptied but not removed, which keeps the other indices valid.
        EXPECT_EQ(output[2], nullptr);
        ASSERT_NE(leaf->discarded, nullptr);
        EXPECT_EQ(leaf->discarded->Count(), 1u);
    }
    // The tree's end destroys the discarded item only.
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_NE(output[0], nullptr);
    EXPECT_NE(output[1], nullptr);
}

TEST_F(TreeTest, ACoveringItemClosesTheLeaf) {
    ISNTree<MbCurve2D> tree(&output, Scripted);
    g_answers = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        SAWeight w = W({7.0, 1.0});
        tree.Add(w, new Counted(i));
    }
    g_answers = {0, 2, 0};
    g_asked.clear();
    SAWeight w = W({7.0, 1.0});
    tree.Add(w, new Counted(9));
    EXPECT_EQ(g_asked, (std::vector<double>{2, 1}));
    // Two weight values put the leaf two levels below the root.
    ISNTreeNode<MbCurve2D>* leaf = (*(*tree.root->children)[0]->children)[0];
    EXPECT_TRUE(leaf->closed);
    ASSERT_EQ(leaf->Count(), 1u);
    EXPECT_EQ((*leaf)[0], 1u);
    EXPECT_EQ(output[0], nullptr);
    EXPECT_EQ(output[2], nullptr);
    EXPECT_EQ(g_destroyed, 1);
    g_asked.clear();
    SAWeight again = W({7.0, 1.0});
    tree.Add(again, new Counted(5));
    // A closed leaf destroys a later item without asking the rule.
    EXPECT_TRUE(g_asked.empty());
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(output.Count(), 3u);
}

} // namespace

}  // namespace tree_test
