// Text documents: page numbering and stamp-fill indexes, page geometry, the
// title-block fill and texts, links, the catalog round trip, the reader and
// page output.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "documents/doc_writer.h"
#include "gui/gdc.h"
#include "platform/gdi/tgdi.h"
#include "platform/gdi/gdi.h"
#include "storage/catalog.h"
#include "system/folder_options.h"
#include "tests/documents/styles/styles_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/text/documents/documents_fixture.h"
#include "text/documents/te_edit_doc.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_stamp.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_style.h"
#include "platform/resources/codepage.h"
#include "text/engine/te_viewi.h"
#include "tools/layouts/layout_library.h"

namespace tdtest::edit_doc_test {
namespace {

// Builds a text of one line and leaves the cell id and the page keys alone: a caller sets them
// itself or lets SetStampText do it.
std::unique_ptr<TeBaseElmText> Compact(const char* s) {
    auto t = std::make_unique<TeBaseElmText>();
    auto* line = new TeBaseElmTextLine;
    line->text = s;
    t->lines.Add(line);
    return t;
}

// The marker tells a text without lines from one whose first line is empty, which some tests
// expect.
std::string First(const TeBaseText& t) { return t.lines.Count() ? t.lines[0]->text : std::string("<none>"); }

// A marked cell text of w x h mm with one empty paragraph.
TeBaseText* Cell(float w, float h, const char* text = "", bool marked = true) {
    auto* t = new TeBaseText(10);
    auto* line = new TeTextLine(t);
    line->SetNewStr(text, true);
    t->lines.Add(line);
    // The list is emptied first so that the frame added next is the only one. Its bottom is -h
    // because y grows upwards.
    t->frames.Flush();
    t->frames.Add(new TeTextFrame{0, 0, w, -h, 0});
    // The kind bits are cleared before kind 1 is set, so the other flags keep their values.
    t->flags = uint8_t((t->flags & ~TeBaseText::kFrameKindMask) | 1);
    if (marked)
        t->flags |= TeBaseText::kFillAllowed;
    else
        t->flags &= uint8_t(~TeBaseText::kFillAllowed);
    return t;
}

// Gives each test a temporary folder with a freshly written layout library, makes that folder the
// system path for the test's life, and installs the fake fragment container before any document is
// made.
class EditDocTest : public tetest::EngineTest {
protected:
    EditDocTest() : lib(dir.file("zorven.lyt")) {
        EXPECT_TRUE(layouts::WriteLayoutLibrary(lib));
        // The path text may be null, which a std::string cannot be built from, so null is saved as
        // an empty text.
        saved = IniOpt::opt->sysPath.GetText() ? IniOpt::opt->sysPath.GetText() : "";
        IniOpt::opt->sysPath = dir.path().c_str();
    }
    ~EditDocTest() override {
        // The options are global, so the former system path has to be put back for the tests that
        // follow.
        IniOpt::opt->sysPath = saved.c_str();
        TeFtxtStruct::Clear();
    }

    // A document with the pages of the given layouts: forms of our library
    // (text form 3 first, 4 after), before and after sheets of text form 3.
    std::unique_ptr<TeEditDoc> Doc(unsigned before = 0, unsigned after = 0, unsigned frames = 1) {
        // The pages are added after Init, since their layouts come from the page format. A new
        // document already has one frame, so the loop adds only what is lacking to reach the
        // requested count.
        auto d = std::make_unique<TeEditDoc>(nullptr, nullptr, 1.0f);
        AddFormArray add;
        for (unsigned i = 0; i < before; ++i) add.before.Add(new AddFormArrayItem{lib, 3.0});
        for (unsigned i = 0; i < after; ++i) add.after.Add(new AddFormArrayItem{lib, 3.0});
        d->pageFormat.Init(true, false, 4, 1, false, 0, 0, lib.c_str(), 3, lib.c_str(), 4, lib.c_str(), 4, &add);
        while (d->frames.Count() < frames) d->AddNewPage(false);
        return d;
    }

