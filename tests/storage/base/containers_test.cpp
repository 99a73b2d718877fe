// The container family: growth rule, bytewise items, sorted search, ownership.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "storage/containers/containers.h"

namespace containers_test {

namespace {

// Drives the containers through small sequences of calls whose results were worked out by hand,
// and compares contents, counts and capacities after each step. Capacity is checked as closely as
// content, because growth, reserving and trimming each follow their own rule. Ownership is
// observed through items that write their id to a log when destroyed, so the log shows both which
// items were deleted and in what order. Such a log has to be declared before the items and
// containers that write to it, since locals are destroyed in reverse order. The sorted arrays are
// also compared with a plain linear scan.
std::vector<uint32_t> CapacitiesWhileAdding(uint16_t delta, uint32_t upTo) {
    SArray<int> a(0, delta);
    std::vector<uint32_t> seen;
    for (uint32_t i = 0; i < upTo; ++i) {
        a.Add(int(i));
        // Only changes are recorded, so the result lists each capacity once, in the order reached.
        if (seen.empty() || seen.back() != a.Capacity()) seen.push_back(a.Capacity());
    }
    return seen;
}

TEST(GrowthRule, StepsByDelta) {
    // With a delta of 1 the step is an eighth of the count, but at least 4: at 40 items it becomes
    // 5, giving 45 and then 50.
    EXPECT_EQ(CapacitiesWhileAdding(1, 50),
              (std::vector<uint32_t>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 45, 50}));
    // A delta of 2 is still below the minimum step and changes nothing, while 3 and 16 are used as
    // they are.
    EXPECT_EQ(CapacitiesWhileAdding(2, 50), CapacitiesWhileAdding(1, 50));
    EXPECT_EQ(CapacitiesWhileAdding(16, 50), (std::vector<uint32_t>{16, 32, 48, 64}));
    EXPECT_EQ(CapacitiesWhileAdding(3, 7), (std::vector<uint32_t>{3, 6, 9}));
    // 8191 / 8 rounds down to 1023, and 8192 / 8 reaches the cap of 1024. A larger delta, such as
    // 2000, overrides the cap.
    EXPECT_EQ(z5containers::GrowthStep(8191, 1), 1023u);
    EXPECT_EQ(z5containers::GrowthStep(8192, 1), 1024u);
    EXPECT_EQ(z5containers::GrowthStep(1000000, 1), 1024u);
    EXPECT_EQ(z5containers::GrowthStep(1000000, 2000), 2000u);
}

TEST(GrowthRule, LargeArrayGrowsByAtMost1024) {
    SArray<int> a;
    uint32_t last = 0;
    for (int i = 0; i < 20000; ++i) {
        a.Add(i);
        if (a.Capacity() != last) {
            EXPECT_LE(a.Capacity() - last, 1024u);
            last = a.Capacity();
        }
    }
    // The block has moved many times by now, so this checks that each move kept the items.
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(a[uint32_t(i)], i);
}

TEST(SArrayTest, ReserveOnlyBeyondTheStep) {
    SArray<int> a(4);
    a.Add(1);
    a.Add(2); // 2 free; step 4
    a.Reserve(6);
    EXPECT_EQ(a.Capacity(), 4u) << "n within free + step changes nothing";
    // 7 exceeds the 2 free places plus the step of 4, so the capacity becomes 2 + 7 = 9.
    a.Reserve(7);
    EXPECT_EQ(a.Capacity(), 9u) << "exactly count + n";
    // Unlike Reserve, this ignores the step: 7 places are free, 8 are wanted, and the capacity
    // becomes 2 + 8 = 10.
    a.ReserveExact(8);
    EXPECT_EQ(a.Capacity(), 10u);
    // Adjust gives up all spare room, leaving the capacity equal to the count.
    a.Adjust();
    EXPECT_EQ(a.Capacity(), 2u);
    EXPECT_EQ(a.Count(), 2u);
}

TEST(SArrayTest, ReallocItemsCountRules) {
    SArray<int> a;
    for (int i = 0; i < 10; ++i) a.Add(i);
    // Without clearing, the first five of the ten items survive and the rest are cut off.
    a.ReallocItems(5, false);
    EXPECT_EQ(a.Count(), 5u);
    EXPECT_EQ(a.Capacity(), 5u);
    a.ReallocItems(5, true);
    EXPECT_EQ(a.Count(), 0u) << "same capacity, clear still empties";
    a.Add(1);
    a.ReallocItems(20, true);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Capacity(), 20u);
    // A capacity of zero gives the block up altogether, so there is no address left.
    a.SetCapacity(0, true);
    EXPECT_EQ(a.GetAddr(), nullptr);
}

