#include "tools/layouts/layout_library.h"

#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "storage/catalog.h"
#include "tests/documents/styles/styles_fixture.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_stamp.h"
#include "text/documents/te_tbl.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace layouts {

namespace {

constexpr int kCellKind = 10; // table cell text

// A cell text framed 1 mm inside its rectangle (in the table's coordinates),
// with the given text.
TeBaseText* CellText(const TeRectMM& r, const char* utf8) {
    auto* text = new TeBaseText(kCellKind);
    auto* line = new TeTextLine(text);
    text->lines.Add(line);
    if (utf8 && *utf8) line->SetNewStr(plat::Utf8ToCodePage(utf8), true);
    TeTextFrame& f = *text->frames[0];
    f.left = r.left + 1.0f;
    f.top = r.top - 1.0f;
    f.right = r.right - 1.0f;
    f.bottom = r.bottom + 1.0f;
    return text;
}

// The tables are drawn from their top-left corner: moves a table built upward
// from y = 0 so that its top edge lies at y = 0.
void FromTopLeft(TeTbl& t) {
    const float dy = -t.TableGabarit().top;
    for (TeRectMM* r : t.rects) r->top += dy, r->bottom += dy;
    for (TeTblLine* l : t.lines) l->y1 += dy, l->y2 += dy;
    for (TeBaseText* cell : t.cells)
        for (TeTextFrame* f : cell->frames) f->top += dy, f->bottom += dy;
}

void Cell(TeTbl& t, float left, float bottom, float right, float top, unsigned id,
          const char* text = nullptr) {
    const TeRectMM r{left, top, right, bottom};
    t.AddCell(CellText(r, text), new TeRectMM(r), nullptr, id);
}

// A column title in letters of the given height (mm) and width factor,
// framed 0.6 mm inside the cell, so that a long word fits a narrow column
// clear of its lines.
void SmallTitle(TeTbl& t, float left, float bottom, float right, float top, const char* text, float height,
                float widthFactor) {
    Cell(t, left, bottom, right, top, 0xFFFF, text);
    TeBaseText& cell = *t.cells[t.CellCount() - 1];
    cell.lines[0]->ModifyFont(0, height, widthFactor, nullptr, true);
    TeTextFrame& f = *cell.frames[0];
    f.left = left + 0.6f;
    f.right = right - 0.6f;
}

void Box(TeTbl& t, float w, float h, int type) {
    t.AddLine(new TeTblLine(0, 0, w, 0, type));
    t.AddLine(new TeTblLine(0, h, w, h, type));
    t.AddLine(new TeTblLine(0, 0, 0, h, type));
    t.AddLine(new TeTblLine(w, 0, w, h, type));
}

} // namespace

std::unique_ptr<TeTbl> TitleTable() {
    auto t = std::make_unique<TeTbl>();
    // The labels "Лист", "Листов" and "Масштаб" in one column wide enough
    // for the longest at the form's text height, each beside its value, in
    // rows tall enough for a line of that height.
    Cell(*t, 65, 40, 185, 55, 0x8002);
    Cell(*t, 65, 15, 117, 40, 0x8001);
    Cell(*t, 117, 27, 155, 40, 0xFFFF, "Лист");
    Cell(*t, 155, 27, 185, 40, 0xC007);
    Cell(*t, 117, 14, 155, 27, 0xFFFF, "Листов");
    Cell(*t, 155, 14, 185, 27, 0xC008);
    Cell(*t, 65, 0, 117, 15, 0x8003);
    Cell(*t, 117, 0, 155, 14, 0xFFFF, "Масштаб");
    Cell(*t, 155, 0, 185, 14, 0x8006);
    Cell(*t, 0, 40, 65, 55, 11);
    Cell(*t, 0, 0, 65, 40, 0x4001);
    Box(*t, 185, 55, 0);
    t->AddLine(new TeTblLine(65, 0, 65, 55, 1));
    t->AddLine(new TeTblLine(65, 40, 185, 40, 1));
    t->AddLine(new TeTblLine(65, 15, 117, 15, 1));
    t->AddLine(new TeTblLine(0, 40, 65, 40, 1));
    t->AddLine(new TeTblLine(117, 0, 117, 40, 1));
    t->AddLine(new TeTblLine(155, 0, 155, 40, 1));
    t->AddLine(new TeTblLine(117, 27, 185, 27, 1));
    t->AddLine(new TeTblLine(117, 14, 185, 14, 1));
    FromTopLeft(*t);
    return t;
}

std::unique_ptr<TeStamp> TitleBlock() {
    auto stamp = std::make_unique<TeStamp>();
    stamp->name = plat::Utf8ToCodePage("Основная надпись");
    stamp->number = 1.0;
    TeTblPosition at;
    at.corner = 8;
    at.anchor = 7;
    stamp->AddTable(TitleTable().release(), at, "title");
    return stamp;
}

