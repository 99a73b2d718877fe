#pragma once

// Root of every shared geometric object: curves, contours and the objects of
// the planar graph. It joins the persistence base with an intrusive
// reference count, so that one curve can be held by several owners at once
// (a contour and a drawing object, a trimmed curve and its basis).
//
// Protocol: a holder that stores a pointer takes a reference (AddRef) and
// lets it go with Release; the Release that brings the count to 0 or below
// destroys the object. A new object has count 0, so an object nobody took is
// destroyed by a single Release (which returns -1). The count is a plain
// integer: geometric objects live on one thread.

#include <memory>

#include "storage/stream.h"

class MatObj : public TapeBase {
public:
    MatObj() = default;
    explicit MatObj(TapeInit init) : TapeBase(init) {}
    // A copy is a new object: nobody holds it yet.
    MatObj(const MatObj& other) : TapeBase(other) {}
    MatObj& operator=(const MatObj& other) {
        TapeBase::operator=(other);
        return *this;
    }
    ~MatObj() override = default;

    int GetUseCount() const { return useCount_; }
    // Takes one reference.
    void AddRef() { ++useCount_; }
    // Lets one reference go; destroys the object when the new count is 0 or
    // below. Returns the new count; the pointer must not be used afterwards.
    int Release();

    // Base part of the stream form: no bytes. Reading sets the count to 0: a
    // freshly read object belongs to nobody until its holder takes it.
    static void Read(reader& in, MatObj* obj);
    static void Write(writer& out, const MatObj* obj);

private:
    int useCount_ = 0;
};

// The deleter of an object held by one owner: one Release, which destroys a
// new object (count 0) and leaves one that others took since to them.
struct MatObjRelease {
    void operator()(MatObj* obj) const {
        if (obj) obj->Release();
    }
};

// A new object the caller owns alone: the results of Duplicate, Trimmed,
// Offset and the like.
template <class T>
using MatPtr = std::unique_ptr<T, MatObjRelease>;
