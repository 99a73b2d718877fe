/*
 * Keeps a picture on a drawing in step with its image, its size and its file, and runs the dialog
 * that picks such a file. A picture gets its image in the constructor, from a stream or through a
 * later load, and changes of view scale or geometry then go through one scale setter so that
 * width, height and scale stay in proportion. Painting starts in the priority pass, which filters
 * out unsuitable devices before the image is drawn. The embedded flag and the missing state
 * together decide whether the file is held open with the provider, so code that changes either
 * must keep opens and closes paired.
 */
#include "drawing/annotations/raster_obj.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "documents/file_dialogs.h"
#include "documents/open_save_provider.h"
#include "documents/smart_file_name.h"
#include "drawing/model/draw_tool.h"
#include "drawing/model/module04.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/gdc.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/message_box.h"
#include "system/res_strings.h"
#include "system/sys_utils.h"
#include "text/engine/te_fonts.h"

IMP_PERSISTENT_CLASS(MdRaster);

namespace {

// Read and Write must test the same version, because the two extra doubles shift every field after
// them.
constexpr std::uint32_t kVersionNoOldDoubles = 0x05800014;

// One NaN or infinity among the six numbers is enough to fail.
bool Finite(const MbPlacement& p) {
    return std::isfinite(p.GetOrigin().x) && std::isfinite(p.GetOrigin().y) &&
           std::isfinite(p.GetAxisX().x) && std::isfinite(p.GetAxisX().y) && std::isfinite(p.GetAxisY().x) &&
           std::isfinite(p.GetAxisY().y);
}

} // namespace

// The file is opened with the provider before loading. Only a linked picture that loaded keeps it
// open, to be closed by the destructor; a missing or embedded one gives it back here. The
// dimensions come from the image at the initial scale of 1.
MdRaster::MdRaster(const MbPlacement& place, const char* fileName, bool embedded, MdObjOwner* owner)
    : MdPlAnnObj(place, owner, 0), fileName_(fileName ? fileName : "") {
    SetModelBound(true);
    OpenSaveProvider_JustOpen(fileName_.c_str(), nullptr);
    image_ = std::make_unique<CSRaster>(fileName_.c_str());
    missing_ = !image_->IsValid();
    if (embedded) rasterFlags_ |= kEmbedded;
    CalculateDimensions(width_, height_);
    if (missing_ || embedded) OpenSaveProvider_JustClose(fileName_.c_str());
}

MdRaster::MdRaster(const MdRaster& other, bool copyImage)
    : TapeBase(other), MdPlAnnObj(other), MdPriorityObj(other), width_(other.width_), height_(other.height_),
      scale_(other.scale_), fileName_(other.fileName_), rasterFlags_(other.rasterFlags_) {
    if (copyImage && other.image_) {
        image_ = std::make_unique<CSRaster>(*other.image_);
        missing_ = !image_->IsValid();
    }
    // Balances the close in the destructor, which tests the same two conditions. A copy made
    // without its image is not marked missing, so a linked one opens the file too.
    if (!missing_ && !IsEmbedded()) OpenSaveProvider_JustOpen(fileName_.c_str(), nullptr);
}

MdRaster::MdRaster(TapeInit init) : TapeBase(init), MdPlAnnObj(init), MdPriorityObj(init) {}

MdRaster::~MdRaster() {
    // The image goes first, so it no longer exists when its file is closed.
    image_.reset();
    if (!missing_ && !IsEmbedded()) OpenSaveProvider_JustClose(fileName_.c_str());
}

void MdRaster::Assign(const PrObject& other) {
    MdPlAnnObj::Assign(other);
    // An object of another class hands over only its base part. The image is cloned, since each
    // picture owns its own.
    const auto* r = dynamic_cast<const MdRaster*>(&other);
    if (!r || r == this) return;
    if (r->image_) image_ = std::make_unique<CSRaster>(*r->image_);
    width_ = r->width_;
    height_ = r->height_;
    fileName_ = r->fileName_;
    scale_ = r->scale_;
    rasterFlags_ = r->rasterFlags_;
}

