#pragma once
// The inline object that a text line shows in place of plain characters (a
// table, a turned text, an inserted fragment). The kinds themselves come with
// the inline objects; a line owns at most one and reaches it through this
// base.
#include "documents/external_files.h"
#include "storage/stream.h"

class MdFrgDefinition;
class TeTextLine;

class TeLineData : public virtual TapeBase {
public:
    TeLineData() = default;
    explicit TeLineData(TapeInit) {}
    ~TeLineData() override = default;

    // A copy for another line; the caller sets its back pointer.
    virtual TeLineData* Duplicate() const = 0;
    // Finishes reading once the whole document is read.
    virtual void ReadingEnd() {}
    // A fragment definition was replaced (newDef) or removed (null); true when
    // the object changed, remove set when its line must go.
    virtual bool ChangeInsertsOfFragment(MdFrgDefinition&, MdFrgDefinition*, bool& remove) {
        remove = false;
        return false;
    }
    // Adds the external files the object depends on.
    virtual void GetExternalFilesNames(ZorDocExternalFiles&) {}

    TeTextLine* line = nullptr; // the holder
};