    FakeFragmentsInstalled fake;
    // This member has to stay ahead of lib, because lib is initialised from dir.file and members
    // are built in the order of their declaration.
    z5test::TempDir dir;
    std::string lib;
    std::string saved;
};

TEST_F(EditDocTest, PageNumberingAndStampFillIndexes) {
    // The four frames include the sheet before the text: one leading sheet, three text pages and
    // two sheets after them make the six pages counted below.
    auto d = Doc(1, 2, 4);
    struct {
        unsigned index;
        TeePageFormatInfoLayout kind;
        // The fill index tells the three groups apart: sheets before the text start at 0x4000,
        // text pages use their own index, and sheets after the text count down from -1.
        int stamp;
    } expected[] = {{0, teBeforeLayout, 0x4000}, {0, teMainLayout, 0}, {1, teMainLayout, 1},
                    {2, teMainLayout, 2},        {0, teAfterLayout, -1}, {1, teAfterLayout, -2}};
    EXPECT_EQ(d->CountPageInDocument(), 6);
    for (unsigned p = 0; p < 6; ++p) {
        unsigned index;
        TeePageFormatInfoLayout kind;
        TePageID(p).GetNum(*d, index, kind);
        EXPECT_EQ(index, expected[p].index) << p;
        EXPECT_EQ(kind, expected[p].kind) << p;
        EXPECT_EQ(TePageID(p).ToStampFillIndex(*d), expected[p].stamp) << p;
        // The document has no page 99, so the check below passes only if FromStampFillIndex sets
        // the page. The negative indexes are passed as large unsigned values.
        TePageID back(99);
        back.FromStampFillIndex(*d, unsigned(expected[p].stamp));
        EXPECT_EQ(back.ToAbsoluteNum(*d), p);
    }
    TePageID first(0);
    // Stepping back from the first page stays on it and does not wrap round.
    first.Prev(*d);
    EXPECT_TRUE(first.IsFirst());
}

TEST_F(EditDocTest, PagesAreStackedFiveMillimetresApart) {
    auto d = std::make_unique<TeEditDoc>(nullptr, nullptr, 1.0f);
    d->pageFormat.Init(true, false, 4, 1, false, 0, 0, nullptr, 3, nullptr, 4, nullptr, 4, nullptr);
    d->AddNewPage(false);
    // An A4 sheet is 297 mm high and the gap is 5 mm, so the second page has its top (kind 2) at
    // -302 and its bottom (kind 4) at -302 - 297 = -599.
    EXPECT_FLOAT_EQ(d->GetParamLayout(TePageID(1), 2, nullptr), -302.0f);
    EXPECT_FLOAT_EQ(d->GetParamLayout(TePageID(1), 4, nullptr), -599.0f);
    for (unsigned kind : {0u, 16u}) EXPECT_EQ(d->GetParamLayout(TePageID(0), kind, nullptr), 0.0f);
    // These kinds are asked for without a rectangle to fill, and then give 0.
    for (unsigned kind : {13u, 14u, 15u}) EXPECT_EQ(d->GetParamLayout(TePageID(0), kind, nullptr), 0.0f);
    // Beyond the pages: nothing is read of the page format.
    TeRectMM r{1, 2, 3, 4};
    EXPECT_EQ(d->GetParamLayout(TePageID(2), 13, &r), 0.0f);
    EXPECT_EQ(r, (TeRectMM{1, 2, 3, 4}));
    EXPECT_EQ(d->GetParamLayout(TePageID(0xFFFFFFFF), 4, nullptr), 0.0f);
    // The values start at 1 so that the zeros checked below must have been written by GabRect.
    double l = 1, t = 1, rr = 1, b = 1;
    d->GabRect(7, l, t, rr, b, nullptr);
    EXPECT_EQ(l + t + rr + b, 0.0);
    // The first page number.
    for (int start : {0, -1}) {
        // Both 0 and -1 mean that no first number is set, and the numbering then starts at 1.
        d->options->startPage = start;
        EXPECT_EQ(d->GetNumStartPage(), 1);
    }
    d->options->startPage = 4;
    EXPECT_EQ(d->GetNumStartPage(), 4);
}

TEST_F(EditDocTest, TitleBlockTablesArePlacedByCornerAnchorAndTurn) {
    const std::string own = dir.file("own.lyt");
    {
        // The inner block ends the writer's life before the document reads the library.
        stytest::LibWriter w(own, TeFormBank::kRootName);
        TeFormSheet stamped("stamped");
        stamped.number = 2.0;
        stamped.stampOn = true;
        // The sheet refers to its title block by number, so this must equal the number given to
        // the stamp below; the sheet's own number 2 is the one passed to Init.
        stamped.stampNumber = 1.0;
        w.Put(stamped, TeFormBank::kText);
        TeStamp stamp;
        stamp.number = 1.0;
        TeTblPosition at;
        at.corner = 4;
        at.anchor = 7;
        stamp.AddTable(new TeTbl(10, 0, 20, 10), at, "a");
        at.corner = 2;
        at.anchor = 1;
        at.angle = 2;
        stamp.AddTable(new TeTbl(10, 0, 20, 10), at, "b");
        w.PutInCatalog(stamp, TeFormBank::kStamp);
    }
    auto d = std::make_unique<TeEditDoc>(nullptr, nullptr, 1.0f);
    d->pageFormat.Init(true, false, 4, 1, false, 0, 0, own.c_str(), 2, own.c_str(), 2, own.c_str(), 2, nullptr);
    // Neither 9 is a value the calls below can give, so the checks show that both outputs are
    // really written.
    unsigned char rotation = 9;
    float angle = 9;
    TeCoordMM origin;
    // The layout values are in the free zone's coordinates: the sheet's
    // edges are those of an A4 sheet moved by the zone's corner.
    const TePageID first(0);
    const float left = d->GetParamLayout(first, 1, nullptr), top = d->GetParamLayout(first, 2, nullptr);
    const float right = d->GetParamLayout(first, 3, nullptr), bottom = d->GetParamLayout(first, 4, nullptr);
    EXPECT_FLOAT_EQ(right - left, 210.0f);
    EXPECT_FLOAT_EQ(top - bottom, 297.0f);
    EXPECT_EQ(d->GetRectTableLayout(0, first, rotation, angle, &origin),
              (TeRectMM{right - 20, bottom + 10, right, bottom}));
    // The first table is 20 mm wide and 10 mm high and lies inside the sheet's bottom-right
    // corner, so its unturned origin is 20 mm left of and 10 mm above that corner.
    EXPECT_EQ(origin.x, right - 20);
    EXPECT_EQ(origin.y, bottom + 10);
    EXPECT_EQ(rotation, 0);
    // Turned a half turn about its bottom-left corner on the top-left one.
    EXPECT_EQ(d->GetRectTableLayout(1, first, rotation, angle, &origin),
              (TeRectMM{left - 20, top, left, top - 10}));
    // Unturned, the box would run from left to left + 20 and from top to top + 10. The half turn
    // about (left, top) takes it to left - 20 and top - 10, outside the sheet on its left side.
    EXPECT_EQ(origin.x, left);
    EXPECT_EQ(origin.y, top - 10);
    EXPECT_EQ(rotation, 2);
    // The rotation counts quarter turns while the angle is in radians, so rotation 2 goes with
    // minus pi.
    EXPECT_NEAR(angle, -M_PI, 1e-6);
    // No table there: nothing changes.
    EXPECT_EQ(d->GetRectTableLayout(5, TePageID(0), rotation, angle, &origin), TeRectMM{});
    EXPECT_EQ(rotation, 2);

    // A clip meeting only the second table fills and draws only that one.
    tetest::FixedPixels pixels(0.5);
    GDC dc(plat::CreateRecordingDC(100, 100), GDC::AutoDelete);
    // DrawBasisInscriptions is called directly here, without OutPage around it, so the test sets
    // the drawing context and scale itself.
    d->curGdc = &dc;
    d->outScale = 1.0f;
    const TeRectMM second = d->GetRectTableLayout(1, first, rotation, angle, nullptr);
    // The clip is the second table's own box in device units. The first table lies at the opposite
    // corner of the sheet and does not meet it.
    Rect_<long> clip = d->MMToWindowRect({second.left, second.top, second.right, second.bottom});
    d->DrawBasisInscriptions(first, clip);
    EXPECT_EQ(d->drawnTables, std::vector<unsigned>{1});
    // The context is destroyed before the document, which must not keep a pointer to it.
    d->curGdc = nullptr;

    // Without title blocks drawn nor the outer frame, the extent is the
    // frame line; with title blocks it holds their boxes.
    const bool outside = IsEnableDrawOutsideFrame(), inside = IsEnableDrawInsideFrame(),
               stamps = IsEnableDrawStamp();
    SetEnableDrawOutsideFrame(false);
    SetEnableDrawInsideFrame(true);
    SetEnableDrawStamp(false);
    double l, t, r, b;
    d->GabRect(0, l, t, r, b, nullptr);
    TeRectMM frame;
    d->GetParamLayout(first, 14, &frame);
    EXPECT_EQ((TeRectMM{float(l), float(t), float(r), float(b)}), frame);
    SetEnableDrawStamp(true);
    d->GabRect(0, l, t, r, b, nullptr);
    // The second table reaches 20 mm past the sheet's left edge, so it now sets the left side of
    // the extent.
    EXPECT_FLOAT_EQ(float(l), left - 20);
    // The three switches are global, so the values read earlier are put back for other tests.
    SetEnableDrawOutsideFrame(outside);
    SetEnableDrawInsideFrame(inside);
    SetEnableDrawStamp(stamps);
}

TEST_F(EditDocTest, StampTextsOfTheDocument) {
    TeStampFill fill;
    // Texts for these ids are refused and nothing is stored. One of them, 8, is the page count,
    // which the document works out itself further down.
    for (unsigned id : {7u, 8u, 32u, 43u, 44u, 45u}) {
        auto t = Compact("x");
        EXPECT_FALSE(fill.SetStampText(t.get(), id)) << id;
    }
    EXPECT_EQ(fill.Count(), 0u);
    // A kind-0 id without an item becomes document-wide.
    auto name = Compact("Shaft");
    EXPECT_TRUE(fill.SetStampText(name.get(), 0x0011));
    ASSERT_EQ(fill.Count(), 1u);
    // The top two bits of the id are its kind. The id 0x0011 has kind 0 and is stored as 0x8011,
    // with 0xFFFF in both page keys, so that it matches whatever page is asked for, such as 5 and
    // 3 below.
    EXPECT_EQ(fill[0]->cellId, 0x8011u);
    EXPECT_EQ(fill[0]->firstKey, 0xFFFFu);
    EXPECT_EQ(fill[0]->secondKey, 0xFFFFu);
    EXPECT_TRUE(fill.IsEquAttr(0, 0x8011, 5, 3, true));
    TeBaseElmText got;
    // With the top two bits masked off, 0xC011 and the stored 0x8011 are both 0x0011.
    EXPECT_TRUE(fill.GetStampText(got, 0xC011)); // 14 bits compared
    EXPECT_EQ(got.lines[0]->text, "Shaft");
    // Setting a null text removes the item instead of storing an empty one.
    EXPECT_TRUE(fill.SetStampText(nullptr, 0x11));
    EXPECT_EQ(fill.Count(), 0u);
    EXPECT_FALSE(fill.GetStampText(got, 0x11));
    // A failed lookup also empties the text passed in, which still held Shaft from the lookup
    // before.
    EXPECT_EQ(got.lines.Count(), 0u);

    auto d = Doc();
    // With -1 the pages are counted: the one the document starts with and the two added below give
    // 3. A set count, such as the 5 further down, is shown instead of the real one.
    d->options->countPage = -1;
    d->options->startPage = 1;
    d->AddNewPage(false);
    d->AddNewPage(false);
    TeBaseElmText count;
    ASSERT_TRUE(d->GetStampText(count, TePageFormatInfo::GetIdCellCountPage()));
    EXPECT_EQ(count.lines[0]->text, "3");
    d->options->countPage = 5;
    ASSERT_TRUE(d->GetStampText(count, 0x0008)); // low 14 bits
    EXPECT_EQ(count.lines[0]->text, "5");
    // For a user-defined sheet format the call succeeds but leaves the passed text as it is, so
    // the cell keeps what was typed there.
    d->options->sheetFormat.userDefined = true;
    auto format = Compact("kept");
    EXPECT_TRUE(d->GetStampText(*format, TePageFormatInfo::GetIdCellFormat()));
    EXPECT_EQ(format->lines[0]->text, "kept");
    // Editing a cell: none without that cell, a stored text with it.
    std::string text = "Gear";
    EXPECT_FALSE(d->SetStampAttribute(0x0123, text));
    EXPECT_TRUE(d->SetStampAttribute(0x8002, text));
    std::string back;
    EXPECT_TRUE(d->GetStampAttribute(0x8002, back));
    EXPECT_EQ(back, "Gear");
}

// Fills one table with cells of different kinds: values worked out for the page, texts stored for
// the document or for every page, and a cell without the fill mark.
TEST_F(EditDocTest, FillingATableForOnePage) {
    TeTbl table;
    auto add = [&](unsigned id, const char* text = "", bool marked = true) {
        table.AddCell(Cell(40, 8, text, marked), new TeRectMM{0, 8, 40, 0}, nullptr, id);
    };
    add(TePageFormatInfo::GetIdCellNumPage());
    add(TePageFormatInfo::GetIdCellCountPage());
    add(TePageFormatInfo::GetIdCellFormat());
    add(TePageFormatInfo::GetIdCellDesignationAndDefis());
    add(0x4001);
    // A text for this id is stored below, but the cell lacks the fill mark and so must keep its
    // own.
    add(0x8003, "own", false);
    TeStampFill fill;
    auto designation = Compact("AB.123");
    fill.SetStampText(designation.get(), 0x8002);
    auto every = Compact("all");
    fill.Add(new TeBaseElmText(every.get()));
    // Index 1 holds only because the designation was stored first, so the order of these additions
    // matters.
    fill[1]->cellId = 0x4001;
    fill[1]->firstKey = TeStampFill::kEveryPage;
    auto material = Compact("steel");
    fill.SetStampText(material.get(), 0x8003);

    struct Case {
        int base, total;
        bool custom;
        const char* page;
        const char* format;
    } cases[] = {{2, 5, false, "3", "A4"}, {0, 1, true, "", ""}};
    for (const Case& c : cases) {
        // Each case fills its own copy, so no text of the case before can remain in the cells.
        TeTbl copy(table);
        UpdateBodyTableOfStampBase(fill, copy, c.base, 2, 0, c.total, c.custom, 4, 1, "/tmp/a.zdw", {});
        EXPECT_EQ(First(*copy.cells[0]), c.page);
        EXPECT_EQ(First(*copy.cells[1]), std::to_string(c.total));
        EXPECT_EQ(First(*copy.cells[2]), c.format);
        EXPECT_EQ(First(*copy.cells[3]), "AB.123-");
        EXPECT_EQ(First(*copy.cells[4]), "all");
        EXPECT_EQ(First(*copy.cells[5]), "own"); // no fill mark
    }
    // Not numbered: the page number cell shows the page's stored text.
    auto* stored = new TeBaseElmText(every.get());
    stored->lines[0]->text = "iv";
    stored->cellId = TePageFormatInfo::GetIdCellNumPage();
    // The key equals the page key 2 passed to the fill below, so the item belongs to that page.
    stored->firstKey = 2;
    fill.Add(stored);
    TeTbl copy(table);
    // A base of -1 marks a page that is not numbered, so no number is worked out for it.
    UpdateBodyTableOfStampBase(fill, copy, -1, 2, 0, 4, false, 4, 1, "", {});
    EXPECT_EQ(First(*copy.cells[0]), "iv");
}

// The file name cells: the name (UTF-8) in the code page once, '?' for what
// it lacks and for bytes that are no UTF-8, on one line within the cell: a
// long one condensed, then shortened in the middle with an ellipsis.
TEST_F(EditDocTest, FileNameCellsShowTheNameAsWrittenWithinTheCell) {
    TeTbl table;
    table.AddCell(Cell(40, 8), new TeRectMM{0, 8, 40, 0}, nullptr, TePageFormatInfo::GetIdCellShortFileName());
    table.AddCell(Cell(60, 8), new TeRectMM{0, 8, 60, 0}, nullptr, TePageFormatInfo::GetIdCellFullFileName());
    TeStampFill fill;
    const std::string longName = "Очень длинное имя спецификации изделия номер сорок два и ещё немного.zsp";
    struct Case {
        std::string file, shortShown, fullShown; // "": shortened
    } cases[] = {
        {"/d/Спецификация.zsp", "Спецификация.zsp", "/d/Спецификация.zsp"},
        {"/d/Café Ωmega.zsp", "Caf? ?mega.zsp", "/d/Caf? ?mega.zsp"},
        {"/d/caf\xe9.zsp", "caf?.zsp", "/d/caf?.zsp"},
        {"/d/" + longName, "", ""},
    };
    for (const Case& c : cases) {
        TeTbl copy(table);
        UpdateBodyTableOfStampBase(fill, copy, 0, 0, 0, 1, false, 4, 1, c.file, {});
        for (int i : {0, 1}) {
            const TeBaseText& cell = *copy.cells[uint32_t(i)];
            ASSERT_EQ(cell.lines.Count(), 1u) << c.file;
            // The cell holds text of the code page, so it is turned back into UTF-8 before it is
            // compared with the literals.
            const std::string shown = plat::CodePageToUtf8(First(cell));
            const std::string& expected = i ? c.fullShown : c.shortShown;
            if (!expected.empty()) {
                EXPECT_EQ(shown, expected);
            } else {
                EXPECT_NE(shown.find("…"), std::string::npos) << shown;
                // The middle is what gets cut, so the extension at the end survives.
                EXPECT_EQ(shown.substr(shown.size() - 4), ".zsp");
                EXPECT_LT(shown.size(), c.file.size());
            }
            // Condensing stops at 0.6 of the normal width, and only then are characters dropped.
            // The small margin allows for float rounding.
            EXPECT_GE(cell.lines[0]->widthScale, 0.6f - 1e-4f) << shown;
        }
    }
}

// A text document's own file name cells are texts of the code page too.
TEST_F(EditDocTest, TheDocumentsFileNameCellsAreInTheCodePage) {
    auto d = Doc();
    d->ChangeFileName("/d/Документы/Café 図.zdw");
    TeBaseElmText full, name;
    ASSERT_TRUE(d->GetStampText(full, TePageFormatInfo::GetIdCellFullFileName()));
    ASSERT_TRUE(d->GetStampText(name, TePageFormatInfo::GetIdCellShortFileName()));
    ASSERT_EQ(full.lines.Count(), 1u);
    ASSERT_EQ(name.lines.Count(), 1u);
    // A character the code page lacks gives one question mark however many bytes it takes in
    // UTF-8: two for the accented letter, three for the ideograph.
    EXPECT_EQ(plat::CodePageToUtf8(full.lines[0]->text), "/d/Документы/Caf? ?.zdw");
    EXPECT_EQ(plat::CodePageToUtf8(name.lines[0]->text), "Caf? ?.zdw");
}

TEST_F(EditDocTest, LinksStreamAndStopAtABreak) {
    BaseDocumentLinkerContainer c;
    for (const char* name : {"/x/a.zsp", "/x/b.zsp", "/x/c.zsp"}) {
        auto* l = new BaseDocumentLinker;
        l->fileName = name;
        l->value = 2.5;
        l->ids.Add(7);
        c.links.Add(l);
    }
    // The container is written through a pointer, so reading creates a new object, which the test
    // has to delete.
    Bytes bytes = z5test::StreamBytes([&](writer& out) { out << &c; });
    BaseDocumentLinkerContainer* back = nullptr;
    z5test::ReadStreamBytes(bytes, [&](reader& in) { in >> back; });
    ASSERT_TRUE(back);
    ASSERT_EQ(back->links.Count(), 3u);
    EXPECT_EQ(back->links[2]->ids[0], 7u);
    EXPECT_EQ(back->links[1]->value, 2.5);
    // The links are bound to the container that was read, not to the one that was written.
    EXPECT_EQ(back->links[0]->container, back);
    delete back;
    // Cut inside the third link: two links, bound to their container.
    Bytes cut(bytes.begin(), bytes.end() - 6);
    back = nullptr;
    z5test::ReadStreamBytes(cut, [&](reader& in) { in >> back; });
    ASSERT_TRUE(back);
    // A stream that ends inside a link does not fail the whole read: the unfinished link is
    // dropped and the complete ones before it are kept.
    EXPECT_EQ(back->links.Count(), 2u);
    for (BaseDocumentLinker* l : back->links) EXPECT_EQ(l->container, back);
    ZorDocExternalFiles files;
    back->GetExternalFilesNames(files);
    ASSERT_EQ(files.Count(), 2u);
    EXPECT_EQ(files[0]->kind, zdeLinkedToSpecifications);
    delete back;

    // Before version 0x05400005 the name is a plain text.
    constexpr uint32_t kOld = 0x05400004;
    Bytes old = z5test::StreamBytes(
        [&](writer& out) {
            // The order is that of the old layout: name, value, number of ids, then the ids, here
            // the single id 9.
            out << std::string("/x/old.zsp") << 1.5 << static_cast<unsigned int>(1) << 9u;
        },
        kOld);
    BaseDocumentLinker link;
    // The reader gets the same version as the writer, since the version decides how the name is
    // read.
    z5test::ReadStreamBytes(old, [&](reader& in) { BaseDocumentLinker::Read(in, &link); }, kOld);
    EXPECT_EQ(link.fileName, "/x/old.zsp");
    EXPECT_EQ(link.value, 1.5);
    ASSERT_EQ(link.ids.Count(), 1u);
    EXPECT_EQ(link.ids[0], 9u);
}

// Writes a document, looks at the entries in its catalog and reads it back, then does the same
// with a link and with options stored in the other form. The later steps use the file and the
// document of the first one.
TEST_F(EditDocTest, CatalogRoundTripAndTheReader) {
    const std::string file = dir.file("doc.zdw");
    {
        auto d = Doc();
        d->lines[0]->SetNewStr("first line", true);
        auto* second = new TeTextLine(d.get());
        second->SetNewStr("second", true);
        d->lines.Add(second);
        d->options->startPage = 3;
        auto name = Compact("Cover");
        d->SetStampText(name.get(), 0x8001, false);
        auto* perPage = new TeBaseElmText(name.get());
        // This item belongs to one page, unlike the document-wide one set above, so both kinds of
        // key have to survive the round trip.
        perPage->cellId = 11;
        perPage->firstKey = 1;
        perPage->secondKey = 0;
        d->stampFill.Add(perPage);
        // The flag is noted beforehand because writing must leave the document in the same editing
        // state.
        const uint16_t interactive = d->editFlags & TeEditTxt::kEditInteractive;
        ZorvenDocWriter w(*d, file.c_str(), false, false);
        ASSERT_TRUE(w.Write(false, true));
        EXPECT_EQ(d->editFlags & TeEditTxt::kEditInteractive, interactive);
    }
    {
        Catalog c(file.c_str(), 1, EntryName(int(sdtText)));
        // Entry 106 holds the options and 150 the title-block fill. Links are written only when
        // the document has them.
        EXPECT_TRUE(c.currentDir()->find(EntryName(106), Entry::File));
        EXPECT_TRUE(c.currentDir()->find(EntryName(150), Entry::File));
        EXPECT_FALSE(c.currentDir()->find(EntryName(155), Entry::File)); // no links
        EXPECT_FALSE(c.currentDir()->find(EntryName(105)));
    }
    // Reading may switch the interpreter's messages off for a time, so the former state is noted
    // and must be back afterwards.
    const bool messages = SpecSymbolInterpreter::IsEnableErrorMessage();
    TeTextDocumentReader r(file.c_str(), false);
    std::unique_ptr<ZorvenDocument> read(r.ReadDocument());
    EXPECT_EQ(SpecSymbolInterpreter::IsEnableErrorMessage(), messages);
    auto* d = dynamic_cast<TeEditDoc*>(read.get());
    ASSERT_TRUE(d);
    EXPECT_FALSE(r.IsReadWithErrors());
    EXPECT_EQ(d->FileName(), file);
    ASSERT_EQ(d->LineCount(), 2);
    EXPECT_EQ(d->lines[1]->text, "second");
    EXPECT_EQ(d->options->startPage.value, 3);
    ASSERT_EQ(d->stampFill.Count(), 2u);
    EXPECT_EQ(d->stampFill[1]->cellId, 11u);
    EXPECT_EQ(d->stampFill[1]->firstKey, 1u);
    EXPECT_EQ(d->stampFill[1]->secondKey, 0u);
    EXPECT_FALSE(d->links);
    // Left set, this pointer would refer to the options of a document that is destroyed at the end
    // of the test.
    EXPECT_EQ(TeOptStyles::docOpt, nullptr);
    // The fragment container was written, read back and finished.
    const std::vector<std::string>& calls = fake.calls;
    // The strings are those built by FakeFragments: Read with its flag set, then EndReading with
    // messages off and two zeros.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Read(1)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "EndReading(1,0,0)"), calls.end());

    // With a link: entry 155 appears and comes back.
    d->links = std::make_unique<BaseDocumentLinkerContainer>(d);
    auto* link = new BaseDocumentLinker;
    link->fileName = dir.file("spec.zsp");
    d->links->links.Add(link);
    const std::string linked = dir.file("linked.zdw");
    {
        ZorvenDocWriter w(*d, linked.c_str(), false, false);
        ASSERT_TRUE(w.Write(false, true));
    }
    TeTextDocumentReader r2(linked.c_str(), false);
    std::unique_ptr<ZorvenDocument> read2(r2.ReadDocument());
    auto* d2 = dynamic_cast<TeEditDoc*>(read2.get());
    ASSERT_TRUE(d2 && d2->links);
    ASSERT_EQ(d2->links->links.Count(), 1u);
    EXPECT_EQ(d2->links->links[0]->fileName, dir.file("spec.zsp"));
    ZorDocExternalFiles files;
    d2->GetExternalFilesNames(files);
    EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                            [](const ZorDocExternalFileUse* f) { return f->kind == zdeLinkedToSpecifications; }));

