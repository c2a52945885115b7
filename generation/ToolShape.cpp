#include "generation/ToolShape.h"

#include <cmath>
#include <string>
#include <vector>

#include "frame/Host.h"
#include "frame/HostBridge.h"
#include "gear/Constants.h"
#include "gear/GearMath.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

// Symbols: θ the taper angle in radians, R the corner radius, W the effective tip width, f the
// flat width between the corner arcs, L the cutting length. The formulas keep the workbook's
// grouping and order (no FMA contraction, no fast-math).

namespace krv::generation {
namespace {

using std::cos;
using std::sin;
using std::tan;

/// The box of a check that ends the drawing, then the end of the program.
[[noreturn]] void StopDrawing(std::string_view message) {
  frame::MsgBox(std::string(message), 0);
  frame::EndProgram();
}

void Warn(std::string_view reason, std::string_view consequence) {
  frame::MsgBox(std::string(reason) + "\r\n" + std::string(consequence), 0);
}

/// Points written by index into a fixed working list; a point never written stays blank
/// (Empty outside), and an index beyond the list raises 9.
class WorkingPoints {
 public:
  explicit WorkingPoints(int32_t last) : x_(last + 1), y_(last + 1), set_(last + 1, 0) {}
  void Put(int32_t k, double x, double y) {
    Check(k);
    const auto i = static_cast<std::size_t>(k);
    x_[i] = x;
    y_[i] = y;
    set_[i] = 1;
  }
  bool IsSet(int32_t k) const { return Check(k), set_[static_cast<std::size_t>(k)] != 0; }
  double X(int32_t k) const { return Check(k), x_[static_cast<std::size_t>(k)]; }
  double Y(int32_t k) const { return Check(k), y_[static_cast<std::size_t>(k)]; }
  /// Points 0 To last as rows 1 To last + 1 of (x, y), as the host's Transpose gives them.
  PointTable Rows(int32_t last) const {
    Check(last);
    PointTable t(1, last + 1, 1, 2);
    for (int32_t k = 0; k <= last; ++k) {
      if (!IsSet(k)) {
        t.SetBlank(k + 1);
        continue;
      }
      t(k + 1, 1) = X(k);
      t(k + 1, 2) = Y(k);
    }
    return t;
  }

