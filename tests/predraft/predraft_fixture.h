#pragma once

// What the drawing preparation's tests share: a plain view, cut lines on it,
// a sketch over a view and a recording editor of a drawing view.

#include <memory>
#include <string>
#include <vector>

#include "drawing/annotations/cut_line.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/objects_list.h"
#include "platform/suite/model3d.h"
#include "predraft/suite_2d.h"
#include "tests/support/temp_dir.h"

namespace predraft_test {

// Boxes of 20 x 10 x 8 side by side along x, 30 apart, written as a STEP
// file of the folder and read back; null when it cannot be written.
inline std::unique_ptr<suite::Model3D> Boxes(const z5test::TempDir& dir, int count) {
    std::vector<suite::Primitive> list;
    for (int i = 0; i < count; ++i) {
        suite::Primitive p;
        p.kind = suite::Primitive::Box;
        p.a = 20, p.b = 10, p.c = 8, p.at = {i * 30.0, 0, 0};
        list.push_back(p);
    }
    const std::string path = dir.file("model.step");
    if (!suite::Model3D::WriteStep(path, list)) return nullptr;
    return suite::Model3D::ReadStep(path);
}

class PlainView : public MdAbstractView {};

// One box, or several side by side (see `Boxes`).
inline std::unique_ptr<suite::Model3D> Block(const z5test::TempDir& dir, int solids = 1) { return Boxes(dir, solids); }

inline MdCutLine* NewCut(MdAbstractView* view, std::initializer_list<MbCartPoint> points, const char* name) {
    MdCutLine* c = new MdCutLine(view);
    for (const MbCartPoint& p : points) c->AddPoint(p);
    if (name) c->SetCutLineName(name);
    return c;
}

// A sketch over a view of its own, counting its change brackets.
class FakeSketch : public DraftSketch {
public:
    MdAbstractView* GetFragmentView() override { return &view; }
    void OpenChange() override { ++opened; }
    void CloseChange() override { ++closed; }
    // Puts a cut line among the view's annotation objects.
    MdCutLine* Draw(std::initializer_list<MbCartPoint> points, const char* name) {
        MdCutLine* c = NewCut(&view, points, name);
        view.GetObjects().Add(*c, view, nullptr);
        return c;
    }
    PlainView view;
    int opened = 0, closed = 0;
};

// A drawing view and its editor, recording the calls in order.
class RecordingEditor : public MdViewEditor, public MdDocumentView {
public:
    ~RecordingEditor() override {
        for (MdViewObj* o : owned) delete o;
    }
    MdDocumentView& GetDocumentView() override { return *this; }
    void AddObj(MdViewObj* object, bool, void*) override {
        calls.push_back("AddObj");
        added.push_back(object);
        owned.push_back(object);
    }
    void AddObjects(RPArray<MdViewObj>& objects, bool, bool, void*) override {
        calls.push_back("AddObjects " + std::to_string(objects.Count()));
        for (MdViewObj* o : objects) {
            listed.push_back(o);
            owned.push_back(o);
        }
    }
    DetailHatch* MakeDetailHatch(const GrHatchNumbData* hatch, unsigned colour,
                                 const MdDetailHatchContour& contour) override {
        calls.push_back("DetailHatch " + std::to_string(contour.number));
        DetailHatch* record = new DetailHatch;
        record->colour = colour;
        record->hatch = hatch ? new GrHatchNumbData(*hatch) : nullptr;
        hatchedContours.push_back(&contour);
        return record;
    }
    void GetSelfGabarit(MbRect& r, bool) const override { r = gabarit; }
    MdAbstractView& GetView() override { return view; }
    bool IsUserSheetView() const override { return userView; }
    std::string GetName() const override { return name; }
    void SetName(const std::string& n) override { name = n; }

    PlainView view;
    MbRect gabarit;
    bool userView = false;
    std::string name;
    std::vector<std::string> calls;
    std::vector<MdViewObj*> added, listed, owned;
    std::vector<const MdDetailHatchContour*> hatchedContours;
};

} // namespace predraft_test
