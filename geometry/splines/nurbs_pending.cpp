// Slots of MbNurbs whose real forms come with the NURBS editing and
// conversion code: the point edits, the maps, trimming, the NURBS
// conversions and the degeneracy and cusp queries. Until that code lands each
// refuses: nothing changes, false, null or 0. Replace a body here when its
// real form arrives, and delete this file once it is empty.
#include "geometry/splines/nurbs.h"

void MbNurbs::Transform(const MbMatrix&) {}
void MbNurbs::Move(const MbVector&) {}
bool MbNurbs::IsSame(const MbCurve2D&) const { return false; }
bool MbNurbs::Scale(double, double, double&) { return false; }
bool MbNurbs::IsDegenerate() const { return false; }
void MbNurbs::OffsetCuspPoint(SArray<double>&, double) const {}

bool MbNurbs::Nurbs(MbNurbs&, bool) const { return false; }
bool MbNurbs::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }
MbCurve2D* MbNurbs::Trimmed(double, double, int) const { return nullptr; }
int MbNurbs::DeletePart(double, double, MbCurve2D*&) { return 0; }
int MbNurbs::TrimmPart(double, double, MbCurve2D*&) { return 0; }

void MbNurbs::SetClosed(bool) {}
void MbNurbs::RemovePoint(int) {}
void MbNurbs::AddPoint(const MbCartPoint&) {}
void MbNurbs::InsertPoint(int, const MbCartPoint&) {}
void MbNurbs::ChangePoint(int, const MbCartPoint&) {}
