// The drawing tool's text line output (drawing/model/text_lines.h) over the
// rich-text engine, installed when the library loads.
#include "drawing/model/text_lines.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

class EngineTextLines : public GrTextLines {
public:
    // The text returned stays allocated until it is passed to DeleteText.
    TeBaseText* CreateLineText(const TeBaseElmTextLine& element) override {
        auto* text = new TeBaseText(0);
        auto* line = new TeTextLine(text);
        element.CopyToTextLine(*line);
        line->gabaritValid = false;
        text->lines.Add(line);
        return text;
    }
    void LineGabarit(TeBaseText& text, float& left, float& top, float& right, float& bottom) override {
        left = top = right = bottom = 0.0f;
        if (!text.lines.Count() || !text.lines[0]) return;
        const float* g = text.lines[0]->Gabarit();
        left = g[0];
        top = g[1];
        right = g[2];
        bottom = g[3];
    }
    // The leading :: reaches the engine's function; without it the member would call itself.
    TeMMToWindowFn SetMMToWindowCoord(TeMMToWindowFn transform) override {
        return ::SetMMToWindowCoord(transform);
    }
    void DrawLine(TeBaseText& text, GDC* dc, float sizeFactor, float angle, int,
                  unsigned long* colour) override {
        text.DrawLine(dc, sizeFactor, angle, 0, colour);
        // Leaves the text without pointers to the caller's device and colours once the call is
        // over.
        text.curGdc = nullptr;
        text.curColours = nullptr;
    }
    void DeleteText(TeBaseText* text) override { delete text; }
};

// Defined before g_installer, so it is constructed earlier and destroyed later than the object
// that installs it.
EngineTextLines g_engineLines;

// Installed at load unless another output is in place; removed at unload.
struct Installer {
    Installer() {
        // SetTextLines returns the output it replaces, so an earlier one can be put straight back.
        GrTextLines* previous = SetTextLines(&g_engineLines);
        if (previous) SetTextLines(previous);
    }
    ~Installer() {
        // An output installed by someone else in the meantime is left in place.
        if (GetTextLines() == &g_engineLines) SetTextLines(nullptr);
    }
} g_installer;

} // namespace