 private:
  void Check(int32_t k) const {
    if (k < 0 || static_cast<std::size_t>(k) >= set_.size())
      throw krv::RuntimeError(krv::err::kSubscript);
  }
  std::vector<double> x_, y_;
  std::vector<uint8_t> set_;
};

// Working-list limits: 201 outline points (so n ≤ 92), 42 section points (k ≤ 20).
constexpr int32_t kOutlineLast = 200;
constexpr int32_t kSectionLast = 41;

/// (x, y) turned by c radians about the origin.
void Turn(double& x, double& y, double c) {
  const double rx = x * cos(c) - y * sin(c);
  const double ry = x * sin(c) + y * cos(c);
  x = rx;
  y = ry;
}

}  // namespace

// ---- Tip quantities ----------------------------------------------------------------------------

double ToolShape::TipWidth() const {
  const double theta = TaperAngleRad();
  if (W_ == 0) return Finite((R_ * 2) * tan((90 * (kPI / 180) - theta) * 0.5));
  if (W_ - FullTipWidth() < 0) StopDrawing(kTipWidthTooSmallMessage);
  return W_;
}

double ToolShape::TaperAngleRad() const { return taper_deg_ * kPI / 180; }

double ToolShape::FullTipWidth() const {
  const double theta = TaperAngleRad();
  return Finite((R_ + R_) * tan((90 * (kPI / 180) - theta) * 0.5));
}

double ToolShape::TipFlatWidth() const { return TipWidth() - FullTipWidth(); }

double ToolShape::TipArcHeight() const { return Finite(R_ - R_ * sin(TaperAngleRad())); }

double ToolShape::RadiusForTipWidth() const {
  const double theta = TaperAngleRad();
  return Div(TipWidth() * 0.5, tan((kPI * 0.5 - theta) * 0.5));
}

double ToolShape::ChamferPoint(double length) const {
  if (length > L_) StopDrawing(kUsedLengthTooLongMessage);
  return Finite(length * tan(TaperAngleRad()) + (FullTipWidth() + TipFlatWidth()) * 0.5);
}

double ToolShape::HalfWidthAtCutLength() const {
  return Finite(TipWidth() * 0.5 + tan(TaperAngleRad()) * L_);
}

// ---- Outline polygons ----------------------------------------------------------------------------

void ToolShape::CheckConsistency(bool section) const {
  if (TipArcHeight() > L_) StopDrawing(kCutLengthMismatchMessage);
  const auto second_check = [&](std::string_view reason) {
    if (section) StopDrawing(std::string(reason) + "\r\n" + std::string(kCorrectInput));
    Warn(reason, kContinueDrawing);
  };
  if (shank_start_ > holder_y1_ || L_ > shank_start_) second_check(kAxialMismatchReason);
  if (right_x2_ > right_x3_ || right_x1_ > right_x2_ || shank_d_ * 0.5 > right_x1_)
    second_check(kRadialMismatchReason);
}

PointTable ToolShape::OutlinePoints(double n) const {
  CheckConsistency(/*section=*/false);
  const double theta = TaperAngleRad();
  const double phi = Div(kPI * 0.5 - theta, n);
  const double W = TipWidth();
  const double f = TipFlatWidth();
  const double t = tan(theta);

  WorkingPoints p(kOutlineLast);
  p.Put(0, right_x3_, holder_y2_);
  p.Put(1, right_x2_, holder_y2_);
  p.Put(2, right_x1_, holder_y1_);
  p.Put(3, shank_d_ / 2, holder_y1_);
  p.Put(4, shank_d_ / 2, shank_start_);
  p.Put(5, W / 2 + t * L_, L_);
  // Right corner arc, from the taper tangent point down to the tip.
  const int32_t last_i = krv::CLng(n);
  for (int32_t i = 0; i <= last_i; ++i) {
    const double a = theta + i * phi;
    p.Put(6 + i, f / 2 + R_ * cos(a), R_ - R_ * sin(a));
  }
  const int32_t D = krv::CInt(n + 6);
  p.Put(D + 1, f / 2, 0);
  p.Put(D + 2, 0, 0);
  p.Put(D + 3, -f / 2, 0);
  // Left corner arc, from the tip flat up to the taper tangent point; its first point
  // rewrites (−f/2, 0) at D + 3.
  for (int32_t i = 0; i <= last_i; ++i) {
    const double a = i * phi;
    p.Put(D + 3 + i, -f / 2 - R_ * sin(a), R_ - R_ * cos(a));
  }
  const int32_t M = krv::CInt(D + 3 + n);
  p.Put(M + 1, -W / 2 - t * L_, L_);
  p.Put(M + 2, -shank_d_ * 0.5, shank_start_);
  p.Put(M + 3, -shank_d_ * 0.5, holder_y1_);
  const bool disk = kind_ == kKindDisk;
  p.Put(M + 4, left_x1_, disk ? disk_width_ : holder_y1_);
  p.Put(M + 5, left_x2_, disk ? disk_width_ : holder_y2_);
  p.Put(M + 6, left_x3_, disk ? disk_width_ : holder_y2_);
  return p.Rows(M + 6);
}

PointTable ToolShape::PlacedOutline(double n, int16_t rotation, double tilt,
                                    double stretch) const {
  const double a = kPI * tilt / 180;
  const double b = kPI * stretch / 180;
  const double c = kPI * rotation / 180;
  PointTable t = OutlinePoints(n);
  const double theta = TaperAngleRad();
  const double f = TipFlatWidth();
  const double shift = R_ * tan((kPI / 2 - (theta + a)) / 2);
  const double cos_b = cos(b);
  for (int32_t r = t.LBound(1); r <= t.UBound(1); ++r) {
    if (t.IsBlank(r)) continue;
    // The left corner-arc centre to the origin, tilted, stretched across, moved back.
    double X = t(r, 1) + f / 2;
    double Y = t(r, 2) - R_;
    Turn(X, Y, a);
    double X2 = Div(X + shift, cos_b);
    double Y2 = Y + R_;
    Turn(X2, Y2, c);
    t(r, 1) = Finite(X2);
    t(r, 2) = Finite(Y2);
  }
  return t;
}

std::array<double, 2> ToolShape::PlacedTipPoint(double tilt, double stretch) const {
  const double a = kPI * tilt / 180;
  const double b = kPI * stretch / 180;
  const double theta = TaperAngleRad();
  double X = TipFlatWidth() / 2;
  double Y = -R_;
  Turn(X, Y, a);
  const double X2 = Div(X + R_ * tan((kPI / 2 - (theta + a)) / 2), cos(b));
  const double Y2 = Y + R_;
  return {Finite(X2), Finite(Y2)};
}

PointTable ToolShape::ProjectedOutline(double n, int16_t rotation, double angle) const {
  const double c = kPI * rotation / 180;
  const double cos_angle = cos(kPI * angle / 180);
  PointTable t = OutlinePoints(n);
  for (int32_t r = t.LBound(1); r <= t.UBound(1); ++r) {
    if (t.IsBlank(r)) continue;
    double X = t(r, 1) * cos_angle;
    double Y = t(r, 2);
    Turn(X, Y, c);
    t(r, 1) = Finite(X);
    t(r, 2) = Finite(Y);
  }
  return t;
}

PointTable ToolShape::SectionOutline(double p) const {
  CheckConsistency(/*section=*/true);
  const double theta = TaperAngleRad();
  const double H = HalfWidthAtCutLength();
  const double h = TipArcHeight();
  const double dA = (kPI * 0.5 - theta) / 10;
  const double dL = (L_ - h) / 10;
  // Where the plane at distance p meets the circle of radius r about the axis: √(r² − p²),
  // taken as r·sin(arccos(p/r)) with the workbook's ArcCos (0/0 raises 11).
  const auto cut = [&](double r) { return Finite(r * sin(gear::ArcCos(Div(p, r)))); };
  const double abs_p = std::abs(p);

  WorkingPoints pts(kSectionLast);
  int32_t k = 0;
  if (theta == 0) {
    const double x = cut(H);  // no test of p against H: beyond it ArcCos raises 5
    pts.Put(0, x, L_);
    if (R_ == 0) {
      pts.Put(1, x, 0);
      k = 1;
    } else {
      pts.Put(1, x, h);
      k = 1;
      for (int32_t i = 1; i <= 10; ++i) {
        const double a = i * dA;
        const double r = H - (R_ - R_ * cos(a));
        if (abs_p <= r) {
          pts.Put(i + 1, cut(r), h - R_ * sin(a));
          k = i + 1;
        }
      }
    }
  } else {
    const double t = tan(theta);
    for (int32_t i = 0; i <= 10; ++i) {
      const double r = H - t * (i * dL);
      if (abs_p <= r) {
        pts.Put(i, cut(r), L_ - i * dL);
        k = i;
      }
    }
    if (R_ != 0) {
      const double f = TipFlatWidth();
      const int32_t k0 = k;
      for (int32_t i = 1; i <= 10; ++i) {
        const double a = theta + i * dA;
        const double r = f / 2 + R_ * cos(a);
        if (abs_p <= r) {
          pts.Put(k0 + i, cut(r), R_ - R_ * sin(a));
          k = k0 + i;
        }
      }
    }
  }
  // The left side: the right side's mirror image, from the bottom up.
  for (int32_t i = k; i >= 0; --i)
    if (pts.IsSet(i)) pts.Put(2 * k + 1 - i, -pts.X(i), pts.Y(i));
  return pts.Rows(2 * k + 1);
}

}  // namespace krv::generation
