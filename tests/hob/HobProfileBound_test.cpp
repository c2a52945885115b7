// HobProfile with a bound host: the validity checks and their message boxes, the chamfer-height
// solver (its GearGeometry instances and its private copy come from the registry through
// callback 6 and are released on return) and the chamfer envelope, checked by brute force.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/Registry.h"
#include "hob/HobProfile.h"
#include "host/Callbacks.h"
#include "host/Constants.h"
#include "runtime/Convert.h"
#include "tests/support/BoundWorkbook.h"
#include "tests/hob/Envelope.h"
#include "tests/hob/ExampleRack.h"
#include "tests/support/Assertions.h"
#include "tests/support/ClassObjects.h"
#include "tests/support/FakeHost.h"

extern "C" {
int32_t SetHostCallback(int32_t number, const krv::ObjectRef* callback);
}

namespace krv::hob {
namespace {

/// The template workbook bound in-process, with a host that creates the classes as a real host
/// does (tests/support/ClassObjects.h), counting the objects made and released.
class BoundRack : public test::BoundWorkbook {
 protected:
  void SetUp() override {
    test::BoundWorkbook::SetUp();
    const krv::ObjectRef callback = std::make_shared<test::FakeCallback>(
        [this](std::span<krv::Value> a) { return Create(krv::CLng(a[0])); });
    ASSERT_EQ(SetHostCallback(host::kCallbackNewInstance, &callback),
              host::kCallbackNewInstance);
  }

  krv::Value Create(int32_t number) {
    ++created[number];
    return krv::Value(test::NewClassObject(number, [this, number] { ++released[number]; }));
  }

  /// Queues OK for the boxes a check will show.
  void ExpectBoxes(int n) {
    for (int i = 0; i < n; ++i) msgbox->answers.push_back(host::vbOK);
  }
  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    for (const test::Box& b : msgbox->boxes) {
      EXPECT_EQ(b.style, host::vbOKOnly) << b.prompt;  // OK only, no icon
      EXPECT_FALSE(b.title.has_value()) << b.prompt;   // the host's default title
      out.push_back(b.prompt);
    }
    return out;
  }

  std::map<int32_t, int> created, released;
};

// ---- IsInvalid ------------------------------------------------------------------------------

TEST_F(BoundRack, ExampleRackIsValidAndNormalised) {
  HobProfile p = ExampleRack();
  EXPECT_FALSE(p.IsInvalid());
  EXPECT_TRUE(msgbox->boxes.empty());
  // Without protuberance the protuberance height becomes the tip radius height r(1 − sin α).
  EXPECT_NEAR(p.ProtuberanceHeight(), 0.5 - 0.5 * std::sin(20 * M_PI / 180), 1e-12);
  EXPECT_NEAR(p.ProtuberanceHeight(), 0.32899, 5e-6);
  EXPECT_EQ(p.ProtuberanceAmount(), 0);
  EXPECT_EQ(p.ProtuberanceAngle(), 0);
  EXPECT_EQ(p.ChamferHeight(), 3.9);  // chamfer "あり": kept
}

TEST_F(BoundRack, WithoutChamferTheChamferFlankVanishes) {
  HobProfile p = ExampleRack();
  p.SetTipChamfer("なし");
  p.SetChamferHeight(9);  // would fail check 7 with a chamfer
  EXPECT_FALSE(p.IsInvalid());
  EXPECT_EQ(p.ChamferHeight(), 4.5);
  EXPECT_EQ(p.ChamferAngle(), 0);
  EXPECT_NEAR(p.RootHalfWidth(), M_PI - 2 * std::tan(20 * M_PI / 180) - M_PI / 2, 1e-12);
}

TEST_F(BoundRack, ProtuberanceAngleZeroStopsTheDrawingWithoutAnError) {
  HobProfile p = ExampleRack();
  p.SetProtuberance("あり");
  p.SetProtuberanceAmount(0.1);
  p.SetProtuberanceAngle(0);
  p.SetProtuberanceHeight(1.5);
  ExpectBoxes(2);
  bool invalid = false;
  EXPECT_NO_THROW(invalid = p.IsInvalid());
  EXPECT_TRUE(invalid);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"プロチュ角度が正しく有りません。", "描画を中止します。"}));
  // The point list keeps the division by the angle's sine.
  EXPECT_RUNTIME_ERROR(p.ProfilePoints(5), 11);
}

