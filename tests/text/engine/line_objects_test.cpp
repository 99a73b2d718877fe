// Inline objects of lines and the view-function table. A test fragment
// container and a recording view module stand for the module that shows
// drawings; tables are the text documents' own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"
#include "tests/text/engine/engine_fixture.h"
#include "text/documents/te_tbl.h"
#include "text/engine/te_line_objects.h"
#include "text/engine/te_viewi.h"

// Has to be in the global namespace, since the container interface names it there and the
// overrides below must match. Its id is what gets written as a reference.
class MdFrgDefinition {
public:
    int id = 0;
};

namespace tetest::line_objects_test {
namespace {

// Global because the entries of the view table are plain functions: their lambdas cannot capture
// anything.
std::vector<std::string> g_calls;

// The view module: records what it is asked.
struct RecordingViews {
    // Clearing first removes entries left by others, so only the functions set here can be called.
    // The destructor clears again, so that none of them outlives the test.
    RecordingViews() {
        ViewI::Clear();
        g_calls.clear();
        ViewI::Create = [](GrViewInterface* h, const MdFrgRecord*, int, bool printing) {
            // Any non-null value marks the view as created. It is never dereferenced, as the
            // functions here ignore their first argument.
            h->view = reinterpret_cast<void*>(1);
            g_calls.push_back(std::string("Create ") + (printing ? "printing" : "screen"));
            return true;
        };
        ViewI::Destroy = [](GrViewInterface* h) {
            h->view = nullptr;
            g_calls.push_back("Destroy");
        };
        ViewI::SetDocSlope = [](void*, int slope) { g_calls.push_back("Slope " + std::to_string(slope)); };
        ViewI::SetViewArea = [](void*, const plat::RECT* r) {
            g_calls.push_back("Area " + std::to_string(r->right - r->left) + "x" +
                              std::to_string(r->bottom - r->top));
        };
        // An angle is passed only when the picture is drawn turned; a null pointer means the
        // axis-parallel way. The record keeps the two apart.
        ViewI::Paint = [](void*, GDC*, double* angle, float*, float*, unsigned long*) {
            g_calls.push_back(angle ? "Paint turned" : "Paint");
        };
        ViewI::FrgContainerIncDec = [](MdFrgDefinition* d, bool up) {
            g_calls.push_back(std::string(up ? "Inc " : "Dec ") + std::to_string(d->id));
            return true;
        };
    }
    ~RecordingViews() { ViewI::Clear(); }
};

class TestContainer : public AbstractFrgContainer {
public:
    bool EndReading(bool, int, int) override { return true; }
    void GetExternalFilesNames(ZorDocExternalFiles&) override {}
    bool Read(Catalog&, bool) override { return true; }
    bool Write(Catalog&) override { return true; }
    void BeginTransfer(int) override {}
    void EndTransfer(bool) override {}
    // Hands out left, top, right and bottom in that order. Refresh copies them into the placement,
    // so a test changes the size of a fragment through box.
    void GetFrgGabarit(MdFrgDefinition*, double& x1, double& y1, double& x2, double& y2) override {
        x1 = box[0];
        y1 = box[1];
        x2 = box[2];
        y2 = box[3];
    }
    const MdFrgRecord* GetFrgRecord(MdFrgDefinition*) override { return &record; }
    bool IsFrgRefused(MdFrgDefinition*) override { return refused; }
    // A missing definition is written as 0.
    void WriteFrgReference(writer& out, MdFrgDefinition* d) override { out << int(d ? d->id : 0); }
    void ReadFrgReference(reader& in, MdFrgDefinition*& d) override {
        int id = 0;
        in >> id;
        // An unknown id reads as null. The fixture gives the known definition id 7, so the 0 of a
        // missing one cannot match it.
        d = id == known.id ? &known : nullptr;
    }

    // The fractions are deliberate: extents are cut to whole units, 50.9 to 50 and 30.7 to 30, and
    // rounding would give other results.
    double box[4] = {0, 30.7, 50.9, 0};
    bool refused = false;
    MdFrgRecord record;
    MdFrgDefinition known;
};

class LineObjectsTest : public EngineTest {
protected:
    // The bank is shared by the whole process, so the container it had is kept and put back by the
    // destructor before container_ is destroyed.
    LineObjectsTest() {
        previous_ = DataBank::GetTeBank()->SetFrgContainer(&container_);
        container_.record.name = "part.zfr";
        container_.known.id = 7;
    }
    ~LineObjectsTest() override { DataBank::GetTeBank()->SetFrgContainer(previous_); }