// ---- the placed part ----

void MdRaster::Rescale(float oldScale) {
    // Multiplies the scale by the ratio of new to old view scale: from 2 to 1, a picture scale of
    // 3 becomes 1.5. A zero, negative or non-finite old scale is ignored, as the division would
    // spoil the size.
    MdAbstractView* view = GetView();
    if (view && oldScale > 0 && std::isfinite(oldScale)) SetScale(view->GetScale() / oldScale * scale_);
}

void MdRaster::ViewOwnerChanged(MdObjOwner& owner, bool changed, float oldScale) {
    MdPlAnnObj::ViewOwnerChanged(owner, changed, oldScale);
    if (changed) Rescale(oldScale);
}

void MdRaster::OwnerParametersChanged(bool placementChanged, bool changed, float oldScale) {
    MdPlAnnObj::OwnerParametersChanged(placementChanged, changed, oldScale);
    if (changed) Rescale(oldScale);
}

void MdRaster::Transform(const MbMatrix& geometry, const MbMatrix& annotation) {
    MdPlAnnObj::Transform(geometry, annotation);
    // The length of the matrix's first row is the stretch factor: elements 3 and 4 give 5, while a
    // pure rotation gives 1 and leaves the size alone. A left-handed matrix toggles the mirroring,
    // so two reflections cancel out.
    SetScale(std::hypot(annotation.El(0, 0), annotation.El(0, 1)) * scale_);
    if (annotation.IsLeft()) SetHMirror(!IsMirrored());
}

bool MdRaster::IsDegenerate() { return width_ < Math::LengthEps || height_ < Math::LengthEps; }

void MdRaster::GetLocalGabarit(MbRect& rect) { rect = MbRect(0, 0, width_, height_); }

// For a picture 40 wide and 20 high, index 5 gives (20, 20) and index 8 gives (20, 10).
void MdRaster::GetLocalPointByIndex(unsigned index, double& x, double& y) const {
    const double w = width_, h = height_;
    switch (index) {
    case 1: x = 0, y = h; break;
    case 2: x = w, y = h; break;
    case 3: x = w, y = 0; break;
    case 4: x = 0, y = h / 2; break;
    case 5: x = w / 2, y = h; break;
    case 6: x = w, y = h / 2; break;
    case 7: x = w / 2, y = 0; break;
    case 8: x = w / 2, y = h / 2; break;
    default: x = 0, y = 0;
    }
}

void MdRaster::CalculateDimensions(double& w, double& h) const {
    // Zeroed first, so a picture without an image yields 0 x 0. Callers may pass width_ and
    // height_ themselves, as neither is read here. With a factor of 1, 200 pixels of 0.25 at scale
    // 2 give 100.
    w = h = 0;
    if (!image_) return;
    const plat::TSize size = image_->GetSize();
    const double f = GetRegistryScreenFactor();
    w = size.cx * SyVars::XDiskrete * scale_ * f;
    h = size.cy * SyVars::YDiskrete * scale_ * f;
}

void MdRaster::SetScale(double s) {
    // The negated comparison also rejects NaN. Since every accepted scale is above the tolerance,
    // the divisions below never divide by zero.
    if (!(s > Math::LengthEps) || !std::isfinite(s)) return;
    width_ *= s / scale_;
    height_ *= s / scale_;
    scale_ = s;
}

void MdRaster::SetHMirror(bool mirror) {
    // The pixels and the flag change together; without an image neither does, so the flag keeps
    // describing the image held.
    if (!image_ || mirror == IsMirrored()) return;
    image_->FlipVertical();
    rasterFlags_ = mirror ? (rasterFlags_ | kMirrored) : (rasterFlags_ & ~kMirrored);
}

