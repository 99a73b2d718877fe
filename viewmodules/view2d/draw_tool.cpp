/*
 * Turns sheet, annotation and geometry coordinates into device pixels for the base drawing code
 * through three matrices, which start out equal; when a matrix changes, the hook for its kind
 * rebuilds the product that later conversions use.
 */
#include "viewmodules/view2d/draw_tool.h"

#include "gui/gdc.h"

ZdrDrawTool::ZdrDrawTool(GDC& dc, const MbMatrix& paperToDevice, double mmPerUnit)
    : paperToDevice_(paperToDevice), annToDevice_(paperToDevice), geoToDevice_(paperToDevice),
      mmPerUnit_(mmPerUnit) {
    SetDrawDC(&dc, false);
}

ZdrDrawTool::~ZdrDrawTool() { ShutDownDrawTool(); }

void ZdrDrawTool::PPtoLP(double x, double y, double& lx, double& ly) {
    MbCartPoint p(x, y);
    p.Transform(paperToDevice_);
    lx = p.x;
    ly = p.y;
}

void ZdrDrawTool::AnnXYtoLP(double x, double y, double& lx, double& ly) {
    MbCartPoint p(x, y);
    p.Transform(annToDevice_);
    lx = p.x;
    ly = p.y;
}

void ZdrDrawTool::GeoXYtoLP(double x, double y, double& lx, double& ly) {
    MbCartPoint p(x, y);
    p.Transform(geoToDevice_);
    lx = p.x;
    ly = p.y;
}

// Built afresh from the unchanged paper matrix, so repeated changes do not pile up.
void ZdrDrawTool::AnnMatrixChanged() { annToDevice_ = TopMatrix(false) * paperToDevice_; }

void ZdrDrawTool::GeoMatrixChanged() { geoToDevice_ = TopMatrix(true) * paperToDevice_; }