    // Options in catalog form (directory 105) win over entry 106.
    const std::string both = dir.file("both.zdw");
    std::filesystem::copy_file(file, both);
    {
        Catalog c(both.c_str(), 3, EntryName(int(sdtText)));
        DirEntry* options105 = c.md(EntryName(105));
        ASSERT_TRUE(options105);
        // WriteOptions writes into the current directory, so the new one is made current first and
        // the current directory is reset before the catalog is closed.
        c.setCurrentDir(options105);
        TeOptionsStyles options(nullptr);
        options.startPage = 7;
        options.WriteOptions(&c);
        c.setCurrentDir(nullptr);
        c.setChanged();
        c.closeCatalog();
    }
    // The reader is a temporary and is gone after this statement; the document it returned lives
    // on in read3.
    std::unique_ptr<ZorvenDocument> read3(TeTextDocumentReader(both.c_str(), false).ReadDocument());
    auto* d3 = dynamic_cast<TeEditDoc*>(read3.get());
    ASSERT_TRUE(d3);
    // Entry 106 of this copy still says 3, so a 7 can only come from directory 105.
    EXPECT_EQ(d3->options->startPage.value, 7);
    // A document whose options were the ones worked on leaves its new ones
    // in their place.
    TeEditDoc again(nullptr, nullptr, 1.0f);
    // Read puts a new options object in the document, so a pointer to the old one would be left
    // dangling if it were not moved along.
    TeOptStyles::docOpt = again.options.get();
    {
        Catalog c(both.c_str(), 1, EntryName(int(sdtText)));
        EXPECT_TRUE(again.Read(c));
    }
    EXPECT_EQ(TeOptStyles::docOpt, again.options.get());
    EXPECT_EQ(again.options->startPage.value, 7);
    // The document is destroyed at the end of the test, so the global pointer must not keep its
    // options.
    TeOptStyles::docOpt = nullptr;
}

