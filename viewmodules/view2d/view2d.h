#pragma once
// The 2D module's view object: a document shown in a window's client area,
// with its scale, centre and quarter turns, painted into any drawing context
// and printed to the printer's PDF.
//
// The picture: the sheets (white, outlined) on the ground of the work-window
// colour of the options (read again by ApplyOptions), with what the
// document draws on them (view_pages.h). A drawing shows one page at a time
// and turns by quarter turns; a text document or a specification shows all
// its pages one below another, or, when a page was given with the document
// (an embedded object), that page alone, and never turns. The scale is pixels
// per sheet millimetre divided by the screen's 96 / 25.4, so that 1 shows the
// sheet at its size; the view state is (centre x, centre y, scale, quarter
// turns, page). SetWindowRect fits the picture (the page shown, or the first
// of a column of pages) into the rectangle; Resized keeps scale and centre.
#include <memory>

#include "platform/gdi/tgdi.h"
#include "viewer/toolkit/view_modules.h"
#include "viewmodules/view2d/view_pages.h"
#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_matrix.h"

class ZdrDocument;
struct ItPrintRequest;

// Which pages a print takes (from 0, both included; last -1: to the end) and
// whether they are fitted to an A4 sheet (else 1:1 on paper of the sheet's
// size).
// A print the user waits for in the window (`shown`) is made while the
// windows answer: the window of the work («Запись») shows how far it is and
// ends it on the user's word.
struct PrintLayout {
    int first = 0;
    int last = -1;
    bool fit = false;
    bool shown = false;
};

// Where Print puts the PDF when the program asks for no dialog (a "-p" run,
// DDE): the registry key "Software\ORVEX\Viewer\Printer" of the user, value
// "File" (a file name) or "Command" (a shell command that reads the PDF from
// its standard input, such as "lp"); neither: the document's name with the
// extension ".pdf", in its folder. A print the user chose shows the print
// dialog (print_dialog.h) and prints where it says.
inline constexpr const char* kPrinterKey = "Software\\ORVEX\\Viewer\\Printer";

class View2D : public View2DObject {
public:
    static constexpr double kScreenPixelsPerMm = 96.0 / 25.4;
    static constexpr double kMinScale = 1e-4;
    static constexpr double kMaxScale = 1e4;

    View2D();

    void Destroy() override { delete this; }
    void Init() override {}
    // The ground takes the work-window colour of the options again.
    void ApplyOptions() override;
    bool UpdateLayout() override { return false; }
    bool HasDocument() override { return document_ != nullptr; }
    void SetDocument(ZorvenDocument* document, int page, bool keepView) override;
    bool SetWindowRect(const plat::TRect& client) override;
    const plat::TRect* GetPictureRect() override;
    bool GetFitWindowRect(plat::TRect& rect) override;
    void Resized(const plat::TSize& size) override;
    ZorvenDocument* GetDocument(int) override;
    void GetExtent(ZorvenDocument* document, double box[4]) override;
    void GetVisibleBox(double box[4]) override;
    bool Scrolled(double dx, double dy) override;
    bool GetOptionValues(int& value, bool& flag) override;
    bool CursorToModel(const plat::TPoint& point, double& x, double& y) override;
    void ZoomBy(const double* factor, const plat::TPoint* centre, int) override;
    void SetScale(const ViewScaleRecord& record, const plat::TPoint& centre, int) override;
    int Rotate(int direction) override;
    void SetPage(int page) override;
    int Print() override;
    void Paint(GDC& dc, const plat::TRect& rect) override;
    void Reserved1(int, int) override {}
    void SetViewState(double a, double b, double c, double d, double e) override;
    void GetViewState(double* a, double* b, double* c, double* d, double* e) override;
    long double GetScale() override { return scale_; }
    void GetPictureRectInto(plat::TRect& rect) override;
    void GetPageRect(plat::TRect& rect, int page) override;
    int GetPageNumberBase() override;
    int Reserved2() override { return 0; }

    // Fits the sheet into the window.
    void Fit();
    int Page() const { return page_; }
    // All pages one below another.
    bool ShowsColumn() const { return column_; }
    // Device pixels per sheet millimetre.
    double PixelsPerMm() const { return scale_ * kScreenPixelsPerMm; }
    int QuarterTurns() const { return turns_; }
    // The sheet point shown at the window's centre.
    MbCartPoint Centre() const { return centre_; }
    // Sheet millimetres to client pixels and back.
    MbCartPoint PaperToDevice(const MbCartPoint& p) const;
    MbCartPoint DeviceToPaper(const MbCartPoint& p) const;
    // Device pixels per sheet millimetre of a map of sheet millimetres to
    // the device (the larger of the two axes).
    static double PixelsPerSheetMm(const MbMatrix& paperToDevice);
    // Paints one page of a document with the given map of sheet millimetres
    // to device pixels; mmPerUnit: device millimetres per sheet millimetre.
    static void PaintObjects(GDC& dc, ZdrDocument& document, int page, const MbMatrix& paperToDevice,
                             double mmPerUnit);
    // Paints the first page of the document, fitted into the area of the
    // context: the Open dialog's preview.
    static void PaintPreview(ViewPages& pages, plat::HDC hdc, const plat::TRect& area);
    // Prints the pages of the document the layout picks as a PDF file, each
    // PDF page the size of the first page's sheet (or A4, fitted); false when
    // it could not be made.
    static bool PrintToPdf(ViewPages& pages, const std::string& path, const PrintLayout& layout = {});
    // The document's name with the extension ".pdf" ("" without a name); when
    // a document of another kind by the same name lies beside it ("a.zdr"
    // and "a.zdw"), its whole name with ".pdf" added ("a.zdw.pdf"), so that
    // neither print replaces the other's.
    static std::string PdfNameFor(const ZorvenDocument& document);

protected:
    ~View2D() override;

private:
    // The print the user chose: the dialog, then the file or the printer.
    int PrintWithDialog(ItPrintRequest& request);
    MbMatrix PaperToDeviceMatrix() const;
    // The device rectangle of a rectangle of sheet millimetres.
    plat::TRect DeviceRect(const MbRect& paper) const;
    plat::TRect SheetRect() const;

    ZorvenDocument* document_ = nullptr;
    std::unique_ptr<ViewPages> pages_;
    bool column_ = false;
    MbRect extent_; // the sheets shown, in sheet millimetres
    int page_ = 0;
    plat::TRect client_{0, 0, 0, 0};
    plat::TRect picture_{0, 0, 0, 0};
    double scale_ = 1.0;
    MbCartPoint centre_;
    int turns_ = 0; // clockwise quarter turns, 0 to 3
    bool fitted_ = false;
    plat::COLORREF ground_; // the work-window colour
};