bool MdRaster::LoadRaster(bool* sizeChanged) {
    if (!image_) image_ = std::make_unique<CSRaster>();
    OpenSaveProvider_JustOpen(fileName_.c_str(), nullptr);
    bool ok = image_->Load(fileName_.c_str());
    if (ok) {
        const double oldW = width_, oldH = height_;
        CalculateDimensions(width_, height_);
        // The flag is only ever raised, so the caller must clear it beforehand. On a failed load
        // the old width and height stay.
        if (sizeChanged &&
            (std::fabs(oldW - width_) > Math::LengthEps || std::fabs(oldH - height_) > Math::LengthEps))
            *sizeChanged = true;
    } else {
        OpenSaveProvider_UndoSelectFileName(fileName_.c_str(), true);
    }
    missing_ = !ok;
    return ok;
}

bool MdRaster::RenameEmbedded(const std::string& name) {
    if (!IsEmbedded()) return false;
    fileName_ = name;
    return true;
}

bool MdRaster::ChangeData(const std::string& newName, bool& sizeChanged) {
    if (IsEmbedded() || newName.empty()) return false;
    const std::string oldName = fileName_;
    // LoadRaster reads from fileName_, so the new name must be set first. If the load fails, the
    // result is false but the new name stays and the picture is marked missing.
    fileName_ = newName;
    const bool ok = LoadRaster(&sizeChanged);
    if (!missing_) OpenSaveProvider_JustClose(oldName.c_str());
    return ok;
}

// ---- painting ----

void MdRaster::OutWithPriority() {
    GrDraw* tool = GrDraw::Tool;
    if (!tool || !tool->GetDC()) return;
    const int technology = tool->GetDC()->GetDeviceCaps(plat::TECHNOLOGY);
    if (technology != plat::DT_RASDISPLAY && technology != plat::DT_RASPRINTER) return;
    if (!Finite(placement_)) return;
    // The qualified call is needed because this class's own Out is empty.
    MdPlAnnObj::Out();
}

void MdRaster::JustOut() {
    const int type = SyVars::colorType;
    DrawRaster(type == 0 || type == 1 || type == 2, false);
}

void MdRaster::DrawRaster(bool forceColour, bool) {
    GrDraw* tool = GrDraw::Tool;
    if (!tool || !tool->GetDC() || !image_ || width_ < Math::LengthEps || height_ < Math::LengthEps) return;
    std::uint32_t colour = 0;
    // Colour type 0 forces the value 0, types 1 and 2 the cached strict colour; for other types
    // JustOut passes false and Draw receives a null colour.
    if (forceColour) colour = SyVars::colorType == 0 ? 0 : CacheStrictColor();
    image_->Draw(*tool->GetDC(), tool->GetCurrentCSAngle(), forceColour ? &colour : nullptr, width_, height_);
}

// ---- streams ----

void MdRaster::Read(reader& in, MdRaster* obj) {
    MdPlAnnObj::Read(in, obj);
    obj->PriorityRead(in);
    if (in.version() < kVersionNoOldDoubles) {
        double skipped = 0;
        in >> skipped >> skipped;
    }
    in >> obj->width_ >> obj->height_ >> obj->scale_;
    obj->fileName_ = OpSmartFileName::GetReadAndCheckedStringFileName(in, "2134569", true);
    in >> obj->rasterFlags_;
    // The flags steer everything below, so a broken stream stops here, before any image or file is
    // touched.
    if (!in.good()) return;
    // Embedded pictures return before the flip at the end, which applies only to images loaded
    // from a file.
    if (obj->IsEmbedded()) {
        if (!obj->image_) obj->image_ = std::make_unique<CSRaster>();
        obj->image_->ReadData(in);
        obj->missing_ = !obj->image_->IsValid();
        return;
    }
    if (IsEnableAccesToFile(obj->fileName_.c_str(), false)) {
        OpenSaveProvider_SetAccessToOpenedDocument(obj->fileName_.c_str(), true);
        // A successful load recomputes width and height from the image and the stored scale,
        // replacing the values just read.
        obj->LoadRaster(nullptr);
    } else {
        obj->missing_ = true;
    }
    // The file holds the picture upright.
    if (!obj->missing_ && obj->IsMirrored()) obj->image_->FlipVertical();
}

