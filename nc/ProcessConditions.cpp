#include "nc/ProcessConditions.h"

#include <cmath>

#include "frame/Host.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Format.h"

namespace krv::nc {
namespace {

constexpr std::string_view kValueFormat = "0.000";
constexpr std::string_view kCountFormat = "0";
/// An excess below this many units of the last kept decimal is dropped, not rounded up.
constexpr double kRoundUpTolerance = 0.001;

/// "Is empty": the empty value or the empty text.
bool Empty(const Value& v) { return IsBlank(v); }
/// An input as a number; empty counts as 0.
double Num(const Value& v) { return Empty(v) ? 0.0 : ToDouble(v); }

std::string Text(const Value& v) { return Format(v, kValueFormat); }
std::string CountText(int16_t n) { return Format(static_cast<double>(n), kCountFormat); }

/// Passes to go from `from` down to `to` in cuts of `cut`, rounded up (11 for a cut of 0).
int16_t PassCount(double from, double to, double cut) {
  return CInt(RoundUpTo(Div(from - to, cut), 0));
}

void SetNone(StagePlan& s) {
  s = {std::string(kNoValue), std::string(kNoValue), std::string(kNoValue),
       std::string(kNoValue), std::string(kNoValue), std::string(kNoValue),
       std::string(kNoValue), std::string(kNoValue)};
}

}  // namespace

double RoundUpTo(double value, int16_t digits) {
  const double k = Finite(std::pow(10.0, digits));
  const double t = Finite(value * k);
  const double i = Fix(t);
  const double d = t - i;
  if (std::fabs(d) < kRoundUpTolerance) return Div(i, k);
  if (d > kRoundUpTolerance) return value > 0 ? Div(i + 1, k) : Div(i, k);
  return value < 0 ? Div(i, k) : Div(i + 1, k);
}

void ProcessConditions::SetDirectionR2(const Value& v) { in_[0].direction = ToText(v); }
void ProcessConditions::SetDirectionR1(const Value& v) { in_[1].direction = ToText(v); }
void ProcessConditions::SetDirectionS(const Value& v) { in_[2].direction = ToText(v); }
void ProcessConditions::SetCut1R2(const Value& v) { in_[0].cut1 = v; }
void ProcessConditions::SetCut1R1(const Value& v) { in_[1].cut1 = v; }
void ProcessConditions::SetCut1S(const Value& v) { in_[2].cut1 = v; }
void ProcessConditions::SetStart1R2(const Value& v) { in_[0].start1 = ToText(v); }
void ProcessConditions::SetStart1R1(const Value& v) { in_[1].start1 = ToText(v); }
void ProcessConditions::SetStart1S(const Value& v) { in_[2].start1 = ToText(v); }
void ProcessConditions::SetSwitchR2(const Value& v) { in_[0].switch_value = ToText(v); }
void ProcessConditions::SetSwitchR1(const Value& v) { in_[1].switch_value = ToText(v); }
void ProcessConditions::SetSwitchS(const Value& v) { in_[2].switch_value = ToText(v); }
void ProcessConditions::SetCut2R2(const Value& v) { in_[0].cut2 = v; }
void ProcessConditions::SetCut2R1(const Value& v) { in_[1].cut2 = v; }
void ProcessConditions::SetCut2S(const Value& v) { in_[2].cut2 = v; }

const std::string& ProcessConditions::Output(Process p, Quantity q, int stage) const {
  const Outputs& o = out_[static_cast<int>(p)];
  const bool first = stage == 1;
  switch (q) {
    case Quantity::dir: return first ? o.dir1 : o.dir2;
    case Quantity::a: return first ? o.plan.a1 : o.plan.a2;
    case Quantity::sd: return first ? o.plan.sd1 : o.plan.sd2;
    case Quantity::fd: return first ? o.plan.fd1 : o.plan.fd2;
    case Quantity::pass: break;
  }
  return first ? o.plan.pass1 : o.plan.pass2;
}

void ProcessConditions::PlanOneStage(double start, Value& final_value, Value& cut1, Value& start1,
                                     std::string& a1, std::string& sd1, std::string& fd1,
                                     std::string& pass1, std::string& a2, std::string& sd2,
                                     std::string& fd2, std::string& pass2) {
  if (Empty(final_value)) {
    a1 = sd1 = fd1 = pass1 = std::string(kNoValue);
  } else {
    if (Empty(start1)) start1 = Value(start);
    if (Empty(cut1)) cut1 = Value(Num(start1) - Num(final_value));  // one pass
    a1 = Text(cut1);
    sd1 = Text(start1);
    fd1 = Text(final_value);
    pass1 = CountText(PassCount(Num(start1), Num(final_value), Num(cut1)));
  }
  a2 = sd2 = fd2 = pass2 = std::string(kNoValue);
}

// Two stages. With a switch value, each stage counts its own passes (cuts filled in as the
// whole stage in one pass). Without one, the stock s1 − fin is split: count2 passes of cut 2
// end at the final value and stage 1 takes the rest. count2 rounds (s1 − fin)/(cut1 + cut2)
// with halves to even, which can place the switch above start 1 when cut 2 is large against
// the stock (s1 0.35, fin 0, cuts 0.1 and 0.5: one pass of 0.5 would start at 0.5 and stage 1
// would get −1 passes); count2 is then the number of whole cuts 2 that fit in the stock.
void ProcessConditions::PlanTwoStages(double start, Value& final_value, Value& cut1, Value& start1,
                                      Value& switch_value, Value& cut2, std::string& a1,
                                      std::string& sd1, std::string& fd1, std::string& pass1,
                                      std::string& a2, std::string& sd2, std::string& fd2,
                                      std::string& pass2) {
  if (Empty(final_value)) {
    PlanNone(a1, sd1, fd1, pass1, a2, sd2, fd2, pass2);
    return;
  }
  if (Empty(start1)) start1 = Value(start);
  int16_t count1 = 0, count2 = 0;
  double sw = 0, fin = 0;
  if (!Empty(switch_value)) {
    if (Empty(cut1)) cut1 = Value(Num(start1) - Num(switch_value));
    count1 = PassCount(Num(start1), Num(switch_value), Num(cut1));
    sw = Num(switch_value);
    fin = Num(final_value);
    if (Empty(cut2)) cut2 = Value(sw - fin);
    count2 = PassCount(sw, fin, Num(cut2));
  } else {
    const double stock = Num(start1) - Num(final_value);
    if (Empty(cut1) && Empty(cut2)) {
      cut1 = Value(stock / 2);
      cut2 = Value(stock / 2);
    }
    if (Empty(cut2) && !Empty(cut1)) cut2 = cut1;
    if (Empty(cut1) && !Empty(cut2)) cut1 = cut2;
    count2 = CInt(Div(stock, Num(cut1) + Num(cut2)));
    fin = Num(final_value);
    if (fin + Num(cut2) * count2 > Num(start1)) {
      const double ratio = Div(Num(start1) - fin, Num(cut2));
      double whole = Fix(ratio);
      if (whole + 1 - ratio < kRoundUpTolerance) whole += 1;
      count2 = CInt(whole);
    }
    frame::DebugPrint(Value(count2));
    sw = fin + Num(cut2) * count2;
    switch_value = Value(sw);
    count1 = PassCount(Num(start1), Num(switch_value), Num(cut1));
  }
  a1 = Text(cut1);
  sd1 = Text(start1);
  fd1 = Text(switch_value);
  pass1 = CountText(count1);
  a2 = Text(cut2);
  sd2 = Format(sw, kValueFormat);
  fd2 = Format(fin, kValueFormat);
  pass2 = CountText(count2);
}

void ProcessConditions::PlanNone(std::string& a1, std::string& sd1, std::string& fd1,
                                 std::string& pass1, std::string& a2, std::string& sd2,
                                 std::string& fd2, std::string& pass2) {
  a1 = sd1 = fd1 = pass1 = a2 = sd2 = fd2 = pass2 = std::string(kNoValue);
}

void ProcessConditions::PlanProcess(Process p, double& start) {
  const int n = static_cast<int>(p);
  const int16_t use = p == Process::R2 ? UseR2 : p == Process::R1 ? UseR1 : UseS;
  const std::string& two_stage =
      p == Process::R2 ? TwoStageR2 : p == Process::R1 ? TwoStageR1 : TwoStageS;
  const Value& final_input =
      p == Process::R2 ? FinalValueR2 : p == Process::R1 ? FinalValueR1 : FinalValueS;
  Outputs& o = out_[n];
  StagePlan& s = o.plan;
  if (use != kUse) {
    o.dir1 = o.dir2 = std::string(kNoValue);
    SetNone(s);
    return;
  }
  const Inputs& in = in_[n];
  o.dir1 = in.direction;
  // The plan fills in empty values on copies: the inputs stay as they were set.
  Value final_value = final_input, cut1 = in.cut1, cut2 = in.cut2;
  Value start1(in.start1), switch_value(in.switch_value);
  if (two_stage == kTwoStages) {
    o.dir2 = std::string(kSameDirection);
    PlanTwoStages(start, final_value, cut1, start1, switch_value, cut2, s.a1, s.sd1, s.fd1,
                  s.pass1, s.a2, s.sd2, s.fd2, s.pass2);
  } else if (two_stage == kOneStage) {
    o.dir2 = std::string(kNoValue);
    PlanOneStage(start, final_value, cut1, start1, s.a1, s.sd1, s.fd1, s.pass1, s.a2, s.sd2,
                 s.fd2, s.pass2);
  }
  start = Num(final_input);
}

void ProcessConditions::Calculate() {
  double start = StartValue;
  for (Process p : {Process::R2, Process::R1, Process::S}) PlanProcess(p, start);
}

}  // namespace krv::nc