TEST_F(EditDocTest, TheReaderRefusesWhatItCannotRead) {
    const std::string file = dir.file("doc.zdw");
    {
        auto d = Doc();
        ZorvenDocWriter w(*d, file.c_str(), false, false);
        ASSERT_TRUE(w.Write(false, true));
    }
    {
        TeTextDocumentReader r(file.c_str(), false);
        // The file holds a text document, so asking for a sheet fails and leaves no document
        // behind.
        EXPECT_FALSE(r.JustRead(sdtSheet));
        EXPECT_EQ(r.GetDocument(), nullptr);
    }
    // Each of these entries is required: with any one of them gone no document is returned,
    // whereas a file without links reads normally.
    for (int missing : {120, 130, 140}) {
        const std::string cut = dir.file("cut" + std::to_string(missing) + ".zdw");
        std::filesystem::copy_file(file, cut);
        {
            Catalog c(cut.c_str(), 3, EntryName(int(sdtText)));
            ASSERT_TRUE(c.del(c.currentDir()->find(EntryName(missing), Entry::File)));
            c.closeCatalog();
        }
        const bool messages = SpecSymbolInterpreter::IsEnableErrorMessage();
        TeTextDocumentReader r(cut.c_str(), false);
        EXPECT_EQ(r.ReadDocument(), nullptr) << missing;
        // The failed read has to restore the global state too, both the message switch and the
        // options pointer.
        EXPECT_EQ(SpecSymbolInterpreter::IsEnableErrorMessage(), messages);
        EXPECT_EQ(TeOptStyles::docOpt, nullptr);
    }
    // Completion that fails, and an interpreter error recorded while
    // messages are off: the document is kept, read with errors, and the
    // pending error is cleared.
    static bool endReading;
    // A local class cannot use the automatic variables of its function, so the two switches are
    // static.
    static bool postError;
    struct Completing : FakeFragments {
        bool EndReading(bool, int, int) override {
            if (postError) SpecSymbolInterpreter::SetPostError(true);
            return endReading;
        }
    };
    // This takes the place of the hook set by the fixture, whose destructor clears whichever is
    // installed.
    ViewI::FrgContainerCreate = [](AbstractFrgContainer** slot, AbstractFrgContainer*, bool) {
        *slot = new Completing;
    };
    // The first pair fails in EndReading alone. The second succeeds there but leaves an error
    // posted. Either one must be enough to mark the document as read with errors.
    for (auto [ends, posts] : {std::pair{false, false}, std::pair{true, true}}) {
        endReading = ends;
        postError = posts;
        TeTextDocumentReader r(file.c_str(), false);
        std::unique_ptr<ZorvenDocument> doc(r.ReadDocument());
        EXPECT_TRUE(doc);
        EXPECT_TRUE(r.IsReadWithErrors()) << ends;
        EXPECT_FALSE(SpecSymbolInterpreter::IsPostError());
    }
    // Messages through the message-box hook: a file of another kind, and one
    // that does not open.
    const std::string sheet = dir.file("sheet.zdr");
    {
        // The catalog is closed with nothing but its kind, which is enough for the reader to
        // refuse it.
        Catalog c(sheet.c_str(), 2, EntryName(int(sdtSheet)));
        c.closeCatalog();
    }
    struct Case {
        std::string file;
        const char* text;
    } cases[] = {{sheet, "Неверная структура файла\n\""}, {dir.file("none.zdw"), "Ошибка открытия файла\n\""}};
    for (const Case& c : cases) {
        tetest::MessageRecorder boxes;
        TeTextDocumentReader r(c.file.c_str(), true);
        EXPECT_EQ(r.ReadDocument(), nullptr);
        ASSERT_EQ(boxes.texts.size(), 1u) << c.file;
        // The expected text joins the prefix, converted to the code page, with the path as given
        // and the closing quote.
        EXPECT_EQ(boxes.texts[0], plat::Utf8ToCodePage(c.text) + c.file + "\"");
    }
}

