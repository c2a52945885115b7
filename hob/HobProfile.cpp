#include "hob/HobProfile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "frame/Host.h"
#include "frame/Registry.h"
#include "gear/Constants.h"
#include "gear/GearGeometry.h"
#include "gear/GearMath.h"
#include "host/Constants.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/WorksheetMath.h"

// Symbols: m module, alpha pressure angle, ha tool addendum, s tool thickness, h whole depth,
// r tip radius, hc / gamma chamfer height and angle, pr / alpha_pr / hp protuberance amount,
// angle and height, hd the datum addendum. On the gear: beta helix angle, mt transverse module,
// d pitch diameter, alpha_t transverse pressure angle, df root diameter, db base diameter.
// The formulas keep the workbook's grouping and order (no FMA contraction, no fast-math).

namespace krv::hob {
namespace {

using std::atan;
using std::cos;
using std::sin;
using std::tan;

/// The class's degree factor.
constexpr double kDegree = kPI / 180;

// The bisections stop at whichever comes first: the tolerance, a midpoint that no longer
// changes, or this many steps (60 halve any interval of doubles down to one ulp).
constexpr int kMaxBisectionSteps = 200;
constexpr double kStartDiameterTolerance = 1e-10;
constexpr double kChamferHeightTolerance = 1e-6;
// Check 5 lets the protuberance height fall this much below its minimum.
constexpr double kProtuberanceHeightSlack = 0.00001;

/// The quantities of a gear of z teeth, helix angle β, normal profile shift x that the rack
/// members share.
struct GearSide {
  double cos_beta;  // cos βr
  double d;         // pitch diameter mt·z
  double alpha_t;   // transverse pressure angle
  double df;        // root diameter
};

GearSide SideOf(const HobProfile& p, double z, double beta_deg, double x) {
  const double beta = beta_deg * kDegree;
  const double cos_beta = cos(beta);
  const double mt = Div(p.Module(), cos_beta);
  const double d = Finite(mt * z);
  const double alpha_t = atan(Div(tan(p.PressureAngleRad()), cos_beta));
  const double df = Finite(d - 2 * p.DatumAddendum() + 2 * p.Module() * x);
  return {cos_beta, d, alpha_t, df};
}

/// The chamfer flank and the tool thickness at the chamfer height, transverse.
struct ChamferSide {
  double gamma_t;  // transverse chamfer angle
  double dbc;      // its base diameter
  double db;       // base diameter of the main flank
  double W;        // tool thickness at the chamfer height
};

ChamferSide ChamferOf(const HobProfile& p, const GearSide& g) {
  const double gamma_t = atan(Div(tan(p.ChamferAngleRad()), g.cos_beta));
  const double W = Div(p.HalfPitch(), g.cos_beta) +
                   2 * (p.ChamferHeight() - p.DatumAddendum()) * tan(g.alpha_t);
  return {gamma_t, g.d * cos(gamma_t), g.d * cos(g.alpha_t), Finite(W)};
}

/// Points of a polyline list held as doubles; converted into a krv::Array once.
struct Points {
  std::vector<double> x, y;
  void Add(double px, double py) {
    x.push_back(Finite(px));
    y.push_back(Finite(py));
  }
  int32_t Size() const { return static_cast<int32_t>(x.size()); }
};

/// Rows (0 To n − 1, 0 To 1) of a list.
krv::Array ToArray(const Points& p) {
  krv::Array a = krv::Array::Matrix(0, p.Size() - 1, 0, 1);
  for (int32_t i = 0; i < p.Size(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    a(i, 0) = p.x[k];
    a(i, 1) = p.y[k];
  }
  return a;
}

/// The rack positions: `blocks` outlines of `points` points each, stored one after another.
struct Positions {
  int32_t points = 0;
  int32_t blocks = 0;
  std::vector<double> x, y;
};

int32_t CheckedRows(double rows) {
  if (!(rows <= std::numeric_limits<int32_t>::max())) throw RuntimeError(err::kOverflow);
  return static_cast<int32_t>(rows);
}

}  // namespace

// ---- Rack dimensions ---------------------------------------------------------------------

double HobProfile::PressureAngleRad() const { return pressure_angle_ * kDegree; }

double HobProfile::ChamferAngleRad() const { return chamfer_angle_ * kDegree; }

double HobProfile::ProtuberanceAngleRad() const { return protuberance_angle_ * kDegree; }

double HobProfile::HalfPitch() const { return kPI * module_ / 2; }

double HobProfile::DatumAddendum() const {
  return Finite(tool_addendum_ + Div((HalfPitch() - tool_thickness_) / 2, tan(PressureAngleRad())));
}

double HobProfile::TipWidth() const {
  const double alpha = PressureAngleRad();
  if (protuberance_ == kYes) {
    return Finite(tool_thickness_ - 2 * tool_addendum_ * tan(alpha) +
                  Div(2 * protuberance_amount_, cos(alpha)));
  }
  if (protuberance_ == kNo || protuberance_.empty())
    return Finite(tool_thickness_ - 2 * tool_addendum_ * tan(alpha));
  return 0;
}

double HobProfile::TipFlatWidth() const {
  return Finite(TipWidth() - 2 * tip_radius_ * tan((kPI / 2 - PressureAngleRad()) / 2));
}

double HobProfile::MaxTipRadius() const {
  return Div(TipWidth() / 2, tan((kPI / 2 - PressureAngleRad()) / 2));
}

double HobProfile::RootHalfWidth() const {
  const double alpha = PressureAngleRad();
  return Finite(kPI * module_ / 2 - (chamfer_height_ - tool_addendum_) * tan(alpha) -
                tool_thickness_ / 2 - (whole_depth_ - chamfer_height_) * tan(ChamferAngleRad()));
}

double HobProfile::TipRadiusHeight() const {
  return Finite(tip_radius_ - tip_radius_ * sin(PressureAngleRad()));
}

double HobProfile::ProtuberanceRise() const {
  if (protuberance_ != kYes) return 0;
  const double alpha_p = (pressure_angle_ - protuberance_angle_) * kDegree;
  return Div(protuberance_amount_ * cos(alpha_p), sin(PressureAngleRad() - alpha_p));
}

// ---- On a gear ----------------------------------------------------------------------------

double HobProfile::RootDiameter(double z, double beta_deg, double x) const {
  return SideOf(*this, z, beta_deg, x).df;
}

// The rack line at height hl above the tip line, at radius ρ when the rack passes the pitch
// point, generates the point where the line of action (angle αt through the pitch point) meets
// it: |ρ − d/2| / tan αt along the line from the centre line, at height ρ.
double HobProfile::FormDiameter(double z, double beta_deg, double x) const {
  const GearSide g = SideOf(*this, z, beta_deg, x);
  const double hl = protuberance_ == kYes ? protuberance_height_ : TipRadiusHeight();
  const double rho = g.df / 2 + hl;
  const double along = Div(std::fabs(rho - g.d / 2), tan(g.alpha_t));
  return 2 * Sqrt(rho * rho + along * along);
}

// Interference: the straight flank must not reach below the foot of the line of action on the
// base circle, which lies (db/2)·cos αt from the centre.
std::string HobProfile::Undercut(double z, double beta_deg, double x) const {
  const GearSide g = SideOf(*this, z, beta_deg, x);
  const double db = g.d * cos(g.alpha_t);
  const double t = (g.df / 2 + TipRadiusHeight()) - (db / 2) * cos(g.alpha_t);
  return std::string(t < 0 ? kYes : kNo);
}

// ---- Tip chamfer --------------------------------------------------------------------------

// The gear centre is the origin; at the reference position the pitch point is (0, d/2) and
// the y-axis is the centre line of the tool tooth. The contact point at diameter D lies A
// along the line of action from the pitch point; the rack travel E that brings the flank
// there turns the gear by θ = E / (d/2).
double HobProfile::FlankPointAt(double D, double a, double dbf, double d, double df,
                                double W) const {
  const double A = (Sqrt(D * D - dbf * dbf) - dbf * tan(a)) / 2;
  const double B = A * sin(a) + d / 2;
  const double Xc = A * cos(a);
  const double C = B - df / 2;
  const double E = Xc + (W - 2 * (chamfer_height_ - C) * tan(a)) / 2;
  const double theta = Div(E, kPI * d) * 2 * kPI;
  return Finite(Xc * cos(theta) - B * sin(theta));
}

double HobProfile::ChamferStartDiameter(double z, double beta_deg, double x) const {
  const GearSide g = SideOf(*this, z, beta_deg, x);
  const ChamferSide c = ChamferOf(*this, g);
  const double rc = g.df / 2 + chamfer_height_;
  const double along = Div(rc - g.d / 2, tan(c.gamma_t));
  double D1 = 2 * Sqrt(along * along + rc * rc);
  double D2 = Finite(g.df + 2 * whole_depth_);

  auto fc = [&](double D) { return FlankPointAt(D, c.gamma_t, c.dbc, g.d, g.df, c.W); };
  auto fm = [&](double D) { return FlankPointAt(D, g.alpha_t, c.db, g.d, g.df, c.W); };
  if (fc(D2) > fm(D2) || fm(D1) > fc(D1)) return kNoSolution;

  double delta = 1;
  double mid = 0;
  for (int step = 0; std::fabs(delta) > kStartDiameterTolerance; ++step) {
    const double next = (D2 + D1) / 2;
    if (step == kMaxBisectionSteps || (step > 0 && next == mid)) return kNoSolution;
    mid = next;
    delta = fc(mid) - fm(mid);
    if (delta >= 0)
      D1 = mid;
    else
      D2 = mid;
  }
  return mid;
}

// The arc thickness D·(PI/z + φ − θ): half the angular pitch less the half-space angle θ − φ,
// doubled and taken on the circle of diameter D.
double HobProfile::ChamferThicknessAt(double z, double beta_deg, double x, double D) const {
  const GearSide g = SideOf(*this, z, beta_deg, x);
  const ChamferSide c = ChamferOf(*this, g);
  const double A = (Sqrt(D * D - c.dbc * c.dbc) - c.dbc * tan(c.gamma_t)) / 2;
  const double B = A * sin(c.gamma_t) + g.d / 2;
  const double Xc = A * cos(c.gamma_t);
  const double phi = atan(Div(Xc, B));
  const double C = B - g.df / 2;
  const double E = Xc + (c.W - 2 * (chamfer_height_ - C) * tan(c.gamma_t)) / 2;
  const double theta = Div(E, kPI * g.d) * 2 * kPI;
  return Finite(2 * (D / 2) * (Div(kPI, z) - (theta - phi)));
}

double HobProfile::ChamferHeightFor(double z, double beta_deg, double x, double Dt) const {
  // The main flank (g1) and the chamfer flank (g2) as gears of their own pressure angle.
  const krv::ObjectRef g1_ref = frame::NewInstance(frame::kGearGeometry);
  const krv::ObjectRef g2_ref = frame::NewInstance(frame::kGearGeometry);
  auto& g1 = frame::Fields<gear::GearGeometry>(g1_ref);
  auto& g2 = frame::Fields<gear::GearGeometry>(g2_ref);
  for (gear::GearGeometry* g : {&g1, &g2}) {
    g->SetTeeth(z);
    g->SetNormalModule(module_);
    g->SetHelixAngle(beta_deg);
    g->SetThicknessKind(std::string(gear::kKindNormalShift));
  }
  g1.SetNormalPressureAngle(pressure_angle_);
  g1.SetThicknessValue(x);
  g2.SetNormalPressureAngle(chamfer_angle_);
  g2.SetThicknessValue(0);

  // The tool heights whose points the main and the chamfer flank generate at Dt bracket the
  // answer.
  const double phi1 = gear::ArcCos(Div(g1.BaseDiameter(), Dt)) - g1.TransversePressureAngle();
  const double phi2 = gear::ArcCos(Div(g2.BaseDiameter(), Dt)) - g2.TransversePressureAngle();
  const double df = RootDiameter(z, beta_deg, x);
  double h1 = (Dt / 2) * cos(phi1) - df / 2;
  double h2 = (Dt / 2) * cos(phi2) - df / 2;

  // A copy whose root line lies beyond Dt, so that its upper bracket 2·Dt − df does too.
  const krv::ObjectRef copy_ref = frame::NewInstance(frame::kHobProfile);
  HobProfile& copy = frame::Fields<HobProfile>(copy_ref);
  copy.SetModule(module_);
  copy.SetPressureAngle(pressure_angle_);
  copy.SetToolAddendum(tool_addendum_);
  copy.SetToolThickness(tool_thickness_);
  copy.SetWholeDepth(Dt - df);
  copy.SetTipRadius(tip_radius_);
  copy.SetTipChamfer(std::string(kYes));
  copy.SetChamferHeight((h1 + h2) / 2);
  copy.SetChamferAngle(chamfer_angle_);

  // A copy without a crossing answers kNoSolution: δ is then large and positive, h2 moves.
  double delta = 1;
  double mid = 0;
  for (int step = 0; std::fabs(delta) > kChamferHeightTolerance; ++step) {
    const double next = (h1 + h2) / 2;
    if (step == kMaxBisectionSteps || (step > 0 && next == mid)) return kNoSolution;
    mid = next;
    copy.SetChamferHeight(mid);
    delta = copy.ChamferStartDiameter(z, beta_deg, x) - Dt;
    if (delta >= 0)
      h2 = mid;
    else
      h1 = mid;
  }
  return copy.ChamferHeight();
}

// ---- Validity --------------------------------------------------------------------------

bool HobProfile::IsInvalid() {
  // 1 and 2: the flags the other checks read.
  if (tip_chamfer_ == kNo) {
    chamfer_height_ = whole_depth_;
    chamfer_angle_ = 0;
  }
  bool invalid = false;
  bool angle_ok = true;
  if (protuberance_ == kNo) {
    protuberance_amount_ = 0;
    protuberance_height_ = TipRadiusHeight();
    protuberance_angle_ = 0;
  } else if (protuberance_angle_ > pressure_angle_ || protuberance_angle_ <= 0) {
    frame::MsgBox(kBadProtuberanceAngleMessage, host::vbOKOnly);
    invalid = true;
    angle_ok = false;
  }
  auto fail = [&](const char* message) {
    frame::MsgBox(message, host::vbOKOnly);
    invalid = true;
  };
  if (RootHalfWidth() < 0) fail(kNoRootLandMessage);
  // ProtuberanceRise divides by the sine of the protuberance angle: only with a valid angle.
  if (angle_ok) {
    const double rise = ProtuberanceRise() + TipRadiusHeight();
    if (rise > chamfer_height_) fail(kProtuberanceAngleTooSmallMessage);
    if (rise - kProtuberanceHeightSlack > protuberance_height_)
      fail(kProtuberanceHeightTooSmallMessage);
  }
  if (tip_radius_ > MaxTipRadius()) fail(kTipRadiusTooLargeMessage);
  if (tip_chamfer_ == kYes && chamfer_height_ > whole_depth_) fail(kChamferTooHighMessage);
  if (invalid) frame::MsgBox(kDrawingStoppedMessage, host::vbOKOnly);
  return invalid;
}

void HobProfile::NormaliseFlags() {
  if (tip_chamfer_ == kNo) {
    chamfer_height_ = whole_depth_;
    chamfer_angle_ = 0;
  }
  if (protuberance_ == kNo) {
    protuberance_amount_ = 0;
    protuberance_height_ = TipRadiusHeight();
    protuberance_angle_ = 0;
  }
}

// ---- Point lists -------------------------------------------------------------------------

namespace {

/// The outline of ProfilePoints as doubles (the instance already normalised).
Points Outline(const HobProfile& p, double step) {
  const int16_t n = CInt(RoundUp(Div(90 - p.PressureAngle(), step), 0) - 1);
  const double alpha = p.PressureAngleRad();
  const double alpha_p = p.Protuberance() == kNo ? 0 : alpha - p.ProtuberanceAngleRad();
  const double m = p.Module(), h = p.WholeDepth(), r = p.TipRadius();
  const double hc = p.ChamferHeight(), hp = p.ProtuberanceHeight();
  const double hd = p.DatumAddendum(), w = p.RootHalfWidth(), t = p.TipRadiusHeight();
  const double e = p.ProtuberanceRise();
  // A negative step (or α above 90°) leaves no room for the tip arc.
  if (n < 0) throw RuntimeError(err::kInvalidArgument);
  const int32_t k = n + 6;

  Points pts;
  pts.x.reserve(static_cast<std::size_t>(2 * k + 2));
  pts.y.reserve(static_cast<std::size_t>(2 * k + 2));
  pts.Add(kPI * m / 2 + w, h - hd);  // far end of the bottom land
  pts.Add(kPI * m / 2 - w, h - hd);  // foot of the flank on the root line
  auto down = [&](double dx, double dy) { pts.Add(pts.x.back() - dx, pts.y.back() - dy); };
  down((h - hc) * tan(p.ChamferAngleRad()), h - hc);  // chamfer flank
  down((hc - hp) * tan(alpha), hc - hp);              // main flank
  down(e * tan(alpha_p), e);                          // transition flank
  down((hp - t - e) * tan(alpha), hp - t - e);        // offset flank
  const double cx = pts.x.back() - r * cos(alpha);
  const double cy = pts.y.back() + r * sin(alpha);
  for (int32_t i = 1; i <= n; ++i) {
    const double theta = (p.PressureAngle() + i * step) * kDegree;
    pts.Add(cx + r * cos(theta), cy - r * sin(theta));
  }
  pts.Add(cx, cy - r);  // row k: the tip radius meets the tip line
  for (int32_t j = 0; j <= k; ++j) {
    const auto src = static_cast<std::size_t>(k - j);
    pts.Add(-pts.x[src], pts.y[src]);
  }
  return pts;
}

Points Transverse(const HobProfile& p, Points pts, double beta_deg, double x) {
  const double cos_beta = cos(beta_deg * kDegree);
  const double shift = p.Module() * x;
  for (std::size_t i = 0; i < pts.x.size(); ++i) {
    pts.x[i] = Div(pts.x[i], cos_beta);
    pts.y[i] = Finite(pts.y[i] + shift);
  }
  return pts;
}

/// The gear's pitch radius (m·z / cos β)/2.
double PitchRadius(const HobProfile& p, double z, double beta_deg) {
  return Div(p.Module() * z, cos(beta_deg * kDegree)) / 2;
}

Positions Roll(const HobProfile& p, const Points& T, double z, double beta_deg, double x,
               double pitches, double divisions) {
  const double rp = PitchRadius(p, z, beta_deg);
  const double d_theta = Div(Div(2 * kPI, z) * pitches, divisions);
  const double d_s = Finite(d_theta * rp);
  const double rf = p.RootDiameter(z, beta_deg, x) / 2;
  const double h = p.WholeDepth();
  const double chord = Sqrt((rf + h) * (rf + h) - rf * rf);
  const int16_t K = CInt(std::floor(Div(chord + p.ToolThickness(), d_s)) + 1);
  if (K < 0) throw RuntimeError(err::kSubscript);

  Positions out;
  out.points = T.Size();
  out.blocks = 2 * K + 1;
  const auto total = static_cast<std::size_t>(
      CheckedRows(static_cast<double>(out.blocks) * static_cast<double>(out.points)));
  out.x.resize(total);
  out.y.resize(total);
  std::size_t row = 0;
  for (int32_t i = -K; i <= K; ++i) {
    const double u = i * d_s;
    const double theta = Div(u, rp);
    const double ct = cos(theta), st = sin(theta);
    for (int32_t j = 0; j < out.points; ++j, ++row) {
      const auto src = static_cast<std::size_t>(j);
      const double a = u + T.x[src];
      const double c = rp + T.y[src];
      out.x[row] = a * ct - c * st;
      out.y[row] = a * st + c * ct;
    }
  }
  return out;
}

}  // namespace

krv::Array HobProfile::ProfilePoints(double step) {
  NormaliseFlags();
  return ToArray(Outline(*this, step));
}

krv::Array HobProfile::TransverseProfile(double step, double beta_deg, double x) {
  NormaliseFlags();
  return ToArray(Transverse(*this, Outline(*this, step), beta_deg, x));
}

krv::Array HobProfile::RackPositions(double step, double z, double beta_deg, double x,
                                     double pitches, double divisions) {
  NormaliseFlags();
  const Points T = Transverse(*this, Outline(*this, step), beta_deg, x);
  const Positions R = Roll(*this, T, z, beta_deg, x, pitches, divisions);
  // Blocks of L + 1 rows, one Empty row between two.
  const int32_t stride = R.points + 1;
  const int32_t rows =
      CheckedRows(static_cast<double>(R.blocks) * static_cast<double>(stride) - 1);
  krv::Array a = krv::Array::Matrix(0, rows - 1, 0, 1);
  std::size_t src = 0;
  for (int32_t b = 0; b < R.blocks; ++b) {
    for (int32_t j = 0; j < R.points; ++j, ++src) {
      a(b * stride + j, 0) = R.x[src];
      a(b * stride + j, 1) = R.y[src];
    }
  }
  return a;
}

// Samples walk down the generated flank from the tooth tip: by x in steps of t while the
// profile is flat, by y while it is steep, each time the envelope of all positions (the lowest
// y or the largest x) on the segments of the first half of each outline.
krv::Array HobProfile::GeneratedProfile(double step, double z, double beta_deg, double x,
                                        double pitches, double divisions) {
  NormaliseFlags();
  const double rp = PitchRadius(*this, z, beta_deg);
  const Points T = Transverse(*this, Outline(*this, step), beta_deg, x);
  const Positions R = Roll(*this, T, z, beta_deg, x, pitches, divisions);
  const int32_t q = R.points;
  const int32_t last_j = q / 2 + 1;

  const double Rt = rp + module_ * x + (whole_depth_ - DatumAddendum());
  const double t = module_ > 0.1 ? std::floor(10 * module_) / 1000
                                 : std::floor(100 * module_) / 10000;
  // Without a positive step the walk would never end.
  if (!(t > 0)) throw RuntimeError(err::kInvalidArgument);

  std::vector<double> xs{Finite(Rt * sin(Div(kPI, z)))};
  std::vector<double> ys{Finite(Rt * cos(Div(kPI, z)))};
  // Each step moves x or y down by t; the walk spans at most the tooth's half width and its
  // depth, so this many samples mean it no longer makes progress.
  const double limit = 4 * (std::fabs(xs[0]) + std::fabs(Rt)) / t + 1000;
  bool by_x = true;
  while (xs.back() >= t) {
    if (static_cast<double>(xs.size()) > limit) throw RuntimeError(err::kSubscript);
    const double xk = xs.back(), yk = ys.back();
    double sx, sy;
    if (by_x) {
      sx = xk - t;
      sy = Rt;
      for (int32_t pos = 0; pos < R.blocks; ++pos) {
        const std::size_t base = static_cast<std::size_t>(pos) * static_cast<std::size_t>(q);
        for (int32_t j = 1; j <= last_j && j < q; ++j) {
          const double x0 = R.x[base + j - 1], y0 = R.y[base + j - 1];
          const double x1 = R.x[base + j], y1 = R.y[base + j];
          if (x1 <= sx && sx <= x0) {
            const double y = x0 == x1 ? std::min(y0, y1) : y0 + (sx - x0) * (y1 - y0) / (x1 - x0);
            sy = std::min(sy, y);
            break;
          }
        }
      }
      by_x = sy - yk <= t;
    } else {
      sy = yk - t;
      sx = -999.999;
      for (int32_t pos = 0; pos < R.blocks; ++pos) {
        const std::size_t base = static_cast<std::size_t>(pos) * static_cast<std::size_t>(q);
        for (int32_t j = 1; j <= last_j && j < q; ++j) {
          const double x0 = R.x[base + j - 1], y0 = R.y[base + j - 1];
          const double x1 = R.x[base + j], y1 = R.y[base + j];
          if (y1 <= sy && sy <= y0) {
            const double xv = y0 == y1 ? std::max(x0, x1) : x0 + (sy - y0) * (x1 - x0) / (y1 - y0);
            sx = std::max(sx, xv);
            break;
          }
        }
      }
      by_x = std::fabs(sx - xk) > t;
    }
    xs.push_back(sx);
    ys.push_back(sy);
  }

  // Entries 0..N, one Empty entry, then the mirror image; turned into one row per entry.
  const auto N = static_cast<int32_t>(xs.size()) - 1;
  const int32_t columns = CheckedRows(2.0 * N + 3);
  krv::Array entries = krv::Array::Matrix(0, 1, 0, columns - 1);
  for (int32_t i = 0; i <= N; ++i) {
    const auto k = static_cast<std::size_t>(i);
    entries(0, i) = xs[k];
    entries(1, i) = ys[k];
    entries(0, N + 2 + i) = -xs[k];
    entries(1, N + 2 + i) = ys[k];
  }
  return krv::Transpose(entries);
}

}  // namespace krv::hob
