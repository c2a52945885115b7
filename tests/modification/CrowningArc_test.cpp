#include "modification/CrowningArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/support/BoundEnvironment.h"
#include "tests/support/Assertions.h"

// Expected values from closed forms: the crowning radius R = ((c/2)² + h²)/2h and the
// sagitta, the circumcircle by the determinant formula, the tip circle tangent at P2 through
// P3, and the tangent point E with |E − T| = r and (E − T)·(E − P3) = 0.

namespace krv::modification {
namespace {

using generation::Point;

double Num(const krv::Value& v, int32_t i) { return krv::ToDouble(v.AsArray()(i)); }
std::string Text(const krv::Value& v, int32_t i) { return v.AsArray()(i).AsString(); }

CrowningArc Arc(Point p1, Point p2, Point p3, double h, double r) {
  CrowningArc a;
  a.X1 = p1.x, a.Y1 = p1.y, a.X2 = p2.x, a.Y2 = p2.y, a.X3 = p3.x, a.Y3 = p3.y;
  a.Crowning = h;
  a.TipArcRadius = r;
  return a;
}

// The circumcircle by the determinant formula.
struct Circumcircle {
  double x, y, r;
};
Circumcircle Circumscribe(Point a, Point b, Point c) {
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  const double x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
  const double y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
  return {x, y, std::hypot(a.x - x, a.y - y)};
}

class CrowningArcTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ClearBoxes(); }
};

TEST_F(CrowningArcTest, WorkedProfileCrowning) {
  // P1 (0, 10), P2 (0, 20), h = ±0.01: c = 10, R = (25 + 1e-4)/0.02 = 1250.005; the centre
  // lies on y = 15 at x = ±(h − R)... for h > 0: 0.01 − 1250.005 = −1249.995. The route through
  // the sentinel slope of the bisector is off by about 5e-7: compare at 1e-6.
  for (const double h : {0.01, -0.01}) {
    SCOPED_TRACE(h);
    const CrowningArc a = Arc({0, 10}, {0, 20}, {0, 25}, h, 0);
    const double R = ((5.0 * 5.0) + h * h) / (2 * h);
    EXPECT_NEAR(krv::ToDouble(a.CrowningRadius()), R, 1e-9);
    EXPECT_NEAR(std::abs(R), 1250.005, 1e-9);
    const krv::Value c = a.CrowningCenter();
    EXPECT_NEAR(Num(c, 0), h - R, 1e-6);
    EXPECT_NEAR(Num(c, 1), 15, 1e-6);
  }
}

TEST_F(CrowningArcTest, StraightProfile) {
  const CrowningArc a = Arc({0, 10}, {0, 20}, {0.3, 25}, 0, 1);
  EXPECT_EQ(a.CrowningRadius().AsString(), "∞");
  EXPECT_EQ(Text(a.CrowningCenter(), 0), "－");
  EXPECT_EQ(Text(a.CrowningCenter(), 1), "－");
  EXPECT_EQ(krv::CInt(a.TipArcSide()), -1);  // whatever the points
  EXPECT_EQ(a.NormalAtP2(), (generation::Line{0, 20}));
  // X3 = X2: the normal at P2 and the bisector of P2P3 are both horizontal.
  EXPECT_EQ(Arc({0, 10}, {0, 20}, {0, 25}, 0, 1).MaxTipArcRadius().AsString(), "∞");
}

TEST_F(CrowningArcTest, WorkedTipArc) {
  // Straight profile, P3 (−0.02, 25), r 5: the tip circle centre (−5, 20). The circle tangent
  // to x = 0 at P2 through P3: (R − 0.02)² + 25 = R², R = 25.0004/0.04 = 625.01.
  CrowningArc a = Arc({0, 10}, {0, 20}, {-0.02, 25}, 0, 5);
  EXPECT_NEAR(krv::ToDouble(a.MaxTipArcRadius()), 625.01, 1e-9);
  const krv::Value t = a.TipArcCenter();
  EXPECT_NEAR(Num(t, 0), -5, 1e-12);
  EXPECT_NEAR(Num(t, 1), 20, 1e-12);
  const krv::Value e = a.TipArcEndPoint();
  const Point E{Num(e, 0), Num(e, 1)};
  EXPECT_NEAR(std::hypot(E.x + 5, E.y - 20), 5, 1e-9);                    // on the circle
  EXPECT_NEAR((E.x + 5) * (E.x + 0.02) + (E.y - 20) * (E.y - 25), 0, 1e-9);  // tangent from P3
  EXPECT_NEAR(E.x, -0.00004, 5e-6);
  EXPECT_NEAR(E.y, 20.02004, 5e-6);  // the other tangent point (−5, 25) is not taken
  EXPECT_EQ(a.TipArcRadius, 5);
}