TEST(SArrayTest, InsertFindRemove) {
    SArray<int> a;
    a.Add(10);
    a.Add(30);
    a.InsertAt(1, 20);
    a.InsertAt(3, 40); // at the count: appends
    // The item comes first and the index second: 5 goes in after index 0, that is, after 10.
    a.InsertAfter(5, 0);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{10, 5, 20, 30, 40}));
    // InsertBefore looks for an equal item, not an index; when there is none it inserts nothing
    // and returns null.
    EXPECT_EQ(a.InsertBefore(99, 1), nullptr);
    ASSERT_NE(a.InsertBefore(30, 25), nullptr);
    EXPECT_EQ(a.Find(25), 3);
    EXPECT_TRUE(a.IsExist(40));
    // RemoveItem returns the index the item had, or -1 when it is absent.
    EXPECT_EQ(a.RemoveItem(5), 1);
    EXPECT_EQ(a.RemoveItem(5), -1);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{10, 20, 25, 30, 40}));

    EXPECT_EQ(a.AppendItems(0), nullptr);
    EXPECT_EQ(a.Count(), 5u);
    int* more = a.AppendItems(2);
    // The new items are written through the returned pointer before the next call, which may move
    // the block.
    more[0] = 50;
    more[1] = 60;
    EXPECT_EQ(a.Count(), 7u);
    EXPECT_EQ(a.Capacity(), 8u) << "room enough: no growth";
    // 7 + 3 items need 10 places. The usual step from 8 would have given 12.
    a.AppendItems(3);
    EXPECT_EQ(a.Capacity(), 10u) << "exact growth";
}

TEST(SArrayTest, InsertCopiesIsThatManyInsertionsAtOnePlace) {
    // The places are the start, the middle and the end of five items. Up to three copies fit the
    // capacity of 8, while nine force the block to grow.
    for (uint32_t at : {0u, 2u, 5u})
        for (uint32_t n : {0u, 1u, 3u, 9u}) {
            SArray<int> once, each;
            for (int i = 0; i < 5; ++i) {
                once.Add(i);
                each.Add(i);
            }
            for (uint32_t q = 0; q < n; ++q) each.InsertAt(at, 7);
            int* first = once.InsertCopies(at, n, 7);
            // Inserting no copies returns null, not the address of the place.
            EXPECT_EQ(first, n ? once.GetAddr() + at : nullptr) << at << " " << n;
            EXPECT_EQ(std::vector<int>(once.begin(), once.end()), std::vector<int>(each.begin(), each.end()))
                << at << " " << n;
        }
    SArray<int> a;
    for (int i = 0; i < 4; ++i) a.Add(i + 100); // full
    a.InsertCopies(1, 2, a[3]);                 // the item lives in the moving block
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{100, 103, 103, 101, 102, 103}));
}

TEST(SArrayTest, AddOfOwnItemSurvivesGrowth) {
    SArray<int> a;
    for (int i = 0; i < 4; ++i) a.Add(i + 100);
    a.Add(a[0]); // full: the block moves while the item is copied
    // Five items in eight places do not grow here, but the shift moves the source item itself from
    // index 4 to 5, so its value must be taken before the shift.
    a.InsertAt(0, a[4]);
    EXPECT_EQ(a[5], 100);
    EXPECT_EQ(a[0], 100);
}

TEST(SArrayTest, CopyAssignFillAddArraySort) {
    SArray<double> a(0, 16);
    a.Fill(3, 1.5);
    EXPECT_EQ(a.Count(), 3u);
    SArray<double> b(a);
    // The copy takes over the delta as well as the items.
    EXPECT_EQ(b.Delta(), 16);
    EXPECT_EQ(b.Count(), 3u);
    b.Add(-2.0);
    a = b;
    EXPECT_EQ(a.Count(), 4u);
    // The array is its own source, so the number of items to add must be fixed before the count
    // changes: 4 become 8.
    a.AddArray(a);
    EXPECT_EQ(a.Count(), 8u);
    // The comparison returns a negative, zero or positive number as for qsort, and the two -2.0
    // come to the front.
    a.Sort([](const double* x, const double* y) { return *x < *y ? -1 : *x > *y ? 1 : 0; });
    EXPECT_EQ(a[0], -2.0);
    EXPECT_EQ(a[1], -2.0);
    EXPECT_EQ(a[7], 1.5);
}