namespace {

std::unique_ptr<TeStamp> SpecificationForm(double number) {
    auto form = std::make_unique<TeStamp>();
    form->name = plat::Utf8ToCodePage("Спецификация");
    form->number = number;
    // The line table: a header row of 15 mm over 29 rows of 8 mm of empty
    // cells that receive the elements' texts, in the seven columns of the
    // standard specification form.
    auto lines = std::make_unique<TeTbl>();
    constexpr int kColumns = 7;
    const float columns[kColumns + 1] = {0, 6, 12, 20, 90, 153, 163, 185};
    struct Title {
        const char* text;
        float height, widthFactor; // 0: the style's
    };
    const Title titles[kColumns] = {{"Формат", 1.7f, 0.45f}, {"Зона", 1.7f, 0.5f},      {"Поз.", 1.8f, 0.6f},
                                    {"Обозначение", 0, 0},   {"Наименование", 0, 0}, {"Кол.", 3.0f, 0.9f},
                                    {"Примечание", 2.5f, 0.9f}};
    for (int c = 0; c < kColumns; ++c) {
        const Title& title = titles[c];
        if (title.height > 0)
            SmallTitle(*lines, columns[c], 232, columns[c + 1], 247, title.text, title.height, title.widthFactor);
        else
            Cell(*lines, columns[c], 232, columns[c + 1], 247, 0xFFFF, title.text);
    }
    for (int row = 0; row < 29; ++row)
        for (int c = 0; c < kColumns; ++c) {
            const float top = 232.0f - 8.0f * float(row);
            Cell(*lines, columns[c], top - 8.0f, columns[c + 1], top, unsigned(11 + kColumns * row + c));
            lines->cells[lines->CellCount() - 1]->flags |= TeBaseText::kFillAllowed;
        }
    for (int row = 1; row < 29; ++row) lines->AddLine(new TeTblLine(0, 8.0f * float(row), 185, 8.0f * float(row), 1));
    Box(*lines, 185, 247, 0);
    lines->AddLine(new TeTblLine(0, 232, 185, 232, 0));
    for (int c = 1; c < kColumns; ++c) lines->AddLine(new TeTblLine(columns[c], 0, columns[c], 247, 0));
    FromTopLeft(*lines);
    TeTblPosition top;
    top.corner = 6;
    top.anchor = 3;
    top.spcTable = true;
    form->AddTable(lines.release(), top, "lines");
    // The title block of 185 x 40 mm: the designation over the name, the
    // sheet number and count under their labels beside the name, the file's
    // name under them, and a per-page cell on the left.
    auto title = std::make_unique<TeTbl>();
    Cell(*title, 65, 25, 185, 40, 0x8002);
    Cell(*title, 65, 0, 135, 25, 0x8001);
    Cell(*title, 135, 17, 160, 25, 0xFFFF, "Лист");
    Cell(*title, 160, 17, 185, 25, 0xFFFF, "Листов");
    Cell(*title, 135, 9, 160, 17, 0xC007);
    Cell(*title, 160, 9, 185, 17, 0xC008);
    Cell(*title, 135, 0, 185, 9, 0xC02C);
    Cell(*title, 0, 0, 65, 40, 11);
    Box(*title, 185, 40, 0);
    title->AddLine(new TeTblLine(65, 0, 65, 40, 1));
    title->AddLine(new TeTblLine(65, 25, 185, 25, 1));
    title->AddLine(new TeTblLine(135, 0, 135, 25, 1));
    title->AddLine(new TeTblLine(135, 17, 185, 17, 1));
    title->AddLine(new TeTblLine(135, 9, 185, 9, 1));
    title->AddLine(new TeTblLine(160, 9, 160, 25, 1));
    FromTopLeft(*title);
    TeTblPosition bottom;
    bottom.corner = 8;
    bottom.anchor = 7;
    form->AddTable(title.release(), bottom, "title");
    return form;
}

void TextForm(TeFormSheet& f, double number) {
    f.number = number;
    f.stampOn = true;
    f.stampNumber = 1.0;
}

} // namespace

bool WriteLayoutLibraryInto(const std::string& newFile) {
    {
        stytest::LibWriter lib(newFile, TeFormBank::kRootName);
        if (lib.catalog().isClosed()) return false;
        FormSheet graphic(plat::Utf8ToCodePage("Чертёж").c_str());
        graphic.number = 1.0;
        graphic.stampOn = true;
        graphic.stampNumber = 1.0;
        lib.Put(graphic, TeFormBank::kGraphic);
        TeFormSheet first(plat::Utf8ToCodePage("Текстовый документ. Первый лист").c_str());
        TextForm(first, 3.0);
        lib.Put(first, TeFormBank::kText);
        TeFormSheet next(plat::Utf8ToCodePage("Текстовый документ. Последующие листы").c_str());
        TextForm(next, 4.0);
        lib.Put(next, TeFormBank::kText);
        lib.PutInCatalog(*TitleBlock(), TeFormBank::kStamp);
        lib.PutInCatalog(*SpecificationForm(1.0), TeFormBank::kSpc);
        // The specification sheet: its title block is the specification form.
        FormSheet specification(plat::Utf8ToCodePage("Спецификация").c_str());
        specification.number = 2.0;
        specification.stampOn = true;
        specification.stampNumber = 2.0;
        lib.Put(specification, TeFormBank::kGraphic);
        lib.PutInCatalog(*SpecificationForm(2.0), TeFormBank::kStamp);
        if (!lib.Close()) return false;
    }
    return CatalogReadsBack(newFile.c_str(), TeFormBank::kRootName);
}

bool WriteLayoutLibrary(const std::string& path) {
    return plat::ReplaceFileWith(path, WriteLayoutLibraryInto);
}

} // namespace layouts
