#pragma once
// List<T>: a singly linked list of item pointers, owning its items when the
// owns flag is set; LIterator<T> walks it.
#include <cstdint>

#include "storage/containers/block.h"
#include "storage/pool.h"

// Nodes live in the arenas with the objects they hold.
template <class T>
struct ListItem {
    ListItem* next;
    T* item;

    Z5_POOLED_CLASS
};

template <class T>
class List {
public:
    explicit List(bool owns = true) : owns_(owns) {}
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    virtual ~List() { Flush(DelDefault); }

    bool Owns() const { return owns_; }
    void SetOwns(bool owns) { owns_ = owns; }
    int32_t Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    ListItem<T>* Head() const { return head_; }
    ListItem<T>* Tail() const { return tail_; }
    const ListItem<T>* NodeBeingDeleted() const { return deletingNode_; }
    const T* ItemBeingDeleted() const { return deletingItem_; }

    // Links the item behind the node holding after; without after, or when no
    // node holds it, appends at the tail.
    void Insert(T* item, const T* after = nullptr) {
        ListItem<T>* node = new ListItem<T>{nullptr, item};
        ListItem<T>* behind = after ? NodeOf(after) : nullptr;
        if (!behind) behind = tail_;
        if (!behind) {
            head_ = tail_ = node;
        } else {
            node->next = behind->next;
            behind->next = node;
            if (behind == tail_) tail_ = node;
        }
        ++count_;
    }

    // Links the item before the head.
    void InsertHead(T* item) {
        head_ = new ListItem<T>{head_, item};
        if (!tail_) tail_ = head_;
        ++count_;
    }

    // Unlinks the whole chain first, then walks it: DelAlways, or DelDefault on
    // an owning list, deletes each item; every node is freed.
    void Flush(int del = DelDefault) {
        ListItem<T>* node = head_;
        head_ = tail_ = nullptr;
        count_ = 0;
        bool deletes = del == DelAlways || (del == DelDefault && owns_);
        while (node) {
            ListItem<T>* next = node->next;
            if (deletes && node->item) {
                deletingItem_ = node->item;
                delete node->item;
                deletingItem_ = nullptr;
            }
            deletingNode_ = node;
            delete node;
            deletingNode_ = nullptr;
            node = next;
        }
    }

    // Unlinks and frees the first node holding the item (the item stays
    // alive); true when found.
    bool Detach(const T* item) {
        ListItem<T>* prev = nullptr;
        for (ListItem<T>* node = head_; node; prev = node, node = node->next) {
            if (node->item != item) continue;
            (prev ? prev->next : head_) = node->next;
            if (tail_ == node) tail_ = prev;
            --count_;
            delete node;
            return true;
        }
        return false;
    }

    bool IsExist(const T* item) const { return NodeOf(item) != nullptr; }

    // The node whose next is the given one; null for null, the head or a node
    // not in the list.
    ListItem<T>* PrevNode(const ListItem<T>* node) const {
        if (!node || node == head_) return nullptr;
        for (ListItem<T>* p = head_; p; p = p->next)
            if (p->next == node) return p;
        return nullptr;
    }

private:
    ListItem<T>* NodeOf(const T* item) const {
        for (ListItem<T>* node = head_; node; node = node->next)
            if (node->item == item) return node;
        return nullptr;
    }

    bool owns_;
    int32_t count_ = 0;
    ListItem<T>* head_ = nullptr;
    ListItem<T>* tail_ = nullptr;
    ListItem<T>* deletingNode_ = nullptr;
    T* deletingItem_ = nullptr;
};

// Walks one list: Current() is the item of the current node (null at the end),
// Next() moves on and keeps the node left as the previous one.
template <class T>
class LIterator {
public:
    explicit LIterator(const List<T>& list) : list_(&list) { Restart(); }
    virtual ~LIterator() = default;

    void Restart() {
        current_ = list_->Head();
        previous_ = nullptr;
    }
    T* Current() const { return current_ ? current_->item : nullptr; }
    ListItem<T>* CurrentNode() const { return current_; }
    ListItem<T>* PreviousNode() const { return previous_; }
    bool AtEnd() const { return current_ == nullptr; }
    T* Next() {
        if (current_) {
            previous_ = current_;
            current_ = current_->next;
        }
        return Current();
    }
    const List<T>& GetList() const { return *list_; }

private:
    const List<T>* list_;
    ListItem<T>* current_ = nullptr;
    ListItem<T>* previous_ = nullptr;
};
