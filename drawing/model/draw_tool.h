#pragma once
// The drawing tool of one output pass.
//
// GrDraw ties the pass's drawing context to the two frames drawing objects
// live in (model coordinates of the current view, the geometry kind, and the
// view's annotation frame, the annotation kind) and carries the clip
// rectangles, the matrices, the scales and the filter of the pass. Objects
// take no drawing argument: they read the static GrDraw::Tool, set by
// BeginDraw. The tool is abstract: the view modules supply the mapping to the
// device and the scales, one concrete tool per kind of output.
//
// The top of a matrix stack maps object coordinates of its kind to paper
// millimetres; a matrix pushed for a nested frame is local x top (the local
// matrix acts first), and every change of a matrix stack is followed by its
// notification (AnnMatrixChanged, GeoMatrixChanged). The top of a clip stack
// is the clip rectangle of its kind; an empty stack or a null top: no clipping.
#include "drawing/model/filter.h"
#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_rect.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class GDC;
class MdViewVisualEditor; // the view being drawn; a handle of the view modules
class TeBaseElmTextLine;  // a text line element of the text engine

class GrDraw {
public:
    // The tool of the pass under way; null at start.
    static GrDraw* Tool;

    GrDraw();
    // A copy of the other's filter and view scale; nothing else.
    GrDraw(const GrDraw& other);
    GrDraw& operator=(const GrDraw&) = delete;
    // Clears Tool when it points here; deletes the filter, the owned context
    // and the clip rectangles.
    virtual ~GrDraw();

    // ---- supplied by the concrete tool ----
    // Paper millimetres to logical coordinates.
    virtual void PPtoLP(double x, double y, double& lx, double& ly) = 0;
    // Object coordinates to logical, through the top of the stack of the kind.
    virtual void AnnXYtoLP(double x, double y, double& lx, double& ly) = 0;
    virtual void GeoXYtoLP(double x, double y, double& lx, double& ly) = 0;
    virtual void AnnMatrixChanged() = 0;
    virtual void GeoMatrixChanged() = 0;
    // Device millimetres per unit of each kind.
    virtual double GetAnnSumScale() const = 0;
    virtual double GetGeoSumScale() const = 0;
    virtual bool IsDrawPlaneDegenerate(double tolerance) const;

    // ---- the pass ----
    // Deletes an owned context that dc replaces; takes dc.
    void SetDrawDC(GDC* dc, bool owns);
    // Takes dc without owning it; returns the previous context and whether it was owned.
    GDC* ChangeDrawDC(GDC& dc, bool& wasOwned);
    // The pen cache forgets the context; an owned one is deleted; no context after.
    void ShutDownDrawTool();
    // A pass clipped to the rectangle in annotation coordinates (corners in
    // any order), or unclipped; returns the view editor set before.
    MdViewVisualEditor* BeginDraw(double x1, double y1, double x2, double y2);
    MdViewVisualEditor* BeginDraw();
    // Identity matrices, scales 1.0 (the view scale stays), no clip rectangles.
    void InitTool(MdViewVisualEditor* editor);
    // The annotation frame placed on the sheet by toSheet, the model frame in
    // it by toView; the geometry scale becomes scale.
    void SetView(MdViewVisualEditor* editor, const MbMatrix& toSheet, const MbMatrix& toView, double scale);
    // Deletes every clip rectangle; Tool and the matrices stay.
    void EndDraw();
    // The direction of the sheet x axis on the device, in [0, 2pi).
    double GetCurrentCSAngle();
    // Draws one text line element so that the point lies at its right end,
    // halfway up, turned by the angle; nothing for a null element or while
    // no text engine is installed.
    void DrawTextElm(const TeBaseElmTextLine* element, const MbCartPoint& point, double angle);

    // ---- stacks ----
    PArray<MbRect>& AnnClips() { return annClips_; }
    PArray<MbRect>& GeoClips() { return geoClips_; }
    PArray<MbRect>& Clips(bool geometric) { return geometric ? geoClips_ : annClips_; }
    // The current clip rectangle of the kind; null: no clipping.
    const MbRect* TopClip(bool geometric) const;
    const SArray<MbMatrix>& AnnMatrices() const { return annMatrices_; }
    const SArray<MbMatrix>& GeoMatrices() const { return geoMatrices_; }
    const MbMatrix& TopMatrix(bool geometric) const;
    // Pushes local x top on the stack of the kind and notifies.
    void PushMatrix(const MbMatrix& local, bool geometric);
    // Removes the top (the identity stays when the stack empties) and notifies.
    void PopMatrix(bool geometric);

    // ---- fields ----
    GDC* GetDC() const { return dc_; }
    bool OwnsDC() const { return ownsDC_; }
    GrFilter* GetFilter() const { return filter_; }
    // Takes the filter (null: nothing is filtered); the previous one is deleted.
    void SetFilter(GrFilter* filter);
    MdViewVisualEditor* GetViewEditor() const { return editor_; }
    double GetViewScale() const { return viewScale_; }
    void SetViewScale(double scale) { viewScale_ = scale; }
    double GetGeoScale() const { return geoScale_; }
    double GetAnnScale() const { return annScale_; }
    // Callers that draw at another annotation scale set it for that time and
    // put the previous value back.
    void SetAnnScale(double scale) { annScale_ = scale; }

protected:
    GDC* dc_ = nullptr;
    bool ownsDC_ = false;
    GrFilter* filter_ = nullptr;
    MdViewVisualEditor* editor_ = nullptr;
    PArray<MbRect> annClips_;
    PArray<MbRect> geoClips_;
    SArray<MbMatrix> annMatrices_;
    SArray<MbMatrix> geoMatrices_;
    double viewScale_ = 1.0;
    double geoScale_ = 1.0;
    double annScale_ = 1.0;
};
