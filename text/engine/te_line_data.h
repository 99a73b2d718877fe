#pragma once
// The inline object that a text line shows in place of plain characters (a
// table, a turned text, an inserted fragment; te_line_objects.h). A line
// owns at most one and reaches it through this base, which draws nothing.
#include "documents/external_files.h"
#include "storage/stream.h"
#include "text/engine/te_engine.h"

class MdFrgDefinition;
class TeTextLine;

class TeLineData : public virtual TapeBase {
public:
    TeLineData() = default;
    explicit TeLineData(TapeInit) {}
    // A base object for a line.
    TeLineData(TeTextLine* holder, const TeLineData* source) : line(holder) { (void)source; }
    ~TeLineData() override = default;

    // A copy for the same line; the line that takes it sets its back pointer.
    virtual TeLineData* Duplicate() const { return new TeLineData(line, this); }
    // The extent relative to the anchor point, mm.
    virtual TeRect GetGabarit() const { return TeRect{}; }
    // Adds the external files the object depends on.
    virtual void GetExternalFilesNames(ZorDocExternalFiles&) {}
    virtual bool IsFillingPresent() const { return false; }
    // Draws the object with its anchor at (x, y) mm.
    virtual void PutData(float x, float y, unsigned long* colours) {
        (void)x;
        (void)y;
        (void)colours;
    }
    // Finishes reading once the whole document is read.
    virtual void ReadingEnd() {}
    // A fragment definition was replaced (newDef) or removed (null); true when
    // the object changed, remove set when its line must go.
    virtual bool ChangeInsertsOfFragment(MdFrgDefinition&, MdFrgDefinition*, bool& remove) {
        remove = false;
        return false;
    }

    static void Read(reader&, TeLineData*) {}
    static void Write(writer&, const TeLineData*) {}

    TeTextLine* line = nullptr; // the holder
};