void MdRaster::Write(writer& out, const MdRaster* obj) {
    MdPlAnnObj::Write(out, obj);
    obj->PriorityWrite(out);
    // Placeholders for the two values that Read skips in these versions.
    if (out.version() < kVersionNoOldDoubles) out << 0.0 << 0.0;
    out << obj->width_ << obj->height_ << obj->scale_;
    out << OpSmartFileName(obj->fileName_);
    out << obj->rasterFlags_;
    if (obj->IsEmbedded()) {
        if (obj->image_)
            obj->image_->WriteData(out);
        else
            out << std::uint32_t(0); // a copy without its image: nothing to embed
    }
}

// ---- choosing a picture file: the Open dialog of picture files with a preview ----

namespace {

// The text shown when a chosen file is no usable picture.
const char* RasterUnsuitableFileText() {
    const char* text = ItResId(14073, nullptr, Z5View04Instance());
    return text ? text : "";
}

// The raster-picture entry of the file filters.
constexpr OpenSaveFilters kRasterFiles = 12;

// The preview holder of the file dialog and the name it shows.
std::unique_ptr<CSRaster>& PreviewHolder() {
    // Created on first use and shared by the preview callback and the dialog loop, so a file
    // already previewed need not be loaded again for the check.
    static std::unique_ptr<CSRaster> holder;
    return holder;
}
std::string& PreviewName() {
    static std::string name;
    return name;
}

// The preview holder with the file loaded (reused for the same name).
CSRaster& PreviewOf(const char* fileName) {
    std::unique_ptr<CSRaster>& holder = PreviewHolder();
    if (!holder)
        holder = std::make_unique<CSRaster>(fileName);
    else if (PreviewName() != fileName)
        holder->Load(fileName);
    // Recorded even when the load failed, so an unusable file is not retried on every repaint.
    PreviewName() = fileName;
    return *holder;
}

} // namespace

bool RasterPreview(OpPreviewInfo& info) {
    if (!info.window || !info.fileName) return false;
    CSRaster& holder = PreviewOf(info.fileName);
    if (!holder.IsValid()) return false;
    plat::HWND window = info.window;
    plat::HDC dc = plat::GetDC(window);
    if (!dc) return false;
    const plat::RECT rect = info.rect;
    // Saving and restoring the context removes the clip set for the preview rectangle before the
    // context is released.
    const int saved = plat::SaveDC(dc);
    plat::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    holder.Paint(dc, &rect);
    plat::RestoreDC(dc, saved);
    plat::ReleaseDC(window, dc);
    return true;
}

char* RasterImageFileName(const char* initialName, bool check) {
    const char* start = initialName ? initialName : "";
    char* name = new char[std::strlen(start) + 1];
    std::strcpy(name, start);
    char* result = nullptr;
    for (;;) {
        if (!SelectFileName(&name, sfeWork, true, GetFileExtension(kRasterFiles), GetFileFilter(kRasterFiles),
                            true, nullptr, nullptr, nullptr, nullptr, 0, nullptr, RasterPreview, nullptr))
            break;
        if (!check || PreviewOf(name).IsValid()) {
            result = name;
            // Ownership passes to the caller; the delete after the loop then acts on null and does
            // nothing. On cancel it frees the buffer instead.
            name = nullptr;
            break;
        }
        SysMessageBox(RasterUnsuitableFileText(), nullptr, plat::MB_ICONEXCLAMATION);
        OpenSaveProvider_UndoSelectFileName(name, true);
    }
    delete[] name;
    // Frees the last previewed image. The remembered name may stay, because an empty holder forces
    // a fresh load whatever the name.
    PreviewHolder().reset();
    return result;
}