    // A fragment object on a line of a text painted at an angle.
    std::vector<std::string> PaintFragment(float angle, float scale, int rotation, bool valid, int mode = 0) {
        auto text = MakeText({""});
        TeTextLine& line = *text->lines[0];
        auto* frg = new TeFRGData(&line, nullptr);
        frg->definition = &container_.known;
        frg->placement.scale = scale;
        frg->placement.rotation = rotation;
        frg->Refresh();
        // Must follow Refresh, which sets the flag again from the container's answer.
        if (!valid) frg->placement.flags &= uint8_t(~TePictProperty::kValid);
        line.lineData = frg;
        GDC dc(plat::CreateRecordingDC(400, 400), GDC::AutoDelete);
        text->curGdc = &dc;
        text->outScale = 1.0f;
        text->outAngle = angle;
        const int32_t savedMode = SyVars::mode;
        // The mode is global and decides between screen and printer; 2 is a printer. It is
        // restored directly after the drawing, so that later calls start from the old mode.
        SyVars::mode = mode;
        plat::SetRecording(dc.GetHDC(), true);
        // Drops what the preparation recorded, so the result holds only the calls made by PutData.
        g_calls.clear();
        frg->PutData(0, 0, nullptr);
        SyVars::mode = savedMode;
        std::vector<std::string> calls = g_calls;
        // An outline bypasses the view module and shows only in the recorded device calls. Its
        // line count is added as one more entry, "Outline 4" for a rectangle.
        int lines = 0;
        for (const std::string& c : plat::TakeRecording(dc.GetHDC()))
            if (c.rfind("LineTo", 0) == 0) ++lines;
        if (lines) calls.push_back("Outline " + std::to_string(lines));
        // The definition belongs to the container, so the object lets go of it before the text is
        // destroyed.
        frg->definition = nullptr;
        // The device context was declared after the text and is destroyed first; the text must not
        // keep a pointer to it.
        text->curGdc = nullptr;
        return calls;
    }