TEST_F(EditDocTest, OldFillsGetTheirPageTagsConverted) {
    const std::string file = dir.file("old.zdw");
    {
        auto d = std::make_unique<TeEditDoc>(nullptr, nullptr, 1.0f);
        d->options->addForms.value.before.Add(new AddFormArrayItem{lib, 3.0});
        d->options->addForms.Changed();
        d->pageFormat.Init(*d->options);
        d->AddNewPage(false);
        d->AddNewPage(false);
        ASSERT_EQ(d->LeadingCount(), 1u);
        // One sheet stands before the text and two text pages follow, so the text ends before page
        // 3.
        ASSERT_EQ(d->TextPageEnd(), 3u);
        for (unsigned tag : {0x8000u, 0u, 3u, 5u}) {
            auto t = Compact("x");
            auto* item = new TeBaseElmText(t.get());
            item->cellId = 11;
            item->firstKey = tag;
            item->secondKey = 0;
            d->stampFill.Add(item);
        }
        ZorvenDocWriter w(*d, file.c_str(), false, false);
        ASSERT_TRUE(w.Write(false, true));
    }
    const std::string old = dir.file("old2.zdw");
    std::filesystem::copy_file(file, old);
    {
        // The same fill stored at the old version.
        std::unique_ptr<ZorvenDocument> doc(TeTextDocumentReader(file.c_str(), false).ReadDocument());
        auto* d = dynamic_cast<TeEditDoc*>(doc.get());
        ASSERT_TRUE(d);
        Catalog c(old.c_str(), 3, EntryName(int(sdtText)));
        // The entry is removed first because the next line creates it again under the same number.
        ASSERT_TRUE(c.del(c.currentDir()->find(EntryName(150), Entry::File)));
        // The version given here is stored with the entry and makes the reader treat the page tags
        // as old ones, though the items are the same.
        writer* out = c.openWrite(c.create(EntryName(150), 0, TeEditDoc::kOldPageTagsVersion));
        ASSERT_TRUE(out);
        *out << d->stampFill;
        c.closeEntry();
        c.closeCatalog();
    }
    // The same tags read differently by version. At the old one 0 becomes 0xFFFFFFFF, which is
    // index -1, the first sheet after the text; 3 becomes 0x4000, the first sheet before it; 5
    // becomes 1, the second text page. The tag 0x8000 stays as it is in both.
    struct Case {
        const std::string& file;
        std::vector<unsigned> tags;
    } cases[] = {{file, {0x8000u, 0u, 3u, 5u}}, {old, {0x8000u, 0xFFFFFFFFu, 0x4000u, 1u}}};
    for (const Case& c : cases) {
        std::unique_ptr<ZorvenDocument> doc(TeTextDocumentReader(c.file.c_str(), false).ReadDocument());
        auto* d = dynamic_cast<TeEditDoc*>(doc.get());
        ASSERT_TRUE(d);
        std::vector<unsigned> tags;
        for (const TeBaseElmText* item : d->stampFill) tags.push_back(item->firstKey);
        EXPECT_EQ(tags, c.tags) << c.file;
    }
}

