#pragma once
// The 2D module's drawing tool: a GrDraw over a GDC whose logical
// coordinates are device pixels, with sheet millimetres mapped to them by one
// affine matrix.
#include "drawing/model/draw_tool.h"

class ZdrDrawTool : public GrDraw {
public:
    // paperToDevice maps sheet millimetres (y up) to device pixels; mmPerUnit
    // is how many device millimetres one sheet millimetre covers.
    ZdrDrawTool(GDC& dc, const MbMatrix& paperToDevice, double mmPerUnit);
    ~ZdrDrawTool() override;

    void PPtoLP(double x, double y, double& lx, double& ly) override;
    void AnnXYtoLP(double x, double y, double& lx, double& ly) override;
    void GeoXYtoLP(double x, double y, double& lx, double& ly) override;
    void AnnMatrixChanged() override;
    void GeoMatrixChanged() override;
    double GetAnnSumScale() const override { return mmPerUnit_ * GetAnnScale(); }
    double GetGeoSumScale() const override { return mmPerUnit_ * GetGeoScale() * GetViewScale(); }

private:
    MbMatrix paperToDevice_;
    MbMatrix annToDevice_;
    MbMatrix geoToDevice_;
    double mmPerUnit_;
};
