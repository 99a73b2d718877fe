#pragma once
// Shared set-up of the editable-text tests: a fake edit window and texts
// built from strings in the fixed-pitch test style.
#include <memory>
#include <string>
#include <vector>

#include "tests/text/engine/engine_fixture.h"
#include "text/documents/te_edit_txt.h"

namespace tdtest {

// An edit window whose answers the test sets.
class FakeWindow : public ApVirtEdit {
public:
    long* GetOriginX() override { return &originX; }
    long* GetOriginY() override { return &originY; }
    bool IsModified() override { return modified; }
    void SetModified(bool m) override { modified = m; }
    bool IsTableCell() override { return tableCell; }
    int GetEditKind() override { return editKind; }
    bool IsRedrawOnShift() override { return redrawOnShift; }
    bool IsLayoutFixed() override { return layoutFixed; }
    void SetMaximised(TeEditTxt*, int bits) override { maximised = bits; }
    bool ShowsFormatSymbols() override { return symbols; }
    void GetContainers(TeEditContainers& c) override { c = containers; }

    long originX = 0;
    long originY = 0;
    bool modified = false;
    bool tableCell = false;
    int editKind = 0;
    bool redrawOnShift = false;
    bool layoutFixed = false;
    bool symbols = false;
    int maximised = -1;
    TeEditContainers containers;
};

class EditTest : public tetest::EngineTest {
protected:
    // A text with one paragraph per string, text flags and a first frame of
    // w by h mm at the origin.
    std::unique_ptr<TeEditTxt> Edit(const std::vector<std::string>& strings, uint8_t flags = 0, float w = 0,
                                    float h = 0);
    // Width of one character, mm.
    float A();
    // The lines' characters, hidden spaces shown as '_'.
    static std::vector<std::string> Texts(const TeEditTxt& t);
};

} // namespace tdtest
