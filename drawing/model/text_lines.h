#pragma once
// What the drawing tool asks of the text engine to draw one text line
// element. The implementation over the rich-text engine lies with the texts
// on a drawing (drawing/annotations/engine_text_lines.cpp), which install it
// when the library loads; without one no element is drawn.
class GDC;
class TeBaseElmTextLine;
class TeBaseText;
struct TeTrasformStruct;

// The text engine's transform from text millimetres to window coordinates.
using TeMMToWindowFn = void (*)(float x, float y, long& wx, long& wy, TeBaseText* text,
                                TeTrasformStruct* transform);

class GrTextLines {
public:
    virtual ~GrTextLines() = default;
    // A temporary text of style 0 with one line holding a copy of the
    // element, its extent to be computed afresh.
    virtual TeBaseText* CreateLineText(const TeBaseElmTextLine& element) = 0;
    // The extent of the text's line in its millimetre frame (top above bottom).
    virtual void LineGabarit(TeBaseText& text, float& left, float& top, float& right, float& bottom) = 0;
    // Installs the transform; returns the previous one.
    virtual TeMMToWindowFn SetMMToWindowCoord(TeMMToWindowFn transform) = 0;
    // Draws the first line of the text through the installed transform.
    virtual void DrawLine(TeBaseText& text, GDC* dc, float sizeFactor, float angle, int mode,
                          unsigned long* colour) = 0;
    virtual void DeleteText(TeBaseText* text) = 0;
};

// The installed engine (null: none); installing returns the previous one.
GrTextLines* GetTextLines();
GrTextLines* SetTextLines(GrTextLines* lines);
