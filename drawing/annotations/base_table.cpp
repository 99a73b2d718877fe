/*
 * Turns a text-engine table into placed drawing objects and back. Init fills three owned arrays:
 * segments for the ruling lines, and texts and rectangles that belong together by index. Because
 * the arrays can differ in length, code that needs both halves of a cell runs only to CellSlots.
 * Layer, owner and end-of-reading calls go on to the child lines and texts, so these follow the
 * table. The children keep coordinates local to the placement, and the stream functions must
 * handle the arrays in one fixed order.
 */
#include "drawing/annotations/base_table.h"

#include "drawing/annotations/owned_arrays.h"

#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdBaseTable);

// The round trip through TableLineKind is not exact for each kind: 5 becomes option style 7 and
// returns as 5, but 2 falls to the default style 1 and returns as 1.
WsStyleId TransformTableLineStyle(unsigned int kind) {
    switch (kind) {
    case 0: return WsStyleId(0, WsStyleId::wsOptionStyle);
    case 3: return WsStyleId(3, WsStyleId::wsOptionStyle);
    case 4: return WsStyleId(4, WsStyleId::wsOptionStyle);
    case 5: return WsStyleId(7, WsStyleId::wsOptionStyle);
    case 6: return WsStyleId(1, WsStyleId::wsBankStyle);
    default: return WsStyleId(1, WsStyleId::wsOptionStyle);
    }
}

int TableLineKind(const WsStyleId& style) {
    // The type is tested before the number, because a bank style numbered 1 would otherwise come
    // back as kind 1 instead of 6.
    if (style.GetType() == WsStyleId::wsBankStyle) return 6;
    switch (style.GetNumber()) {
    case 0: return 0;
    case 3: return 3;
    case 4: return 4;
    case 7: return 5;
    default: return 1;
    }
}

MdBaseTable::MdBaseTable() : MdPlGabAnnObj(MbPlacement(), nullptr) {}

MdBaseTable::MdBaseTable(const MbPlacement& placement, TeTbl& table) : MdPlGabAnnObj(placement, nullptr) {
    Init(table);
}

// TapeBase is a virtual base, so this class has to initialise it itself. The arrays start empty
// from their member initialisers and are filled by Init.
MdBaseTable::MdBaseTable(const MdBaseTable& other) : TapeBase(other), MdPlGabAnnObj(other) { Init(other); }

MdBaseTable::MdBaseTable(TapeInit init) : TapeBase(init), MdPlGabAnnObj(init) {}

// Replaces the whole content. The children are given the table's present layer as they are made,
// since a later SetLayer call is what would otherwise reach them.
void MdBaseTable::Init(TeTbl& table) {
    tableFlags = table.Flags();
    lines.DeleteAll();
    for (uint32_t i = 0; i < table.lines.Count(); ++i) {
        const TeTblLine* l = table.lines[i];
        if (!l) continue;
        auto* seg = new MdAnnLineSeg(TransformTableLineStyle(unsigned(l->type)), MbCartPoint(l->x1, l->y1),
                                     MbCartPoint(l->x2, l->y2));
        seg->SetLayer(GetLayer());
        lines.Add(seg);
    }
    texts.DeleteAll();
    rects.DeleteAll();
    // The shorter of the two source arrays sets the limit: with 5 cells and 4 rectangles, 4 pairs
    // are looked at.
    for (uint32_t i = 0; i < table.cells.Count() && i < table.rects.Count(); ++i) {
        TeBaseText* cell = table.cells[i];
        const TeRectMM* rect = table.rects[i];
        // Dropping the pair as a whole keeps texts[i] and rects[i] about the same cell.
        if (!cell || !rect) continue;
        const TeCoordMM d = cell->GetDistTxt();
        // The last argument, false, makes MdBaseText duplicate the cell text, so the source table
        // keeps its own.
        auto* text =
            new MdBaseText(MbPlacement(MbCartPoint(d.x, d.y), MbVector(1, 0), MbVector(0, 1)), *cell, false);
        text->SetLayer(GetLayer());
        texts.Add(text);
        rects.Add(new TeRectMM(*rect));
    }
    SetGabaritDirty();
    CalcGabarit();
}