TEST_F(BoundRack, ProtuberanceAngleRange) {
  struct Case {
    double angle;
    bool fails;
  };
  for (const Case c : {Case{20, false}, Case{10, false}, Case{20.0001, true}, Case{-5, true}}) {
    SCOPED_TRACE(c.angle);
    msgbox->boxes.clear();
    HobProfile p = ExampleRack();
    p.SetProtuberance("あり");
    p.SetProtuberanceAmount(0.05);
    p.SetProtuberanceAngle(c.angle);
    p.SetProtuberanceHeight(2);
    ExpectBoxes(c.fails ? 2 : 0);
    EXPECT_EQ(p.IsInvalid(), c.fails);
    EXPECT_EQ(msgbox->boxes.size(), c.fails ? 2u : 0u);
  }
}

TEST_F(BoundRack, ThreeFailingChecksInOrder) {
  HobProfile p = ExampleRack();
  p.SetToolThickness(6);  // 3: the teeth overlap at the root line
  p.SetTipRadius(3);      // 6: above (6 − 5·tan 20°)/2 / tan 35° = 2.98
  p.SetWholeDepth(3.8);   // 7: below the chamfer height 3.9
  ExpectBoxes(4);
  EXPECT_TRUE(p.IsInvalid());
  EXPECT_EQ(Prompts(), (std::vector<std::string>{
                           "ホブの刃底が成立していません。\r\n刃丈や歯先面取りを見直してください。",
                           "刃先Rが大きすぎます。\r\n刃先Rを見直して下さい。",
                           "面取り刃丈が全歯丈より大きいです。\r\n面取り刃丈か全歯丈を見直して下さい。",
                           "描画を中止します。"}));
}

TEST_F(BoundRack, ProtuberanceTooSmallFailsChecksFourAndFive) {
  HobProfile p = ExampleRack();
  p.SetProtuberance("あり");
  p.SetProtuberanceAmount(1);
  p.SetProtuberanceAngle(5);  // rise cos 15°/sin 5° = 11.1 mm: above hc and hp
  p.SetProtuberanceHeight(1.5);
  ExpectBoxes(3);
  EXPECT_TRUE(p.IsInvalid());
  EXPECT_EQ(Prompts(),
            (std::vector<std::string>{
                "プロチュ角度が小さすぎます。\r\nプロチュ角度を大きくするかプロチュ量を減らしてください。",
                "プロチュ刃丈が小さすぎます。\r\nコンボボックスに示す最小値より大きな値を入力してください。",
                "描画を中止します。"}));
}

TEST_F(BoundRack, ProtuberanceHeightMayFallShortByTheTolerance) {
  // Minimum height: pr·cos αp / sin αpr + r(1 − sin α), αp = α − αpr.
  const double pr = 0.1, a = 20 * M_PI / 180, apr = 12 * M_PI / 180;
  const double minimum = pr * std::cos(a - apr) / std::sin(apr) + 0.5 * (1 - std::sin(a));
  struct Case {
    double below;
    bool fails;
  };
  for (const Case c : {Case{0, false}, Case{0.000009, false}, Case{0.000011, true}}) {
    SCOPED_TRACE(c.below);
    msgbox->boxes.clear();
    HobProfile p = ExampleRack();
    p.SetProtuberance("あり");
    p.SetProtuberanceAmount(pr);
    p.SetProtuberanceAngle(12);
    p.SetProtuberanceHeight(minimum - c.below);
    ExpectBoxes(c.fails ? 2 : 0);
    EXPECT_EQ(p.IsInvalid(), c.fails);
    if (c.fails) {
      ASSERT_EQ(msgbox->boxes.size(), 2u);
      EXPECT_EQ(msgbox->boxes[0].prompt,
                "プロチュ刃丈が小さすぎます。\r\nコンボボックスに示す最小値より大きな値を入力してください。");
    }
  }
}

TEST_F(BoundRack, UnknownProtuberanceTextLeavesNoTipWidth) {
  HobProfile p = ExampleRack();
  p.SetProtuberance("有り");
  p.SetProtuberanceAngle(10);
  p.SetProtuberanceHeight(1);
  ExpectBoxes(2);
  EXPECT_TRUE(p.IsInvalid());
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"刃先Rが大きすぎます。\r\n刃先Rを見直して下さい。",
                                                 "描画を中止します。"}));
  EXPECT_EQ(p.ProtuberanceAngle(), 10);  // not rewritten: the text is not "なし"
}

// ---- ChamferHeightFor -----------------------------------------------------------------------

TEST_F(BoundRack, ChamferHeightForTheWorkedExample) {
  const HobProfile p = ExampleRack();
  // 63.03953 is the start diameter of hc = 3.9 to five decimals; dD/dhc is about 1.5 here.
  EXPECT_NEAR(p.ChamferHeightFor(30, 0, 0, 63.03953), 3.9, 2e-5);
  // Two GearGeometry and one HobProfile, all released on return.
  EXPECT_EQ(created[frame::kGearGeometry], 2);
  EXPECT_EQ(created[frame::kHobProfile], 1);
  EXPECT_EQ(released, created);
}

