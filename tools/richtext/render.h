#pragma once
// Painting a rich text into a picture: the text is laid out, turned by an
// angle about its origin and painted on white at 96 dots per inch (or on a
// printer page), with the margins of its line boxes.
#include <string>
#include <vector>

#include "platform/gdi/types.h"

class TeBaseText;

struct RenderOptions {
    float scale = 1.0f;
    float angleDegrees = 0.0f;
    bool textAsBitmap = false; // printers: characters as bitmaps
};

// A line's gabarit in mm and its box in device pixels of the picture.
struct RenderedLine {
    float mm[4] = {}; // left, top, right, bottom
    plat::RECT px;
};

// Lays the text out (renumbering, formatting) and paints it into a new memory
// context of the screen; the caller deletes the context. Null when there is
// nothing to paint.
plat::HDC RenderText(TeBaseText& text, const RenderOptions& options, std::vector<RenderedLine>& lines);
// The same on one page of a printer writing a PDF file; false on failure
// (the last error telling why), the file as it was.
bool RenderTextToPdf(TeBaseText& text, const RenderOptions& options, const std::string& pdf,
                     std::vector<RenderedLine>& lines);