TEST_F(CrowningArcTest, ZeroAndMaximalTipRadius) {
  CrowningArc zero = Arc({0, 10}, {0, 20}, {-0.02, 25}, 0, 0);
  const krv::Value t = zero.TipArcCenter();
  EXPECT_NEAR(Num(t, 0), 0, 1e-12);
  EXPECT_NEAR(Num(t, 1), 20, 1e-12);
  const krv::Value e = zero.TipArcEndPoint();
  EXPECT_EQ(Num(e, 0), Num(t, 0));
  EXPECT_EQ(Num(e, 1), Num(t, 1));
  CrowningArc zero_x3 = Arc({0, 10}, {0, 20}, {0, 25}, 0, 0);
  EXPECT_NEAR(Num(zero_x3.TipArcEndPoint(), 1), 20, 1e-12);

  CrowningArc max = Arc({0, 10}, {0, 20}, {-0.02, 25}, 0, 0);
  max.TipArcRadius = krv::ToDouble(max.MaxTipArcRadius());
  const double stored = max.TipArcRadius;
  const krv::Value end = max.TipArcEndPoint();
  EXPECT_EQ(Num(end, 0), -0.02);  // E = P3 itself
  EXPECT_EQ(Num(end, 1), 25);
  const krv::Value centre = max.TipArcCenter();
  const double d = std::sqrt((-0.02 - Num(centre, 0)) * (-0.02 - Num(centre, 0)) +
                             (25 - Num(centre, 1)) * (25 - Num(centre, 1)));
  EXPECT_NEAR(max.TipArcRadius, stored, 1e-5);
  EXPECT_EQ(max.TipArcRadius, d);  // snapped to the distance
}

TEST_F(CrowningArcTest, CollinearPointsAndANewInstance) {
  const CrowningArc a = Arc({0, 10}, {0, 20}, {0, 25}, 0, 0);
  const krv::Value three = a.ThreePointArcCenter();
  EXPECT_EQ(Text(three, 0), "－");
  EXPECT_EQ(Text(three, 1), "－");
  EXPECT_EQ(Text(three, 2), "∞");
  const krv::Value crowning = a.ThreePointArcCrowning();
  EXPECT_EQ(crowning.kind(), krv::Kind::Integer);
  EXPECT_EQ(crowning.AsInteger(), 0);
  const CrowningArc fresh;
  for (double f : {fresh.Crowning, fresh.X1, fresh.Y1, fresh.X2, fresh.Y2, fresh.X3, fresh.Y3,
                   fresh.TipArcRadius})
    EXPECT_EQ(f, 0);
}

struct ArcCase {
  Point p1, p2, p3;
  double h, r;
  const char* why;
};
const ArcCase kArcCases[] = {
    {{0.002, 7.5}, {0, 14.5}, {-0.015, 15.6}, 0.004, 1.5, "the sample flank, h > 0"},
    {{0.002, 7.5}, {0, 14.5}, {-0.015, 15.6}, -0.004, 0.2, "the sample flank, h < 0"},
    {{0.01, 10}, {-0.003, 20}, {-0.04, 24}, 0.02, 2, "three different x, h > 0"},
    {{-0.01, 10}, {0.005, 20}, {-0.03, 24}, -0.015, 1, "three different x, h < 0"},
};

