/*
 * Checks the sheet-size calculation, the scroll words and the option sets for window colours,
 * sheet formats, forms and file names. Most sets are taken out of the observer's list and read
 * directly with a null catalog, which gives them their defaults. From there the tests change items
 * and follow the values through a document catalog, a plain record, an undo or an in-memory
 * stream.
 */
#include <filesystem>
#include <fstream>
#include <memory>

#include "documents/smart_file_name.h"
#include "platform/ui/sysparams.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "storage/stream.h"
#include "system/folder_options.h"
#include "system/module01.h"
#include "system/screen_options.h"
#include "system/sys_utils.h"
#include "tests/system/options/option_fixture.h"

namespace screen_options_test {

using namespace optiontest;

namespace {

// The width is multiplied and then becomes the longer side: format 4 times 3 gives 3 * 210 = 630,
// so 297 by 630. Multiplicities of -1, 0, 1 and 12 give the single sheet, turning swaps the sides,
// and format 6 gives 0 by 0.
TEST(StandardFormatSize, Table) {
    struct Case {
        int format, multiplicity;
        bool turned;
        double width, height;
    } cases[] = {
        {4, 0, false, 210, 297}, {4, 3, false, 297, 630}, {2, 12, true, 594, 420},  {5, 1, false, 148.5, 210},
        {6, 1, false, 0, 0},     {0, 1, true, 1189, 841}, {3, -1, false, 297, 420}, {1, 2, false, 841, 1188},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that the zeros for format 6 were really written.
        double w = -1, h = -1;
        StandardFormatSize(c.format, c.multiplicity, c.turned, w, h);
        EXPECT_EQ(w, c.width) << c.format << " " << c.multiplicity;
        EXPECT_EQ(h, c.height) << c.format << " " << c.multiplicity;
    }
}

// Letter case does not matter, and an unknown word or a null pointer gives the same mode 3 as
// "Smart".
TEST(ScrollWords, Modes) {
    EXPECT_EQ(BoScrollCfg::ModeOfWord("notvisible"), 2);
    EXPECT_EQ(BoScrollCfg::ModeOfWord("VISIBLE"), 1);
    EXPECT_EQ(BoScrollCfg::ModeOfWord("Smart"), 3);
    EXPECT_EQ(BoScrollCfg::ModeOfWord("sometimes"), 3);
    EXPECT_EQ(BoScrollCfg::ModeOfWord(nullptr), 3);
}

class ScreenOptions : public OptionTest {
protected:
    std::string file = home.dir().file("doc.zdw");
};

TEST_F(ScreenOptions, WorkWindowColours) {
    BaseOpt base;
    base.ReadOptions(nullptr); // defaults: no own colours
    EXPECT_EQ(base.scrollHorz.value, 3);
    EXPECT_EQ(base.autoScrollStep.value, 3);
    EXPECT_EQ(GetWorkWindowColor(), plat::GetSysColor(plat::COLOR_WINDOW));
    // The colour sources are tried in turn: the system colour, then the preview while it is on,
    // then the user's own colour once the preview is off.
    base.workFieldPreview = {true, 0x123456};
    EXPECT_EQ(GetWorkWindowColor(), 0x123456u);
    base.workFieldPreview.on = false;
    base.workFieldOwnColour = true;
    base.workFieldColour = 0x00FF00ul;
    EXPECT_EQ(GetWorkWindowColor(), 0x00FF00u);
    uint32_t a = 0, b = 0;
    // A false result still fills in the first colour. It is the system window colour although
    // workFieldColour is set, so that setting does not reach this window.
    EXPECT_FALSE(GetD3WindowGradientColors(a, b));
    EXPECT_EQ(a, plat::GetSysColor(plat::COLOR_WINDOW));
    base.modelGradient = true;
    EXPECT_TRUE(GetD3WindowGradientColors(a, b));
    EXPECT_EQ(a, 0xFFFFFFu);
    EXPECT_EQ(b, 0xFF0000u);
}

TEST_F(ScreenOptions, ADocumentWithoutSheetEntriesTakesTheGlobalValuesMarkedModified) {
    OpSheetFormatOptions global(400, 1, 2, 3, 4, 5, 6);
    ItOptionsObserver::Unregister(&global);
    global.ReadOptions(nullptr);
    EXPECT_EQ(global.format.value, 4);
    EXPECT_EQ(global.width.value, 210.0f);
    global.format = 2;
    global.turned = true;

    auto doc = std::make_unique<Catalog>(file.c_str(), 0x13, EntryName(3));
    size_t registered = ItOptionsObserver::observer().size();
    OpSheetFormatOptions perDoc(doc.get(), global);
    EXPECT_EQ(ItOptionsObserver::observer().size(), registered);
    EXPECT_EQ(perDoc.format.value, 2);
    EXPECT_EQ(perDoc.turned.value, 1);
    // Still 297 although the format is now 2: assigning a format does not recalculate the size,
    // and the document set copies the global values as they stand.
    EXPECT_EQ(perDoc.height.value, 297.0f);
    for (ItOptionItem* item : perDoc.items) EXPECT_TRUE(item->IsModified());

    // Saved into the document, read back by the next document set.
    perDoc.format = 5;
    perDoc.SaveOptions(doc.get());
    // Destroys the writing catalog before the same file is opened again, so the next set reads
    // what was stored.
    doc.reset();
    auto again = std::make_unique<Catalog>(file.c_str(), 0x1, EntryName(3));
    OpSheetFormatOptions reread(again.get(), global);
    EXPECT_EQ(reread.format.value, 5);
    DataSheetFormat record{};
    reread.AssignDataSheetFormat(record);
    EXPECT_EQ(int(record.format), 5);
    EXPECT_TRUE(bool(record.turned));
    EXPECT_FALSE(reread.IsDifferDataSheetFormat(record));
    // Near 210 neighbouring float values lie about 0.000015 apart, so a step of 0.001 is not
    // rounded away and must count as a difference.
    record.width += 1e-3f;
    EXPECT_TRUE(reread.IsDifferDataSheetFormat(record));
    reread.FillFromDataSheetFormat(record);
    EXPECT_EQ(reread.width.value, float(record.width));
}

TEST_F(ScreenOptions, UndoOfFormNumberAndLibraryName) {
    OpFormOptions form(401, 1, 2, 2, 1);
    ItOptionsObserver::Unregister(&form);
    form.ReadOptions(nullptr);
    EXPECT_EQ(form.formNumber.value, 3.0);
    // Nothing has been assigned since the read, so there is no step to take back.
    EXPECT_FALSE(form.formNumber.UnDo());
    form.formNumber = 1.0;
    form.formNumber = 2.0;
    EXPECT_TRUE(form.formNumber.UnDo());
    EXPECT_EQ(form.formNumber.value, 1.0);
    // Undo keeps one earlier value and exchanges it with the current one. After 1 and 2 were
    // assigned, the first call gives 1 and the second gives 2 again, not the default 3.
    EXPECT_TRUE(form.formNumber.UnDo());
    EXPECT_EQ(form.formNumber.value, 2.0);

    std::string before = form.libName.GetText();
    EXPECT_NE(before.find("zorven.lyt"), std::string::npos);
    form.libName = "other.lyt";
    EXPECT_TRUE(form.libName.UnDo());
    EXPECT_EQ(std::string(form.libName.GetText()), before);

    OpFormOptions other(401, 1, 2, 7, 1); // an unknown kind has no default
    ItOptionsObserver::Unregister(&other);
    other.ReadOptions(nullptr);
    EXPECT_EQ(other.formNumber.value, 0.0);
}

TEST_F(ScreenOptions, AFileNameItemThatNoLongerResolvesFallsBackToTheSystemFolder) {
    struct Set : ItOptionContainer {
        Set() : ItOptionContainer(1), name(20011u, 30010u, 0u, false, Z5View01Instance(), 20306) {}
        ItFileNameCfg name;
        EndContainer end;
    } set;
    ItOptionsObserver::Unregister(&set);

    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.setVersion(0x05600000); // old stream: a plain text
        out << std::string("/nowhere/lost.lyt");
    }
    reader in(image, iobuf::kModeRead);
    // Has to match the version set on the writer, because the form of the stored name depends on
    // it.
    in.setVersion(0x05600000);
    // Reading succeeds even though the named file does not exist; the item then takes its default
    // name in the system folder.
    EXPECT_TRUE(set.name.Read(in));
    std::unique_ptr<char[]> expected(MakeFullPath(GetSystemSysPath(), "zorven.lyt"));
    EXPECT_STREQ(set.name.GetText(), expected.get());

    // A name that exists is kept, in the current form too.
    std::string real = home.dir().file("real.lyt");
    // The file must exist before the read, or the item would fall back as it did above.
    std::ofstream(real) << "x";
    membuf image2;
    {
        writer out(image2, iobuf::kModeWrite);
        // No version is set this time, so the name is written in its current form, as an
        // OpSmartFileName instead of a plain string.
        out << OpSmartFileName(real);
    }
    reader in2(image2, iobuf::kModeRead);
    EXPECT_TRUE(set.name.Read(in2));
    EXPECT_EQ(std::string(set.name.GetText()), real);
}

} // namespace

}  // namespace screen_options_test
