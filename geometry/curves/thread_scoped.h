#pragma once

// An object that code deeper down the same thread finds while it lives,
// without being handed it through every call between: a derived class
// (class K : public ThreadScoped<K>) is the innermost living one of its kind
// from its construction to its destruction, and each knows the one it hid.
// Objects of a kind live and die in the order of a stack, on the stack.
template <class Derived>
class ThreadScoped {
public:
    ThreadScoped(const ThreadScoped&) = delete;
    ThreadScoped& operator=(const ThreadScoped&) = delete;

    // The innermost living object of the kind on this thread, or null.
    static Derived* Innermost() { return innermost_; }
    // The one this object hid, or null.
    Derived* Outer() const { return outer_; }

protected:
    ThreadScoped() : outer_(innermost_) { innermost_ = static_cast<Derived*>(this); }
    ~ThreadScoped() { innermost_ = outer_; }

private:
    Derived* outer_;
    static inline thread_local Derived* innermost_ = nullptr;
};
