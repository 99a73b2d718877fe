#pragma once
// Raster pictures on a drawing.
//
// MdRaster is a picture placed by a placement (its corner (0, 0) at the
// origin, its sides along the axes) covering (0, 0)-(width, height) in that
// frame. It is linked (the document keeps the file name, the picture is read
// from the file) or embedded (the document keeps the image as a packed
// bitmap). It is painted only in the priority pass, on raster displays and
// raster printers. A picture whose file does not load is `missing`: it keeps
// its stored sizes, paints nothing and is written back as it was read.
//
// It is a placed annotation: the placement and the model-bound bit (bit 0:
// the origin follows the view's geometry) come from MdPlAnnObj, and so does
// its painting frame. The image holder, CSRaster, is in drawing/shapes.
//
// Stream form ("MdRaster"): the MdPlAnnObj part (the TaSimpObj part, the
// placement, from 0x05000002 on a u8 flag); f64 priority; before 0x05800014
// two f64 that are skipped; f64 width, height, scale; the file name as a
// smart file name; u8 flags (bit 0 embedded, bit 1 mirrored); when embedded,
// the holder's embedded form (u32 n, n bytes; n = 0 when a copy of an
// embedded picture holds no image, which then reads as failed).
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/annotations/ann_obj.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/view_obj.h"
#include "drawing/shapes/raster_image.h"
#include "geometry/curves/mb_placement.h"

class ZorvenDocument;
struct OpPreviewInfo;

class MdRaster : public MdPlAnnObj, public MdPriorityObj {
public:
    static constexpr std::uint8_t kEmbedded = 1;
    static constexpr std::uint8_t kMirrored = 2;

    // Loads the picture; embedded pictures keep the image, linked ones the
    // file open with the provider.
    MdRaster(const MbPlacement& place, const char* fileName, bool embedded, MdObjOwner* owner);
    MdRaster(const MdRaster& other, bool copyImage);
    explicit MdRaster(TapeInit init);
    MdRaster& operator=(const MdRaster&) = delete;
    ~MdRaster() override;

    // Holds no image: it paints nothing until one is loaded or assigned.
    PrObject* Duplicate() const override { return new MdRaster(*this, false); }
    void Assign(const PrObject& other) override;
    MdeObjectType GetObjType() const override { return mdt_Raster; }
    void ViewOwnerChanged(MdObjOwner& owner, bool changed, float oldScale) override;
    void OwnerParametersChanged(bool placementChanged, bool changed, float oldScale) override;
    bool IsDegenerate() override;
    // Painted in the priority pass only.
    void Out() override {}
    void Transform(const MbMatrix& geometry, const MbMatrix& annotation) override;
    bool IsObjWithPriority() const override { return true; }
    bool ExistFilling() const override { return true; }
    // The rectangle (0, 0)-(width, height) of the picture's frame.
    void GetLocalGabarit(MbRect& rect) override;
    void JustOut() override;
    void OutWithPriority() override;
    unsigned char GetMyLayer() const override { return GetLayer(); }
    MdObjOwner* GetMyOwner() override { return GetOwner(); }

    // A point of the picture in its frame: 1-3 the corners (0, h), (w, h),
    // (w, 0); 4-7 the middles of the sides; 8 the centre; any other (0, 0).
    void GetLocalPointByIndex(unsigned index, double& x, double& y) const;
    // The natural size times scale: pixels x millimetres per screen pixel x
    // scale x the screen factor; 0 x 0 without a usable image.
    void CalculateDimensions(double& w, double& h) const;
    void SetScale(double s);
    void SetHMirror(bool mirror);
    // Loads the picture from fileName; sizeChanged, when given, is set when
    // the size changed.
    bool LoadRaster(bool* sizeChanged);
    // Links another file; false, with nothing changed, for an embedded
    // picture or an empty name.
    bool ChangeData(const std::string& newName, bool& sizeChanged);
    // Gives an embedded picture the name it is known by (its image stays);
    // false, with nothing changed, for a linked one, whose name is its file.
    bool RenameEmbedded(const std::string& name);
    void DrawRaster(bool forceColour, bool);

    CSRaster* GetImage() const { return image_.get(); }
    bool IsMissing() const { return missing_; }
    bool IsEmbedded() const { return rasterFlags_ & kEmbedded; }
    bool IsMirrored() const { return rasterFlags_ & kMirrored; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    double Scale() const { return scale_; }
    const std::string& FileName() const { return fileName_; }

    static void Read(reader& in, MdRaster* obj);
    static void Write(writer& out, const MdRaster* obj);

private:
    void Rescale(float oldScale);
    std::unique_ptr<CSRaster> image_;
    bool missing_ = false;
    double width_ = 0.0;
    double height_ = 0.0;
    double scale_ = 1.0;
    std::string fileName_;
    std::uint8_t rasterFlags_ = 0;
};

// Asks for a picture file with a preview; with check, a file that does not
// load is refused with a message and the dialog shown again. The name is
// made with new[] (the caller frees it); null when cancelled.
char* RasterImageFileName(const char* initialName, bool check);
// The preview callback of that dialog.
bool RasterPreview(OpPreviewInfo& info);
