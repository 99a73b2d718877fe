// The inline table object of text lines (declared in text/engine/te_line_objects.h).
#include "gui/gdc.h"
#include "text/documents/te_tbl.h"
#include "text/engine/te_line.h"
#include "text/engine/te_line_objects.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(TeTableData);

TeTableData::TeTableData(TeTextLine* holder, const TeLineData* source) {
    // A null source, or one of another type, copies nothing; otherwise the new object gets its own
    // copy of the table.
    line = holder;
    const auto* s = dynamic_cast<const TeTableData*>(source);
    if (s && s->table) table = new TeTbl(*s->table);
}

TeTableData::~TeTableData() { delete table; }

TeRect TeTableData::GetGabarit() const {
    if (!table) return TeRect{};
    const TeRectMM r = table->TableGabarit();
    return {r.left, r.top, r.right, r.bottom};
}

bool TeTableData::IsFillingPresent() const { return table && table->IsFillingPresent(); }

void TeTableData::PutData(float x, float y, unsigned long* colours) {
    TeBaseText* t = line ? line->ownerText : nullptr;
    if (!t || !table || !t->curGdc) return;
    // Table points are shifted by the gabarit's left and top, so its top left corner lands on (x,
    // y): with left 5, a table x of 15 is drawn at x + 10.
    const TeRect r = GetGabarit();
    GDC& g = *t->curGdc;
    // Lines are drawn in plain copy mode; the former mode is back before the cells draw.
    const int rop = g.SetROP2(plat::R2_COPYPEN);
    for (TeTblLine* l : table->lines) PutTblLine(t, x - r.left, y - r.top, *l, g, nullptr);
    g.SetROP2(rop);
    for (TeBaseText* cell : table->cells) {
        const TeCoordMM d = cell->GetDistTxt();
        SetTransformMatrix(x + d.x - r.left, y + d.y - r.top, 0, 0, 0, 0, 0);
        cell->Draw(&g, t->outScale, t->outAngle, colours);
        ReSetTransformMatrix();
    }
}

void TeTableData::Read(reader& in, TeTableData* d) {
    // The old table is deleted first, because the next line overwrites the only pointer to it.
    delete d->table;
    d->table = in.readPointer<TeTbl>(true);
}

void TeTableData::Write(writer& out, const TeTableData* d) { out.writeObjectPointer(d->table); }