    TestContainer container_;
    AbstractFrgContainer* previous_;
    RecordingViews views_;
};

TEST_F(LineObjectsTest, BaseObjectHasNothing) {
    TeLineData base;
    const TeRect r = base.GetGabarit();
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0.0f);
    EXPECT_FALSE(base.IsFillingPresent());
    MdFrgDefinition d;
    // Starts as true, so that the false expected below proves the call wrote it.
    bool remove = true;
    EXPECT_FALSE(base.ChangeInsertsOfFragment(d, nullptr, remove));
    EXPECT_FALSE(remove);
}

// A turned text maps (x, y) to (-y, x). The line spans 0 to 40 across and 0 to 10 up, so the
// result spans -10 to 0 across and 0 to 40 up.
TEST_F(LineObjectsTest, ExtentsOfTurnedTextsAndFragments) {
    TeVertTextData vert(nullptr, nullptr);
    vert.text = new TeText(1);
    auto* line = new TeTextLine(vert.text);
    const float g[4] = {0, 10, 40, 0};
    std::copy(g, g + 4, line->gabarit);
    vert.text->lines.Add(line);
    // The text is never formatted here, so the line's extent and the frame's page are filled in by
    // hand.
    vert.text->frames[0]->page = 0;
    const TeRect v = vert.GetGabarit();
    EXPECT_FLOAT_EQ(v.left, -10);
    EXPECT_FLOAT_EQ(v.top, 40);
    EXPECT_FLOAT_EQ(v.right, 0);
    EXPECT_FLOAT_EQ(v.bottom, 0);

    TeFRGData frg(nullptr, nullptr);
    frg.placement.top = 30.7f;
    frg.placement.right = 50.9f;
    frg.placement.scale = 2.0f;
    struct Case {
        int rotation;
        // Sizes are cut to whole units before scaling: 50.9 becomes 50 * 2 = 100, where scaling
        // first would give 101. Rotation 1 swaps the sides, rotation 2 does not, and 5 is out of
        // range and gives an empty extent. The bottom is negative because the fragment hangs down
        // from the line position.
        TeRect box;
    } cases[] = {{0, {0, 0, 100, -60}}, {1, {0, 0, 60, -100}}, {2, {0, 0, 100, -60}}, {5, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        frg.placement.rotation = c.rotation;
        const TeRect r = frg.GetGabarit();
        EXPECT_FLOAT_EQ(r.right, c.box.right) << c.rotation;
        EXPECT_FLOAT_EQ(r.bottom, c.box.bottom) << c.rotation;
    }
}

TEST_F(LineObjectsTest, FragmentPaintingWays) {
    // A pixel is 0.25 units, so the fragment of 50 by 30 units takes 200 by 120 pixels.
    FixedPixels pixels(0.25);
    using V = std::vector<std::string>;
    // Axis-parallel, wide enough: slope from the angle plus the rotation.
    EXPECT_EQ(PaintFragment(0, 1, 0, true),
              (V{"Create screen", "Slope 0", "Area 200x120", "Paint", "Destroy"}));
    // The quarter turn of the text and the one of the fragment add up to slope 4, and the area has
    // its sides swapped.
    EXPECT_EQ(PaintFragment(float(M_PI / 2), 1, 1, true),
              (V{"Create screen", "Slope 4", "Area 120x200", "Paint", "Destroy"}));
    // Two pixels wide: nothing painted.
    container_.box[2] = 0.5;
    // The view is created before the size is checked, so it must be destroyed even when nothing is
    // painted.
    EXPECT_EQ(PaintFragment(0, 1, 0, true), (V{"Create screen", "Destroy"}));
    // The container is shared by the calls that follow, so the usual width comes back.
    container_.box[2] = 50.9;
    // 30 degrees: turned, slope 0.
    EXPECT_EQ(PaintFragment(0.5236f, 1, 0, true),
              (V{"Create screen", "Slope 0", "Area 200x120", "Paint turned", "Destroy"}));
    // Not valid: outlined on the screen, nothing on a printer.
    EXPECT_EQ(PaintFragment(0, 1, 0, false), (V{"Outline 4"}));
    EXPECT_EQ(PaintFragment(0, 1, 0, false, 2), (V{}));
    // On a printer the view module may change the device variables while it
    // draws: they are pushed and released around it.
    const uint32_t depth = SyVars::Depth();
    EXPECT_EQ(PaintFragment(0, 1, 0, true, 2),
              (V{"Create printing", "Slope 0", "Area 200x120", "Paint", "Destroy"}));
    // Equal depths show that every push made during the drawing was released.
    EXPECT_EQ(SyVars::Depth(), depth);
}

TEST_F(LineObjectsTest, FragmentReferencesAndReplacement) {
    TeFRGData frg(nullptr, nullptr);
    frg.definition = &container_.known;
    frg.Refresh();
    EXPECT_TRUE(frg.placement.flags & TePictProperty::kValid);
    EXPECT_EQ(frg.placement.fileName, "part.zfr");
    EXPECT_FLOAT_EQ(frg.placement.top, 30.7f);
    // A refused fragment keeps its definition but loses the valid flag, which leads to the outline
    // seen in the painting test.
    container_.refused = true;
    frg.Refresh();
    EXPECT_FALSE(frg.placement.flags & TePictProperty::kValid);
    container_.refused = false;

    MdFrgDefinition other;
    other.id = 9;
    bool remove = true;
    // The object holds another definition, so nothing is changed and the caller is told not to
    // remove it.
    EXPECT_FALSE(frg.ChangeInsertsOfFragment(other, nullptr, remove));
    EXPECT_FALSE(remove);
    g_calls.clear();
    // The definition matches and there is no replacement, so the caller is asked to remove the
    // object.
    EXPECT_TRUE(frg.ChangeInsertsOfFragment(container_.known, nullptr, remove));
    EXPECT_TRUE(remove);
    // With a replacement the object stays and switches to it. Only the new definition is counted
    // up; no call is recorded for the old one.
    EXPECT_TRUE(frg.ChangeInsertsOfFragment(container_.known, &other, remove));
    EXPECT_EQ(frg.definition, &other);
    EXPECT_EQ(g_calls, std::vector<std::string>{"Inc 9"});
    frg.definition = nullptr;

    // Round trip: the placement and the reference.
    TeFRGData stored(nullptr, nullptr);
    stored.placement.fileName = "a.zfr";
    stored.placement.rotation = 3;
    stored.placement.scale = 0.5f;
    // The reference travels as the id 7. Reading asks the bank's container for it, so the
    // fixture's container has to be installed.
    stored.definition = &container_.known;
    auto back = RoundTrip(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->definition, &container_.known);
    EXPECT_EQ(back->placement.rotation, 3);
    EXPECT_FLOAT_EQ(back->placement.scale, 0.5f);
    stored.definition = nullptr;
}

TEST_F(LineObjectsTest, TablesDrawLinesThenCells) {
    auto text = MakeText({""});
    TeTableData data(text->lines[0], nullptr);
    data.table = new TeTbl(1, 0, 30.0f, 12.0f);
    EXPECT_FALSE(data.IsFillingPresent());
    // The extent is taken from the copy, which shows that Duplicate carries the table over.
    std::unique_ptr<TeLineData> copy(data.Duplicate());
    const TeRect extent = copy->GetGabarit();
    EXPECT_FLOAT_EQ(extent.right, 30.0f);
    EXPECT_FLOAT_EQ(extent.top, 12.0f);
    GDC dc(plat::CreateRecordingDC(50, 50), GDC::AutoDelete);
    text->curGdc = &dc;
    static std::vector<std::string>* calls = &g_calls;
    // The setter returns the functions it replaces. They go back right after PutData, before any
    // assertion can leave the test.
    TeMatrixFunctions previous =
        SetTeMatrixFunctions({[](float dx, float dy, float, float, long, long, unsigned char turn) {
                                  calls->push_back("Matrix " + std::to_string(int(dx)) + "," +
                                                   std::to_string(int(dy)) + "," + std::to_string(turn));
                              },
                              [] { calls->push_back("Reset"); }});
    g_calls.clear();
    data.PutData(11, 22, nullptr);
    SetTeMatrixFunctions(previous);
    // One cell: its text is placed at the line position less the table's
    // top-left corner (0, 12).
    ASSERT_EQ(g_calls.size(), 2u);
    // Compares only the start of the entry, so this checks the order of the calls and not the
    // offsets.
    EXPECT_EQ(g_calls[0].substr(0, 7), "Matrix ");
    EXPECT_EQ(g_calls.back(), "Reset");
    text->curGdc = nullptr;
}

// The main window that counts the notifications.
int g_notified = 0;
// Counts a message only if both parameters match the notification; every message still gets the
// default handling.
plat::LRESULT MainProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    if (m == kViewICallMessage && w == 1 && l == 0) ++g_notified;
    return plat::DefWindowProc(h, m, w, l);
}

TEST(TeViewI, EveryWrapperNotifiesFirstAndEmptyEntriesAnswerZero) {
    ViewI::Clear();
    plat::WNDCLASS wc;
    wc.className = "Z5TextViewIMain";
    wc.proc = MainProc;
    plat::RegisterClass(wc);
    plat::HWND main = plat::CreateWindowEx(0, "Z5TextViewIMain", "main", plat::WS_OVERLAPPED, 0, 0, 100, 100,
                                           nullptr, 0, nullptr, nullptr);
    plat::HWND previous = plat::GetAppMainWindow();
    // Notifications go to the application's main window, so this one must be installed before the
    // first wrapper is called.
    plat::SetAppMainWindow(main);
    g_notified = 0;
    GrViewInterface holder;
    MdFrgRecord record;
    int order = -1;
    // A lambda without captures cannot reach the local variable, but it can use a static pointer
    // to it.
    static int* seen = &order;
    ViewI::GetScale = [](void*, ViewI::Value) -> ViewI::Value {
        *seen = g_notified;
        return 5;
    };
    EXPECT_FALSE(ViewICreate(&holder, &record, 0, false));
    // A missing record is accepted too, and the call still notifies.
    EXPECT_FALSE(ViewICreate(&holder, nullptr, 0, false));
    EXPECT_EQ(ViewIWriteDoc(1, 2), 0);
    EXPECT_FALSE(ViewIHasDoc(&holder));
    EXPECT_EQ(ViewIGetDocType(&holder, 1), 0);
    ViewIPaint(&holder, nullptr, nullptr, nullptr, nullptr, nullptr);
    ViewISetDocSlope(&holder, 1);
    EXPECT_FALSE(ViewIFrgContainerIncDec(nullptr, true));
    // Eight wrappers were called since the counter was reset, each with an empty table entry. The
    // notification therefore does not depend on the entry being set.
    EXPECT_EQ(g_notified, 8);
    EXPECT_EQ(ViewIGetScale(&holder, 0), 5);
    EXPECT_EQ(order, 9); // the notification came before the call
    // The former main window comes back before this one is destroyed, so the application never
    // refers to a dead window.
    plat::SetAppMainWindow(previous);
    plat::DestroyWindow(main);
    // Removes the GetScale entry, which writes through a pointer to a variable of this test.
    ViewI::Clear();
}

} // namespace
}  // namespace tetest::line_objects_test
