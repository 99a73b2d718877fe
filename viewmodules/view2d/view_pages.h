#pragma once
// What the 2D view shows of each kind of document it opens: its pages, the
// sheet of each in sheet millimetres (x to the right, y upward) and the
// painting of one page's contents.
//
//   drawing sheets and fragments  one page at a time, every sheet at the
//                                 origin, painted object by object
//   text documents                the pages one below another, 5 mm apart,
//                                 painted through the document's page output
//   specifications                laid out by the specification view on the
//                                 document's element source, its frames one
//                                 below another
#include <memory>

#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_rect.h"
#include "platform/gdi/tgdi.h"

class GDC;
class ZorvenDocument;

class ViewPages {
public:
    virtual ~ViewPages() = default;

    // The pages of the document, or null for a kind the module does not show.
    static std::unique_ptr<ViewPages> For(ZorvenDocument* document);

    virtual ZorvenDocument& Document() = 0;
    // At least 1.
    virtual int Count() = 0;
    // The pages stand one below another (texts and specifications), rather
    // than one at a time in the same place.
    virtual bool Column() const = 0;
    // The sheet of a page (0 to Count() - 1).
    virtual MbRect Sheet(int page) = 0;
    // Paints the contents of a page over its sheet. paperToDevice maps sheet
    // millimetres to device pixels (a uniform scale, y turned downward, and
    // for drawings quarter turns); deviceMm: device millimetres per sheet
    // millimetre; clip: the device rectangle to be painted.
    virtual void Paint(GDC& dc, int page, const MbMatrix& paperToDevice, double deviceMm,
                       const plat::TRect& clip) = 0;
    // The number shown for the first page.
    virtual int NumberBase() = 0;

    // The sheets of every page together.
    MbRect AllSheets();
};
