#pragma once
// A table on a drawing: a table of the text-document model converted once
// into drawing objects at a placement. Each ruling line becomes an annotation
// segment without terminators, each cell text an MdBaseText at the text's
// offset inside its cell, and each cell keeps its rectangle. The object
// converts back into a table for editing (CopyTo).
//
// Line kinds map to curve styles: 0 -> 0, 3 -> 3, 4 -> 4, 5 -> 7, 6 -> 0x4001,
// others -> 1; back: kind bits 01 -> 6, 0, 1, 3, 4 as they are, 7 -> 5,
// others -> 1.
//
// The extent covers the lines only; the texts are painted after the lines.
// Cells whose text or rectangle is missing (the two are stored with separate
// counts) and missing lines are skipped everywhere.
//
// Stream form ("MdBaseTable"): the MdPlGabAnnObj part; the lines (u8 owns,
// u32 count, object pointers); the rectangles (u8 owns, u32 count, four
// floats each: left, top, right, bottom); the texts (u8 owns, u32 count,
// object pointers); u16 table flags. The arrays always own their items,
// whatever owns flag the stream carries.
#include <cstdint>

#include "drawing/annotations/base_text.h"
#include "drawing/shapes/line_seg_obj.h"
#include "storage/containers/parray.h"
#include "text/documents/te_tbl.h"

// The curve style of a table line kind, and the kind of a curve style.
WsStyleId TransformTableLineStyle(unsigned int kind);
int TableLineKind(const WsStyleId& style);

class MdBaseTable : public MdPlGabAnnObj {
public:
    MdBaseTable();
    MdBaseTable(const MbPlacement& placement, TeTbl& table);
    MdBaseTable(const MdBaseTable& other);
    explicit MdBaseTable(TapeInit init);
    MdBaseTable& operator=(const MdBaseTable&) = delete;

    PrObject* Duplicate() const override { return new MdBaseTable(*this); }
    void Assign(const PrObject& other) override;
    void SetLayer(unsigned char layer) override;
    MdeObjectType GetObjType() const override { return mdt_BaseTable; }
    void ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) override;
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) override;
    void ReadingEnd(MdObjOwner& owner) override;
    // 7 and 8 (the table text styles) and 14 for a changed local style used
    // by a cell.
    bool OptionChanged(long id) override;
    // Moves the placement only; the cell texts drop their fonts.
    void Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) override;
    bool ExistTrueType() override;
    bool ExistFilling() const override;
    void JustAddGabarit(MdCalcGabData& data) override;
    void JustOut() override;
    void CalcGabarit() override;

    void Init(TeTbl& table);
    void Init(const MdBaseTable& other);
    void CopyTo(TeTbl& table) const;
    void Reformat(bool) {}

    // The number of cells that have both a text and a rectangle slot.
    uint32_t CellSlots() const { return texts.Count() < rects.Count() ? texts.Count() : rects.Count(); }

    static void Read(reader& in, MdBaseTable* obj);
    static void Write(writer& out, const MdBaseTable* obj);

    PArray<MdBaseText> texts{0, 4, true};
    PArray<MdAnnLineSeg> lines{0, 4, true};
    PArray<TeRectMM> rects{0, 4, true};
    uint32_t tableFlags = 0;
};