// A value with a tolerance, as parameter values are compared.
struct Tol {
    double v;
    // Less means less by more than the tolerance, so two values that are equal under the operator
    // below are never less than each other.
    bool operator<(const Tol& o) const { return o.v - 2e-7 > v; }
    bool operator==(const Tol& o) const { return std::fabs(v - o.v) <= 2e-7; }
};

TEST(SSArrayTest, UniqueInsertionWithTolerance) {
    SSArray<Tol> a;
    int index = -1;
    EXPECT_NE(a.AddUnique({1.0}, index), nullptr);
    EXPECT_NE(a.AddUnique({3.0}, index), nullptr);
    EXPECT_NE(a.AddUnique({2.0}, index), nullptr);
    EXPECT_EQ(index, 1);
    // The value lies 1e-7 from 2.0, within the tolerance, so it is refused and index names the
    // item already there.
    EXPECT_EQ(a.AddUnique({2.0 + 1e-7}, index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(a.Count(), 3u);
    // 3e-7 is beyond the tolerance, so the value counts as new and goes between 2.0 and 3.0.
    EXPECT_NE(a.Add({2.0 + 3e-7}, index), nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(a.Count(), 4u);
}

TEST(SSArrayTest, SearchCasesMatchALinearScan) {
    // Every value 0..21 against sorted arrays of the odd numbers of every
    // length up to 10: Find, FindPlace and AddUnique agree with a linear scan.
    for (int n = 0; n <= 10; ++n) {
        for (int v = 0; v <= 21; ++v) {
            SSArray<int> a;
            for (int k = 0; k < n; ++k) a.AddUnique(2 * k + 1);
            ASSERT_EQ(a.Count(), uint32_t(n));
            int place = 0;
            while (place < n && 2 * place + 1 < v) ++place;
            // place is the number of items below v. For n = 3 and v = 4 the items are 1, 3, 5, so
            // place is 2 and v is absent.
            bool present = place < n && 2 * place + 1 == v;
            // Starts as the wrong answer, so the check fails if FindPlace leaves it unset.
            bool found = !present;
            EXPECT_EQ(a.FindPlace(v, found), place) << n << " " << v;
            EXPECT_EQ(found, present);
            EXPECT_EQ(a.Find(v), present ? place : -1);
            int index = -1;
            // Comes after the searches because it inserts v when absent; index is the same place
            // either way.
            EXPECT_EQ(a.AddUnique(v, index) == nullptr, present);
            EXPECT_EQ(index, place);
            for (uint32_t k = 1; k < a.Count(); ++k) ASSERT_LT(a[k - 1], a[k]);
        }
    }
}

struct Tracked {
    explicit Tracked(std::vector<int>* log, int id) : log(log), id(id) {}
    // Virtual, so that deleting a derived item through a Tracked pointer runs its own destructor
    // too.
    virtual ~Tracked() { log->push_back(id); }
    bool operator<(const Tracked& o) const { return id < o.id; }
    bool operator==(const Tracked& o) const { return id == o.id; }
    std::vector<int>* log;
    int id;
};

TEST(RPArrayTest, InsertionClampsAndKeepsOrder) {
    // Only the addresses matter here; the array neither reads nor deletes the integers.
    int x[6];
    RPArray<int> a;
    a.InsertAfter(&x[0], 7); // empty: appends
    a.InsertAt(99, &x[2]);   // beyond the count: appends
    a.InsertAfter(&x[1], 0);
    a.InsertAfter(&x[3], 99); // above the last: after the last
    RPArray<int> b;
    b.Add(&x[4]);
    b.Add(&x[5]);
    // The whole of b goes in before index 1, in its own order, giving 0, 4, 5, 1, 2, 3.
    a.InsertArray(b, 1);
    std::vector<int*> got(a.begin(), a.end());
    EXPECT_EQ(got, (std::vector<int*>{&x[0], &x[4], &x[5], &x[1], &x[2], &x[3]}));
    EXPECT_EQ(a.IndexOf(&x[5]), 2);
    EXPECT_TRUE(a.Remove(&x[5]));
    EXPECT_FALSE(a.Remove(&x[5]));
    // Inserting the array into itself doubles the five items left after the removal.
    a.InsertArray(a, 0);
    EXPECT_EQ(a.Count(), 10u);
    a.DetachAll();
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Capacity() >= 10u, true);
}

struct PArrayCase {
    bool owns;
    int del;
    bool deletes;
};

TEST(PArrayTest, FlushDeletesExactlyByDelType) {
    // DelDefault follows the array's ownership, DelForget never deletes, and DelAlways deletes
    // even borrowed items.
    const PArrayCase cases[] = {
        {true, DelDefault, true},   {true, DelForget, false},  {true, DelAlways, true},
        {false, DelDefault, false}, {false, DelForget, false}, {false, DelAlways, true},
    };
    for (const PArrayCase& c : cases) {
        std::vector<int> log;
        std::vector<Tracked*> items;
        {
            PArray<Tracked> a(0, 1, c.owns);
            for (int i = 0; i < 3; ++i) {
                items.push_back(new Tracked(&log, i));
                a.Add(items.back());
            }
            // A null entry must pass through Flush without harm and adds nothing to the log.
            a.Add(nullptr);
            a.Flush(c.del);
            EXPECT_EQ(a.Count(), 0u);
        }
        if (c.deletes) {
            EXPECT_EQ(log, (std::vector<int>{0, 1, 2})) << c.owns << c.del;
        } else {
            EXPECT_TRUE(log.empty()) << c.owns << c.del;
            // The items were not deleted by the array, so the test frees them, after the log has
            // been checked.
            for (Tracked* t : items) delete t;
        }
    }
}

TEST(PArrayTest, DestructorDeletesOnlyWhenOwning) {
    std::vector<int> log;
    Tracked kept(&log, 9);
    {
        PArray<Tracked> borrowed(0, 1, false);
        borrowed.Add(&kept);
    }
    {
        PArray<Tracked> owning;
        owning.Add(new Tracked(&log, 1));
        owning.Add(new Tracked(&log, 2));
    }
    // kept is still alive here, so its 9 would be in the log only if the borrowing array had
    // deleted it.
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(PArrayTest, SetSizeDeletesTheTailLastFirst) {
    std::vector<int> log;
    PArray<Tracked> a;
    for (int i = 0; i < 5; ++i) a.Add(new Tracked(&log, i));
    a.SetSize(2, false);
    EXPECT_EQ(log, (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(a.Count(), 2u);
    EXPECT_EQ(a.Capacity(), 2u);

    std::vector<int> log2;
    std::vector<Tracked> store;
    // Reserved up front so that the vector never moves its items: b holds their addresses, and a
    // move would destroy the old copies and log them.
    store.reserve(4);
    PArray<Tracked> b(0, 1, false);
    for (int i = 0; i < 4; ++i) {
        store.emplace_back(&log2, i);
        b.Add(&store.back());
    }
    b.SetSize(1, false);
    EXPECT_EQ(b.Count(), 1u);
    b.SetSize(0, false);
    store.clear();
    EXPECT_EQ(log2.size(), 4u) << "the borrowed items die with their owner only";
}

// Records whether its owner names it as the item being deleted.
struct Watcher : Tracked {
    Watcher(std::vector<int>* log, int id, PArray<Tracked>* owner) : Tracked(log, id), owner(owner) {}
    // Runs while the owner is deleting the item, when the owner must still name it.
    ~Watcher() override { sawSelf = owner->ItemBeingDeleted() == this; }
    PArray<Tracked>* owner;
    // Static, because the item no longer exists when the test reads the answer.
    static inline bool sawSelf = false;
};

TEST(PArrayTest, DetachAndItemBeingDeleted) {
    std::vector<int> log;
    PArray<Tracked> a;
    a.Add(new Tracked(&log, 0));
    a.Add(new Watcher(&log, 1, &a));
    Tracked* first = a[0];
    // With DelForget the item is handed back and the caller must delete it; with DelDefault,
    // below, the owning array deletes it and returns null.
    EXPECT_EQ(a.Detach(first, DelForget), first);
    delete first;
    EXPECT_EQ(a.DetachAt(0, DelDefault), nullptr);
    EXPECT_TRUE(Watcher::sawSelf);
    // The mark is withdrawn once the deletion is over.
    EXPECT_EQ(a.ItemBeingDeleted(), nullptr);
    EXPECT_EQ(a.Detach(first), nullptr) << "absent";
}

TEST(SPArrayTest, SortedOwningArray) {
    std::vector<int> log;
    {
        SPArray<Tracked> a;
        for (int id : {5, 1, 3}) EXPECT_NE(a.Add(new Tracked(&log, id)), nullptr);
        Tracked dup(&log, 3);
        int index = -1;
        // An equal item is refused and stays the caller's, which matters as dup lives on the
        // stack. index gives the place of the item already there.
        EXPECT_EQ(a.Add(&dup, index), nullptr);
        EXPECT_EQ(index, 1);
        EXPECT_EQ(a[0]->id, 1);
        EXPECT_EQ(a[2]->id, 5);
        EXPECT_EQ(a.Find(Tracked(&log, 5)), 2);
        bool found = true;
        // 4 would go between 3 and 5, at index 2.
        EXPECT_EQ(a.FindPlace(Tracked(&log, 4), found), 2);
        EXPECT_FALSE(found);
        // Drops the 5 and 4 logged by the temporaries. dup is declared after the array and is
        // destroyed before it, so its 3 leads the log.
        log.clear();
    }
    // The two temporaries and dup, then the three owned items in order.
    EXPECT_EQ(log, (std::vector<int>{3, 1, 3, 5}));
}

TEST(FDPArrayTest, DeleterDecidesOwnership) {
    static std::vector<int> passed;
    passed.clear();
    // The plus turns the lambda into a plain function pointer, which works only without captures;
    // hence the static vector.
    auto deleter = +[](int* p) { passed.push_back(*p); };
    int v[3] = {7, 8, 9};
    {
        FDPArray<int> a(0, 1, deleter);
        for (int& x : v) a.Add(&x);
        // Forgetting 7 bypasses the deleter. 8 is passed to it by the next call and 9 by the
        // destructor.
        EXPECT_EQ(a.DetachAt(0, DelForget), &v[0]);
        EXPECT_EQ(a.DetachAt(0, DelDefault), nullptr);
    }
    EXPECT_EQ(passed, (std::vector<int>{8, 9}));
    passed.clear();
    {
        FDPArray<int> none;
        none.Add(&v[0]);
        // Without a deleter even DelAlways only empties the array.
        none.Flush(DelAlways);
        EXPECT_EQ(none.Count(), 0u);
        none.Add(&v[1]);
        // A deleter given with the call serves that call alone, though the array has none.
        EXPECT_EQ(none.DetachAt(0, deleter), nullptr);
    }
    EXPECT_EQ(passed, (std::vector<int>{8}));
}

TEST(PIArrayTest, ForEachAndFirstThat) {
    struct Item {
        int v;
    };
    PIArray<Item> a;
    for (int i = 0; i < 5; ++i) a.Add(new Item{i * 10});
    int sum = 0;
    a.ForEach([&](Item* it) { sum += it->v; });
    EXPECT_EQ(sum, 100);
    auto is = [](Item* it, int want) { return it->v == want; };
    EXPECT_EQ(a.FirstThat(is, 30), 3);
    // The third argument is where the search starts; 30 is at index 3 and is missed from 4 on.
    EXPECT_EQ(a.FirstThat(is, 30, 4), -1);
    // The count is read anew before each call: removing while walking stops early.
    int calls = 0;
    a.ForEach([&](Item*) {
        ++calls;
        // Five items shrink to 4, 3 and 2 during the calls for indices 0, 1 and 2; index 3 is then
        // past the end, so there are three calls.
        delete a.DetachAt(a.Count() - 1, DelForget);
    });
    EXPECT_EQ(calls, 3);
}

TEST(Array2Test, ColumnsAndRows) {
    Array2<double> m(2, 3);
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t j = 0; j < 3; ++j) m.SetElem(i, j, 10.0 * i + j + 1);
    // The rows 1 2 3 and 11 12 13 become 1 0 2 3 and 11 0 12 13: the new column is zero and the
    // rest move right.
    m.InsertColumn(1);
    ASSERT_EQ(m.Columns(), 4u);
    EXPECT_EQ(m(0, 0), 1);
    EXPECT_EQ(m(0, 1), 0);
    EXPECT_EQ(m(0, 2), 2);
    EXPECT_EQ(m(1, 3), 13);
    // An index past the last column appends a zero column.
    m.InsertColumn(7);
    EXPECT_EQ(m.Columns(), 5u);
    EXPECT_EQ(m(1, 4), 0);
    // Takes out the column holding 3 and 13, so the appended zeros move to index 3.
    m.RemoveColumn(3);
    EXPECT_EQ(m.Columns(), 4u);
    EXPECT_EQ(m(1, 3), 0);
    EXPECT_EQ(m(1, 2), 12);

    Array2<double> s(2, 2);
    s.SetZero();
    s(0, 0) = 1;
    s(1, 1) = 4;
    s.InsertRow(0);
    EXPECT_EQ(s.Rows(), 3u);
    EXPECT_EQ(s(0, 0), 0);
    EXPECT_EQ(s(0, 1), 0);
    EXPECT_EQ(s(1, 0), 1);
    EXPECT_EQ(s(2, 1), 4);
    // Unlike insertion, removal with an index out of range does nothing.
    s.RemoveRow(5);
    EXPECT_EQ(s.Rows(), 3u);
    s.RemoveRow(0);
    // Growing by a row keeps the elements already there; only the new row's presence is checked,
    // not its values.
    s.SetSize(3, 2);
    EXPECT_NE(s.Row(2), nullptr);
    EXPECT_EQ(s(0, 0), 1);
    EXPECT_EQ(s(1, 1), 4);

    Array2<double> c(s);
    EXPECT_EQ(c.Rows(), 3u);
    EXPECT_EQ(c(1, 1), 4);
    c.SetSize(0, 0);
    EXPECT_EQ(c.Rows(), 0u);
    EXPECT_EQ(c.Columns(), 0u);

    Array2<int> empty;
    // With no rows there is nothing to add a column to, so the count stays zero.
    empty.AddColumn();
    empty.InsertColumn(0);
    EXPECT_EQ(empty.Columns(), 0u);
    // The row index is clamped, and the row is counted although it has no elements and thus no
    // address.
    empty.InsertRow(3);
    EXPECT_EQ(empty.Rows(), 1u);
    EXPECT_EQ(empty.Row(0), nullptr);
}

TEST(ListTest, InsertDetachFlush) {
    std::vector<int> log;
    Tracked* t[4];
    for (int i = 0; i < 4; ++i) t[i] = new Tracked(&log, i);
    List<Tracked> list;
    list.Insert(t[0]);
    list.Insert(t[2]);
    // The second argument is the item to insert after, so 1 goes between 0 and 2.
    list.Insert(t[1], t[0]);
    Tracked stranger(&log, 99);
    list.Insert(t[3], &stranger); // after an item not in the list: appends
    std::vector<int> order;
    for (LIterator<Tracked> it(list); !it.AtEnd(); it.Next()) order.push_back(it.Current()->id);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(list.Tail()->item, t[3]);
    EXPECT_EQ(list.PrevNode(list.Head()), nullptr);
    EXPECT_EQ(list.PrevNode(list.Tail())->item, t[2]);

    // Detaching does not delete the item, and the tail must step back to the one before it.
    EXPECT_TRUE(list.Detach(t[3]));
    EXPECT_EQ(list.Tail()->item, t[2]);
    EXPECT_FALSE(list.IsExist(t[3]));
    delete t[3];
    list.InsertHead(t[3] = new Tracked(&log, 4));
    EXPECT_EQ(list.Head()->item->id, 4);
    EXPECT_EQ(list.Count(), 4);

    log.clear();
    // The items survive and can be inserted again below.
    list.Flush(DelForget);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(list.Head(), nullptr);
    list.Insert(t[0]);
    list.Insert(t[1]);
    list.Insert(t[2]);
    list.Insert(t[3]);
    // The list owns its items by default and deletes them from head to tail. The last is 4, the
    // item that replaced 3.
    list.Flush(DelDefault);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 4}));

    LIterator<Tracked> it(list);
    EXPECT_EQ(it.Current(), nullptr);
}

} // namespace

}  // namespace containers_test