TEST_F(EditDocTest, OutPageDrawsFramesTitleBlockAndTextAndGivesEverythingBack) {
    // Half a millimetre per pixel makes the A4 sheet 420 by 594 pixels, which fits into the bitmap
    // of 440 by 620 used below.
    tetest::FixedPixels pixels(0.5);
    auto d = Doc(0, 1);
    d->lines[0]->SetNewStr("MMMMMMMMMM", true);
    d->lines[0]->SetBegXY(40, -40);
    d->options->startPage = 1;
    for (int rotation : {0, 2}) {
        for (unsigned page = 0; page < 2; ++page) {
            // Each round draws on a new context, so dark pixels of another page or rotation cannot
            // be counted.
            GDC dc(plat::CreateRecordingDC(440, 620), GDC::AutoDelete);
            plat::SetRecording(dc.GetHDC(), true);
            GDC* before = d->curGdc;
            const float angle = d->outAngle, scale = d->outScale;
            plat::TPoint offset(0, 0);
            d->OutPage(int(page), &dc, 1.0, rotation, offset, nullptr);
            // OutPage changes the context, angle and scale of the document while it draws, so the
            // values noted before the call must be back.
            EXPECT_EQ(d->curGdc, before);
            EXPECT_EQ(d->outAngle, angle);
            EXPECT_EQ(d->outScale, scale);
            EXPECT_EQ(TeFtxtStruct::Depth(), 0u);
            EXPECT_EQ(TeOptStyles::docOpt, nullptr);
            // Counts the dark pixels of a rectangle whose right and bottom edges are not included,
            // judging by the red component alone.
            auto ink = [&](long x0, long y0, long x1, long y1) {
                int n = 0;
                for (long y = y0; y < y1; ++y)
                    for (long x = x0; x < x1; ++x)
                        if (plat::GetRValue(plat::GetPixel(dc.GetHDC(), int(x), int(y))) < 128) ++n;
                return n;
            };
            // The frame line 20 mm from the sheet's left edge; the page
            // turned a half turn puts it 190 mm from the left.
            const long frameX = rotation ? 190 * 2 : 20 * 2;
            // Unturned, the line is at pixel 40, so columns 39 to 41 are searched to allow for
            // rounding; over 20 rows more than five dark pixels are required.
            EXPECT_GT(ink(frameX - 1, 300, frameX + 2, 320), 5) << rotation << page;
            // The text only on the text page: its base line 40 mm right of and
            // 40 mm below the free zone's corner, which lies at (35, 20) mm
            // on the sheet.
            const int text = rotation ? ink(420 - 220, 594 - 125, 420 - 150, 594 - 95) : ink(150, 95, 220, 125);
            // The text starts at x = (35 + 40) * 2 = 150 with its base line at y = (20 + 40) * 2 =
            // 120, so the box from 150, 95 to 220, 125 holds its first letters. After a half turn
            // each x becomes 420 - x and each y becomes 594 - y. Page 1 is the sheet after the
            // text and must have no ink there.
            if (page == 0)
                EXPECT_GT(text, 0) << rotation;
            else
                EXPECT_EQ(text, 0) << rotation;
            // The title block is drawn on both pages, so the list must not be empty even where
            // there is no text.
            EXPECT_FALSE(d->drawnTables.empty());
        }
    }
}

} // namespace
}  // namespace tdtest::edit_doc_test