TEST_F(BoundRack, ChamferHeightForLeavesItsInstanceUnchanged) {
  HobProfile p = ExampleRack();
  p.SetProtuberance("あり");
  p.SetProtuberanceAmount(0.05);
  p.SetProtuberanceAngle(10);
  p.SetProtuberanceHeight(2);
  const HobProfile before = p;
  (void)p.ChamferHeightFor(30, 15, 0.3, 67);
  for (auto get : {&HobProfile::Module, &HobProfile::PressureAngle, &HobProfile::ToolAddendum,
                   &HobProfile::ToolThickness, &HobProfile::WholeDepth, &HobProfile::TipRadius,
                   &HobProfile::ChamferHeight, &HobProfile::ChamferAngle,
                   &HobProfile::ProtuberanceAmount, &HobProfile::ProtuberanceAngle,
                   &HobProfile::ProtuberanceHeight})
    EXPECT_EQ((p.*get)(), (before.*get)());
  EXPECT_EQ(p.TipChamfer(), before.TipChamfer());
  EXPECT_EQ(p.Protuberance(), before.Protuberance());
}

TEST_F(BoundRack, UnreachableTargetGivesNoSolution) {
  // A chamfer flank steeper than the main flank never crosses it: every trial height answers
  // kNoSolution, the interval shrinks onto h1 and the bisection stops there.
  HobProfile p = ExampleRack();
  p.SetChamferAngle(10);
  EXPECT_EQ(p.ChamferHeightFor(30, 0, 0, 63), kNoSolution);
  EXPECT_EQ(released, created);
}

TEST_F(BoundRack, SolverNeedsTheRegistry) {
  ::TearDown();  // unbound: callback 6 is gone
  const HobProfile p = ExampleRack();
  EXPECT_RUNTIME_ERROR(p.ChamferHeightFor(30, 0, 0, 63), 91);
}

// ---- Envelope of the chamfered rack, by brute force -----------------------------------------

// 3. The chamfer flank takes over from the involute at ChamferStartDiameter; above it the
// envelope's tooth thickness is ChamferThicknessAt, and ChamferHeightFor gives hc back. With
// 1000 positions per pitch the polygon of tangents lies within ρ·Δθ²/8 = 2e-7 mm of the
// chamfer flank (ρ about 20 mm), so the thickness agrees within 1e-6 mm.
TEST_F(BoundRack, ChamferedRackEnvelope) {
  struct Case {
    double z, beta, x;
  };
  for (const Case c : {Case{30, 0, 0}, Case{30, 15, 0.3}}) {
    SCOPED_TRACE("β " + std::to_string(c.beta));
    HobProfile p = ExampleRack();
    const test::RightFlanks flanks(p.RackPositions(5, c.z, c.beta, c.x, 1, 1000));
    const test::InvoluteFlank inv{c.z, 2, 20, c.beta, c.x};
    const double rs = p.ChamferStartDiameter(c.z, c.beta, c.x) / 2;
    ASSERT_NE(rs * 2, kNoSolution);
    const double rp = c.z * 2 / std::cos(c.beta * M_PI / 180) / 2;
    const double r_tip = rp + 2 * c.x + (4.5 - 2.5);
    const double r_form = p.FormDiameter(c.z, c.beta, c.x) / 2;
    auto beyond_involute = [&](double R) {
      return R * (flanks.LargestPolarAngle(R) - inv.HalfSpaceAngle(R));
    };
    // Below the start: the involute (within the polygon's 1e-5).
    for (double R = r_form + 0.05; R < rs - 0.002; R += 0.05)
      EXPECT_LE(std::fabs(beyond_involute(R)), 1e-5) << "R " << R;
    // The chamfer cuts in where it starts: scanning up, the envelope first passes the
    // involute by 2e-6 mm within 0.001 mm of radius above rs (the flanks cross at an angle).
    double leaves = 0;
    for (double R = rs - 0.01; R < r_tip; R += 0.0001) {
      if (beyond_involute(R) > 2e-6) {
        leaves = R;
        break;
      }
    }
    EXPECT_GE(leaves, rs);
    EXPECT_LE(leaves, rs + 0.001);
    // Above: the tooth left between two spaces, 2π/z less twice the half space angle.
    for (double R = rs + 0.001; R < r_tip; R += (r_tip - rs) / 20) {
      const double thickness = R * (2 * M_PI / c.z - 2 * flanks.LargestPolarAngle(R));
      EXPECT_NEAR(thickness, p.ChamferThicknessAt(c.z, c.beta, c.x, 2 * R), 1e-6) << "R " << R;
    }
    EXPECT_NEAR(p.ChamferHeightFor(c.z, c.beta, c.x, 2 * rs), 3.9, 1e-5);
  }
}

}  // namespace
}  // namespace krv::hob