TEST_F(CrowningArcTest, OwnCasesAgainstClosedForms) {
  for (const ArcCase& c : kArcCases) {
    SCOPED_TRACE(c.why);
    CrowningArc a = Arc(c.p1, c.p2, c.p3, c.h, c.r);
    const double chord = std::hypot(c.p2.x - c.p1.x, c.p2.y - c.p1.y);
    const double R = ((chord / 2) * (chord / 2) + c.h * c.h) / (2 * c.h);
    EXPECT_NEAR(krv::ToDouble(a.CrowningRadius()), R, 1e-9 * std::abs(R));
    // The centre is |R| from both ends, its distance from the chord's middle is |R| − |h|
    // (the sagitta), and it lies on the −x side for h > 0, the +x side for h < 0.
    const krv::Value cc = a.CrowningCenter();
    const Point C{Num(cc, 0), Num(cc, 1)};
    const Point mid{(c.p1.x + c.p2.x) / 2, (c.p1.y + c.p2.y) / 2};
    EXPECT_NEAR(std::hypot(C.x - c.p1.x, C.y - c.p1.y), std::abs(R), 1e-6);
    EXPECT_NEAR(std::hypot(C.x - c.p2.x, C.y - c.p2.y), std::abs(R), 1e-6);
    EXPECT_NEAR(std::abs(R) - std::hypot(C.x - mid.x, C.y - mid.y), std::abs(c.h), 1e-6);
    EXPECT_EQ(C.x < mid.x, c.h > 0);

    // The three-point arc against the determinant formula, and its sagitta over P1P2.
    const Circumcircle k = Circumscribe(c.p1, c.p2, c.p3);
    const krv::Value three = a.ThreePointArcCenter();
    EXPECT_NEAR(Num(three, 0), k.x, 1e-6 * std::max(1.0, k.r));
    EXPECT_NEAR(Num(three, 1), k.y, 1e-6 * std::max(1.0, k.r));
    EXPECT_NEAR(Num(three, 2), k.r, 1e-6 * std::max(1.0, k.r));
    EXPECT_NEAR(krv::ToDouble(a.ThreePointArcCrowning()),
                k.r - std::sqrt(k.r * k.r - chord * chord / 4), 1e-6);

    // The maximal tip circle: centre Q on the normal at P2 (the line P2–C), equally far from
    // P2 and P3, at the returned radius.
    const double rmax = krv::ToDouble(a.MaxTipArcRadius());
    const double ux = (C.x - c.p2.x) / std::abs(R), uy = (C.y - c.p2.y) / std::abs(R);
    bool found = false;
    for (const double sign : {1.0, -1.0}) {
      const Point Q{c.p2.x + sign * rmax * ux, c.p2.y + sign * rmax * uy};
      if (std::abs(std::hypot(Q.x - c.p3.x, Q.y - c.p3.y) - rmax) < 1e-6 * rmax) found = true;
    }
    EXPECT_TRUE(found);

    // The tip arc: centre at r from P2 on the normal, E on the circle and tangent from P3.
    const krv::Value tv = a.TipArcCenter();
    const Point T{Num(tv, 0), Num(tv, 1)};
    EXPECT_NEAR(std::hypot(T.x - c.p2.x, T.y - c.p2.y), c.r, 1e-9);
    EXPECT_NEAR(std::abs((T.x - c.p2.x) * uy - (T.y - c.p2.y) * ux), 0, 1e-9);  // on the normal
    const krv::Value ev = a.TipArcEndPoint();
    const Point E{Num(ev, 0), Num(ev, 1)};
    EXPECT_NEAR(std::hypot(E.x - T.x, E.y - T.y), c.r, 1e-9);
    EXPECT_NEAR((E.x - T.x) * (E.x - c.p3.x) + (E.y - T.y) * (E.y - c.p3.y), 0, 1e-9);
  }
  EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(CrowningArcTest, ErrorsReachTheCaller) {
  // A tip point inside the tip circle: the tangent length is the root of a negative number.
  CrowningArc inside = Arc({0, 10}, {0, 20}, {-1, 21}, 0, 5);
  EXPECT_RUNTIME_ERROR(inside.TipArcEndPoint(), 5);
}

}  // namespace
}  // namespace krv::modification