void MdBaseTable::Init(const MdBaseTable& other) {
    // Without this test a self-copy would clear the very arrays it is about to read.
    if (&other == this) return;
    lines.DeleteAll();
    for (uint32_t i = 0; i < other.lines.Count(); ++i)
        if (const MdAnnLineSeg* l = other.lines[i]) lines.Add(static_cast<MdAnnLineSeg*>(l->Duplicate()));
    texts.DeleteAll();
    rects.DeleteAll();
    // The copy is deep and leaves out gaps, so an item's index here can be lower than in the
    // source.
    for (uint32_t i = 0; i < other.CellSlots(); ++i) {
        const MdBaseText* t = other.texts[i];
        const TeRectMM* r = other.rects[i];
        if (!t || !r) continue;
        texts.Add(static_cast<MdBaseText*>(t->Duplicate()));
        rects.Add(new TeRectMM(*r));
    }
    tableFlags = other.tableFlags;
    SetGabaritDirty();
    CalcGabarit();
}

void MdBaseTable::Assign(const PrObject& other) {
    MdPlGabAnnObj::Assign(other);
    // An object of another class contributes only its base part; the lines, texts and rectangles
    // then stay as they were.
    if (const auto* o = dynamic_cast<const MdBaseTable*>(&other)) Init(*o);
}

void MdBaseTable::CopyTo(TeTbl& table) const {
    table.Erase();
    // The table takes 8 bits of flags, so only the low byte of tableFlags goes back: 0x0102 is
    // passed as 0x02.
    table.SetFlags(uint8_t(tableFlags));
    for (uint32_t i = 0; i < lines.Count(); ++i) {
        const MdAnnLineSeg* l = lines[i];
        if (!l) continue;
        MbCartPoint a, b;
        // Limit points 1 and 2 are the start and the end of the segment, the order in which Init
        // gave them.
        l->GetLimitPoint(1, a, nullptr);
        l->GetLimitPoint(2, b, nullptr);
        table.AddLine(new TeTblLine(float(a.x), float(a.y), float(b.x), float(b.y), TableLineKind(l->style)));
    }
    for (uint32_t i = 0; i < CellSlots(); ++i) {
        MdBaseText* t = texts[i];
        const TeRectMM* r = rects[i];
        // A text object may exist without a rich text, and the copy below dereferences it, so such
        // a cell is left out too.
        if (!t || !r || !t->GetText()) continue;
        // The table receives fresh copies, so editing it does not touch this object. The local
        // placement of the text is not handed over, only the content and the rectangle.
        table.AddCell(new TeBaseText(*t->GetText(), true), new TeRectMM(*r), nullptr, 0, TeTbl::kAppend);
    }
}

void MdBaseTable::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    for (uint32_t i = 0; i < texts.Count(); ++i)
        if (texts[i]) texts[i]->SetLayer(layer);
    for (uint32_t i = 0; i < lines.Count(); ++i)
        if (lines[i]) lines[i]->SetLayer(layer);
}

void MdBaseTable::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdPlAnnObj::ViewOwnerChanged(owner, moved, oldScale);
    for (uint32_t i = 0; i < lines.Count(); ++i)
        if (lines[i]) lines[i]->ViewOwnerChanged(owner, moved, oldScale);
    for (uint32_t i = 0; i < texts.Count(); ++i)
        if (texts[i]) texts[i]->ViewOwnerChanged(owner, moved, oldScale);
}

// Has to reach the children as well, since each MdBaseText passes it on to its own rich text.
void MdBaseTable::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    for (uint32_t i = 0; i < lines.Count(); ++i)
        if (lines[i]) lines[i]->ReadingEnd(owner);
    for (uint32_t i = 0; i < texts.Count(); ++i)
        if (texts[i]) texts[i]->ReadingEnd(owner);
}

bool MdBaseTable::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    bool changed = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    // The call stands before the assignment and the loop does not stop early: each text has to
    // make its own replacement even after another has reported a change.
    for (uint32_t i = 0; i < texts.Count(); ++i)
        if (texts[i] && texts[i]->ChangeInsertsOfFragment(definition, replacement)) changed = true;
    return changed;
}

