#pragma once
// What every curve object of a drawing shares.
//
// Each kind of curve comes in three forms: a plain form holding the kernel
// curve (abstract, never stored by itself), a parametric form (MdGeo...)
// whose defining points may be tied to the constraint model through
// parametric points and which carries the parts hidden-line processing left
// visible and invisible, and an annotation form (MdAnn...) with terminators
// and hidden stretches (annotation_curve.h). All forms of a kind share one
// object type; the annotation forms are of kind 0.
//
// Parametric points are made on demand: GetOrCreateParPoint makes one only
// when the caller hands in a constraint array, and an object whose owner is
// read-only fixes every new point with two CoFixedCoordinate constraints
// marked as made by the object (flag bit 2) in that array.
//
// Stream tail of a parametric form, after its plain part: one object pointer
// per parametric point (null unless the point is registered or shared), read
// only from streams newer than 0x05400000, then the drawing-bits block, read
// from the class's own threshold on:
//   u8 flags: bit 0 visible parts, bit 1 invisible parts;
//   per array present: u8 owner flag, u32 count, count object pointers of
//   kernel curves.
// Reading keeps only new kernel curves that are not degenerate: anything
// else, and a reference to an object read before (which another holder
// owns), is dropped; an array left empty reads as none.
#include "drawing/model/curve_obj.h"
#include "storage/containers/parray.h"

class MbCurve2D;
class MdObjOwner;
class ParCoord;
class ParPoint;

// Marks a drawing object as parametric.
class MdParObj {};

// The visible and invisible parts of a parametric curve; both null when the
// curve shows whole. Owning; never copied.
class MdCurveDrawingBits {
public:
    MdCurveDrawingBits() = default;
    MdCurveDrawingBits(const MdCurveDrawingBits&) = delete;
    MdCurveDrawingBits& operator=(const MdCurveDrawingBits&) = delete;
    ~MdCurveDrawingBits();

    // Paints the visible parts in the style and the invisible ones in the
    // owner's hidden-line style (none: not at all); false when there are no
    // parts, and the caller paints the whole curve.
    bool PutCurveBits(const WsStyleId& style, const MdObjOwner* owner) const;
    // Invisible parts exist and the owner hides hidden lines.
    bool ExistInvisibleHiddenLine(const MdObjOwner* owner) const;
    PArray<MbCurve2D>* GetVisibleBitsIfExistInvisible(const MdObjOwner* owner) const;
    // The arrays to show: the visible one, and the invisible one when the
    // owner shows hidden lines; hasBits false when there are no parts.
    void GetVisibleArrays(PArray<MbCurve2D>*& visible, PArray<MbCurve2D>*& invisible, const MdObjOwner* owner,
                          bool& hasBits) const;
    // The object's answer to TaCurve::GetMathCurveAndBitsArrays.
    const MbCurve2D* MathCurveAndBits(const MbCurve2D* whole, const MdObjOwner* owner, bool& hasParts,
                                      const RPArray<MbCurve2D>*& visible,
                                      const RPArray<MbCurve2D>*& hidden) const;
    // Takes the arrays (null: none); the previous ones are deleted.
    void SetBits(PArray<MbCurve2D>* visible, PArray<MbCurve2D>* invisible);
    bool HasBits() const { return visibleParts || invisibleParts; }

    // Reads nothing from a stream older than minimumVersion (signed).
    void ReadBits(reader& in, long minimumVersion);
    void WriteBits(writer& out) const;

    PArray<MbCurve2D>* visibleParts = nullptr;
    PArray<MbCurve2D>* invisibleParts = nullptr;
};

namespace curve_frame {

// Versions of the stream layouts (compared as signed numbers).
constexpr long kParPointsAfter = 0x05400000;

// The stream's version as the readers compare it: a version with the top
// bit set counts below every threshold.
inline long Version(const reader& in) { return long(int32_t(in.version())); }
inline bool HasParPoints(const reader& in) { return Version(in) > kParPointsAfter; }

// GetOrCreateParPoint of a parametric object for one defining point: the
// slot's point; with constraints given, a new one at `at` when missing, and
// for a new point of a read-only object two fixing constraints.
ParPoint* GetOrCreatePoint(MdViewObj& obj, ParPoint*& slot, const MbCartPoint& at, void* constraints);
// Appends a CoFixedCoordinate on c, marked as made by the object.
void AddFixing(void* constraints, ParCoord& c);
// Releases both coordinates of the point, deletes it, clears the pointer.
void ReleasePoint(ParPoint*& p, const MdViewObj& obj);
// Reads one parametric point of obj (when the stream has them), taking obj
// as owner of its coordinates. Null when the stream has none.
ParPoint* ReadPoint(reader& in, MdViewObj& obj);
// Appends x and y of the point, when it exists.
void AddPointCoords(void* coordinates, const ParPoint* p);
// The point's current coordinates.
MbCartPoint PointOf(const ParPoint& p);
// Writes the point's coordinates' values.
void SetPoint(ParPoint* p, const MbCartPoint& at);
// WillDraw of a curve: the top clip of the stack of its kind (geometric:
// the second stack), true when there is none.
bool WillDrawCurve(const MbCurve2D& curve, bool geometric);

} // namespace curve_frame
