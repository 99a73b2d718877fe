#pragma once

// ISNTree: a search tree that sorts items by a short key of real numbers, the
// weight, and lets a leaf rule decide what happens when an item lands beside
// items of an equal weight (every value equal within Math::LengthEps).
//
// Each level stands for one position of the weight: a node's children are the
// distinct values met at that position, in strictly ascending order. The node
// reached when the weight is used up is a leaf; it holds the indexes of its
// items in an output array shared by every tree of one filter. The items stay
// in that array; a leaf only remembers where.
//
// Ownership: a tree owns its root, a node its children and its discard list,
// and the discard list its items. An item handed to ISNTree::Add belongs to the
// tree from then on: it ends in the output array (then it is the array's), in a
// discard list, or destroyed.

#include <cmath>
#include <cstdint>

#include "geometry/curves/math_tolerances.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

// The weight of an item, consumed front first.
class SAWeight : public SArray<double> {
public:
    SAWeight() : SArray<double>(0, 1) {}
    // Takes the first value away.
    double TakeFirst() {
        const double v = (*this)[0];
        RemoveAt(0);
        return v;
    }
};

// Results of a leaf rule.
enum SNUnite : int {
    sn_Unrelated = 0, // the added item is left as it was
    sn_United = 1,    // the held item (as now in its slot) includes the added one
    sn_Covered = 2,   // the held item covers every item that can come to the leaf
};

// Comparison of two weight values: 0 equal within LengthEps, else -1 or +1 as x
// is smaller or greater than v.
inline int SNCompare(double x, double v) {
    if (std::fabs(x - v) < Math::LengthEps) return 0;
    return x < v ? -1 : 1;
}

template <class T>
class ISNTreeNode : public SArray<unsigned int> {
public:
    // The leaf rule: the slot of a held item and the added item.
    using UniteFunc = int (*)(T*& held, T* added);

    // The root of a tree.
    ISNTreeNode(PArray<T>* out, UniteFunc rule) : SArray<unsigned int>(0, 1), output(out), unite(rule) {}
    // A child of parent that the value v leads to.
    ISNTreeNode(ISNTreeNode* par, double v)
        : SArray<unsigned int>(0, 1), output(par->output), value(v), parent(par), unite(par->unite) {}
    ISNTreeNode(const ISNTreeNode&) = delete;
    ISNTreeNode& operator=(const ISNTreeNode&) = delete;
    ~ISNTreeNode() override {
        delete children;
        delete discarded;
    }

    void Add(SAWeight& weight, T* item) {
        ISNTreeNode* node = this;
        while (!weight.IsEmpty()) node = node->ChildFor(weight.TakeFirst());
        if (node->closed)
            delete item;
        else
            node->AddToLeaf(item);
    }

    ISNTreeNode* AddChild(double v) {
        ISNTreeNode* child = new ISNTreeNode(this, v);
        Children().Add(child);
        return child;
    }

    ISNTreeNode* InsertChild(double v, uint32_t index) {
        ISNTreeNode* child = new ISNTreeNode(this, v);
        PArray<ISNTreeNode>& list = Children();
        list.InsertAt(index > list.Count() ? list.Count() : index, child);
        return child;
    }

    void AddToLeaf(T* item) {
        T* carried = item;
        int merged = -1;
        int cover = -1;
        int outcome = sn_Unrelated;
        for (int n = int(Count()) - 1; n >= 0; --n) {
            const int r = unite(GetItemSlot(uint32_t(n)), carried);
            if (r == sn_United) {
                if (merged < 0)
                    delete carried;
                else
                    DetachItem(uint32_t(merged));
                carried = GetItemSlot(uint32_t(n));
                merged = n;
                outcome = sn_United;
            } else if (r == sn_Covered) {
                cover = n;
                outcome = sn_Covered;
                break;
            }
        }
        if (outcome == sn_Covered) {
            closed = true;
            for (int n = int(Count()) - 1; n >= 0; --n)
                if (n != cover) DetachItem(uint32_t(n));
            if (merged < 0) delete item;
        } else if (outcome == sn_Unrelated) {
            output->Add(item);
            SArray<unsigned int>::Add(output->Count() - 1);
        }
    }

    T*& GetItemSlot(uint32_t entry) { return (*output)[(*this)[entry]]; }

    void DetachItem(uint32_t entry) {
        T*& slot = GetItemSlot(entry);
        T* item = slot;
        slot = nullptr;
        if (!discarded) discarded = new PArray<T>(0, 1, true);
        discarded->Add(item);
        RemoveAt(entry);
    }

    PArray<T>* discarded = nullptr;
    PArray<T>* output;
    double value = 0.0;
    ISNTreeNode* parent = nullptr;
    PArray<ISNTreeNode>* children = nullptr;
    UniteFunc unite;
    uint8_t closed = 0;

private:
    PArray<ISNTreeNode>& Children() {
        if (!children) children = new PArray<ISNTreeNode>(0, 1, true);
        return *children;
    }

    // The child for the value v, made where it belongs when there is none.
    ISNTreeNode* ChildFor(double v) {
        if (!children || children->Count() == 0) return AddChild(v);
        PArray<ISNTreeNode>& list = *children;
        const uint32_t count = list.Count();
        const int first = SNCompare(list[0]->value, v);
        if (first > 0) return InsertChild(v, 0);
        if (first == 0) return list[0];
        const int last = SNCompare(list[count - 1]->value, v);
        if (last < 0) return AddChild(v);
        if (last == 0) return list[count - 1];
        if (count == 2) return InsertChild(v, 1);
        uint32_t lo = 0, hi = count - 1;
        while (lo + 1 < hi) {
            const uint32_t mid = (lo + hi) / 2;
            const int c = SNCompare(list[mid]->value, v);
            if (c == 0) return list[mid];
            if (c < 0)
                lo = mid;
            else
                hi = mid;
        }
        return InsertChild(v, hi);
    }
};

template <class T>
class ISNTree {
public:
    using UniteFunc = typename ISNTreeNode<T>::UniteFunc;

    ISNTree(PArray<T>* out, UniteFunc rule) : output(out), unite(rule) {}
    ISNTree(const ISNTree&) = delete;
    ISNTree& operator=(const ISNTree&) = delete;
    ~ISNTree() { delete root; }

    // Sorts the item in by its weight, which is used up.
    void Add(SAWeight& weight, T* item) {
        if (!root) root = new ISNTreeNode<T>(output, unite);
        root->Add(weight, item);
    }

    PArray<T>* output;
    ISNTreeNode<T>* root = nullptr;
    UniteFunc unite;
};