bool MdBaseTable::OptionChanged(long id) {
    // Options 7 and 8 count as a change without looking at the cells.
    bool changed = id == 7 || id == 8;
    if (id == 14)
        for (uint32_t i = 0; i < texts.Count() && !changed; ++i)
            if (texts[i] && texts[i]->OptionChanged(id)) changed = true;
    if (changed) Reformat(true);
    return changed;
}

// Lines, texts and rectangles are local to the placement, so moving it carries them all and none
// is transformed itself. Only annMatrix is used.
void MdBaseTable::Transform(const MbMatrix&, const MbMatrix& annMatrix) {
    placement_.Transform(annMatrix);
    for (uint32_t i = 0; i < texts.Count(); ++i)
        if (texts[i] && texts[i]->GetText()) texts[i]->GetText()->FlushFonts();
}

bool MdBaseTable::ExistTrueType() {
    for (uint32_t i = 0; i < texts.Count(); ++i)
        if (texts[i] && texts[i]->ExistTrueType()) return true;
    return false;
}

bool MdBaseTable::ExistFilling() const {
    for (uint32_t i = 0; i < texts.Count(); ++i)
        if (texts[i] && texts[i]->ExistFilling()) return true;
    return false;
}

// Starts from an empty box, so a table without lines has an empty extent even when it has texts.
// Bit 0 of gabFlags_ is cleared once the box is rebuilt.
void MdBaseTable::CalcGabarit() {
    gabarit_.SetEmpty();
    for (uint32_t i = 0; i < lines.Count(); ++i)
        if (lines[i]) lines[i]->AddYourGabaritTo(gabarit_);
    gabFlags_ &= uint8_t(~1u);
}

void MdBaseTable::JustAddGabarit(MdCalcGabData& data) {
    for (uint32_t i = 0; i < lines.Count(); ++i)
        if (lines[i]) lines[i]->AddYourGabarit(data);
}

void MdBaseTable::JustOut() {
    for (uint32_t i = 0; i < lines.Count(); ++i)
        if (lines[i]) lines[i]->Out();
    // A text past the last rectangle is not painted: with 6 texts and 4 rectangles the first 4 are
    // considered.
    for (uint32_t i = 0; i < CellSlots(); ++i)
        if (texts[i] && rects[i]) texts[i]->Out();
}

// Must take the parts in the order Write puts them: base, lines, rectangles, texts, flags.
// Rectangles from an earlier content are dropped first, as the loop only appends.
void MdBaseTable::Read(reader& in, MdBaseTable* obj) {
    MdPlGabAnnObj::Read(in, obj);
    ann_arrays::ReadOwned(in, obj->lines);
    obj->rects.DeleteAll();
    (void)in.readU8();
    const uint32_t n = in.readU32();
    // The stream state is tested along with the count, so a count larger than the data ends the
    // loop at the first failed read.
    for (uint32_t i = 0; i < n && in.good(); ++i) {
        TeRectMM r;
        in >> r.left >> r.top >> r.right >> r.bottom;
        // Keeps a rectangle that was only partly read out of the array.
        if (!in.good()) break;
        obj->rects.Add(new TeRectMM(r));
    }
    ann_arrays::ReadOwned(in, obj->texts);
    obj->tableFlags = in.readU16();
}

void MdBaseTable::Write(writer& out, const MdBaseTable* obj) {
    MdPlGabAnnObj::Write(out, obj);
    ann_arrays::WriteOwned(out, obj->lines);
    out.writeU8(1);
    out.writeU32(obj->rects.Count());
    for (uint32_t i = 0; i < obj->rects.Count(); ++i) {
        const TeRectMM* r = obj->rects[i];
        // A missing rectangle is still written, as a default one. Leaving it out would break the
        // count above and shift later rectangles against their texts.
        const TeRectMM zero;
        const TeRectMM& w = r ? *r : zero;
        out << w.left << w.top << w.right << w.bottom;
    }
    ann_arrays::WriteOwned(out, obj->texts);
    out.writeU16(uint16_t(obj->tableFlags));
}
