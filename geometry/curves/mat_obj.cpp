/*
 * Drops references, deletes unheld objects and keeps the count out of the stream.
 */
#include "geometry/curves/mat_obj.h"

int MatObj::Release() {
    // The local copy is what can still be returned after `delete this` has ended the life of
    // useCount_.
    const int count = --useCount_;
    if (count <= 0) delete this;
    return count;
}

void MatObj::Read(reader&, MatObj* obj) {
    if (obj) obj->useCount_ = 0;
}

void MatObj::Write(writer&, const MatObj*) {}
