// nc/ProcessConditions.h: the pass plan of the three machining processes of a job, always in
// the order rough 2 (R2), rough 1 (R1) and finishing (S). Each process removes stock from a
// start value down to its final value in one stage or in two stages (a switch value between
// them), with a cut per pass in each stage. Calculate works out, per process and stage, the
// cut direction, the cut per pass, the start and final values and the number of passes, as
// thirty display texts named after the NC output form's boxes (dir_R2_1 … pass_S_2). The final
// value of a process is the start value of the next process that takes part.
//
// Usage: a new instance (registry class 12), every input set, Calculate once, outputs read.
//
//   ProcessConditions p;
//   p.UseR2 = kUse; p.TwoStageR2 = "なし"; p.StartValue = 1.0;
//   p.FinalValueR2 = krv::Value(0.2); p.SetCut1R2(krv::Value(0.3)); p.SetDirectionR2(...);
//   p.Calculate();
//   p.a_R2_1();      // "0.300"; sd "1.000", fd "0.200", pass "3" (2.67 passes, rounded up)
//
// Texts: "－" (U+FF0D) stands for no value, "↑" for the same cut direction as stage 1. Cut,
// start and final values are formatted "0.000", pass counts "0". Inputs that hold numeric
// texts take part as numbers; an empty input (Empty or "") counts as 0 in arithmetic.
//
// Errors (krv::RuntimeError; Calculate stops at once and earlier processes keep their new
// texts): 11 a cut per pass of 0 (given, or filled in as start − final); 13 an input that is
// no number; 6 a pass count beyond 32767. Calculate prints count2 of each two-stage plan
// without a switch value to the debug output.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Value.h"
#include "runtime/cbinrtl/Entries.h"

namespace krv::nc {

/// The use flag of a process that takes part (the host's True); every other value: not used.
inline constexpr int16_t kUse = -1;
/// Two-stage field: two stages, one stage (compared exactly; any other text plans nothing).
inline constexpr std::string_view kTwoStages = "あり";
inline constexpr std::string_view kOneStage = "なし";
/// Plan texts: no value, and stage 2 cuts in the direction of stage 1.
inline constexpr std::string_view kNoValue = "－";
inline constexpr std::string_view kSameDirection = "↑";

/// The three processes in planning order and the quantities of one stage.
enum class Process : uint8_t { R2 = 0, R1 = 1, S = 2 };
enum class Quantity : uint8_t { dir = 0, a = 1, sd = 2, fd = 3, pass = 4 };

/// The eight value texts of one process: stage 1, then stage 2.
struct StagePlan {
  std::string a1, sd1, fd1, pass1, a2, sd2, fd2, pass2;
};

/// RoundUpTo(value, digits): t = value·10^digits, i its whole part toward zero, d = t − i;
/// |d| < 0.001 gives i; otherwise a positive value goes up to i + 1 and a negative one stays
/// at i (toward zero, so −2.5 gives −2), all divided by 10^digits. Digits 0: 3.0004 gives 3,
/// 3.002 gives 4, 2.9996 gives 3.
double RoundUpTo(double value, int16_t digits);

/// Registry class 12: the inputs and the thirty outputs of one plan.
class ProcessConditions : public krv::rt::InstanceFields {
 public:
  static constexpr int32_t kRegistryNumber = 12;

  // ---- Public fields (read and written by the callers), in their declared order ---------
  std::string TwoStageR1, TwoStageR2, TwoStageS;
  krv::Value FinalValueR1, FinalValueR2, FinalValueS;
  int16_t UseR1 = 0, UseR2 = 0, UseS = 0;
  /// Start value of the first process that takes part.
  double StartValue = 0;

  // ---- Write-only properties: each stores its value and nothing else ---------------------
  // Direction, Start1 and Switch are kept as text; Cut1 and Cut2 as the value given.
  void SetDirectionR2(const krv::Value& v);
  void SetDirectionR1(const krv::Value& v);
  void SetDirectionS(const krv::Value& v);
  void SetCut1R2(const krv::Value& v);
  void SetCut1R1(const krv::Value& v);
  void SetCut1S(const krv::Value& v);
  void SetStart1R2(const krv::Value& v);
  void SetStart1R1(const krv::Value& v);
  void SetStart1S(const krv::Value& v);
  void SetSwitchR2(const krv::Value& v);
  void SetSwitchR1(const krv::Value& v);
  void SetSwitchS(const krv::Value& v);
  void SetCut2R2(const krv::Value& v);
  void SetCut2R1(const krv::Value& v);
  void SetCut2S(const krv::Value& v);

  /// The whole plan from the inputs. For each process in the order R2, R1, S: a process whose
  /// use flag is kUse shows its direction as dir_p_1 and is planned in two stages ("あり",
  /// dir_p_2 "↑"), one stage ("なし", dir_p_2 "－") or not at all (any other text: dir_p_2
  /// and the eight value texts keep what they held); the next process then starts from its
  /// final value (empty: 0). A process not used shows "－" in all ten and passes the start
  /// value on unchanged.
  void Calculate();

  /// Two-stage plan of one process; empty final, cut 1, start 1, switch and cut 2 are filled
  /// in (see the .cpp for the rules). Without a switch value, stage 2 takes count2 whole
  /// passes of cut 2 ending at the final value, count2 = (start 1 − final)/(cut 1 + cut 2)
  /// rounded with halves to even, but never more than fit between start 1 and final; stage 1
  /// takes the rest with passes of cut 1, its count rounded up.
  void PlanTwoStages(double start, krv::Value& final_value, krv::Value& cut1, krv::Value& start1,
                     krv::Value& switch_value, krv::Value& cut2, std::string& a1, std::string& sd1,
                     std::string& fd1, std::string& pass1, std::string& a2, std::string& sd2,
                     std::string& fd2, std::string& pass2);
  /// One-stage plan: empty start 1 is the start, empty cut 1 the whole stock (one pass); the
  /// stage-2 texts are "－". An empty final value gives "－" in all eight.
  void PlanOneStage(double start, krv::Value& final_value, krv::Value& cut1, krv::Value& start1,
                    std::string& a1, std::string& sd1, std::string& fd1, std::string& pass1,
                    std::string& a2, std::string& sd2, std::string& fd2, std::string& pass2);
  /// All eight texts "－".
  void PlanNone(std::string& a1, std::string& sd1, std::string& fd1, std::string& pass1,
                std::string& a2, std::string& sd2, std::string& fd2, std::string& pass2);
  /// The class's RoundUpTo (see the free function).
  double RoundUpTo(double value, int16_t digits) const { return nc::RoundUpTo(value, digits); }

  /// Output q of process p, stage 1 or 2 (empty on a new instance).
  const std::string& Output(Process p, Quantity q, int stage) const;

 private:
  struct Inputs {
    std::string direction, start1, switch_value;
    krv::Value cut1, cut2;
  };
  struct Outputs {
    std::string dir1, dir2;
    StagePlan plan;
  };
  void PlanProcess(Process p, double& start);

  std::array<Inputs, 3> in_;
  std::array<Outputs, 3> out_;
};

/// The getter of one output as an exportable function of the instance.
template <Process P, Quantity Q, int Stage>
std::string OutputOf(ProcessConditions& self) {
  return self.Output(P, Q, Stage);
}

}  // namespace krv::nc
