// modification/LeadModificationSheet.h: the lead modification sheet (the sheet module of
// wsLeadModification, module order place 26). The reflect command checks the evaluation width
// against the judgement range and the profile table's point count against the generation's,
// fills a FlankModification from the adjustment sheet (gear, hand), this sheet (face, crowning,
// helix slopes, sections) and the measurement input sheet (measuring diameters), computes all
// of its tables and only then writes them: the lead table, lead curves, judgement lines,
// profile traces and bias table into wsMeasurementData (never protected), the corrected leads
// at the tip and root (E16:F17, read by the main NC program) and the section slopes (E25:F27)
// into this sheet. A failing calculation shows the project's failure report and writes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/Array.h"
#include "runtime/Value.h"

namespace krv::modification {

inline constexpr std::string_view kLeadRangeMismatchMessage =
    "「調整&NCプログラム出力」のクラウニング・リード評価歯幅と。\r\n"
    "「歯車測定入力項目」の歯スジ判定範囲がアンマッチです。\r\n"
    "見直して、再度計算を行ってください。";
inline constexpr std::string_view kProfileCountMessage =
    "歯形修正のデータ数が不整合です。計算を見直してください。\r\n処理を中止します。";

struct LeadModificationSheetModule {
  /// The column constants of the module: E (flank L's inputs) and U (the face inputs).
  static constexpr int32_t kColumnE = 5;
  static constexpr int32_t kColumnU = 21;

  /// The FlankModification of the last CheckLeadRange.
  krv::ObjectRef flankMod;
  /// Rows 1..n, columns 1..4: S, T, U, W of the profile sheet's rows 6..n + 5.
  krv::Array profileTable;
  /// Set by a failed check; reset by ReflectMeasurement and the terminator.
  bool checkFailed = false;

  void init() { profileTable = krv::Array(); }
  /// Also releases the flank modification: an object kept past termination would outlive the
  /// binding.
  void term() { reset(); }
  void reset() {
    flankMod = nullptr;
    profileTable = krv::Array();
    checkFailed = false;
  }
};
extern LeadModificationSheetModule lead_modification_sheet;

/// Both checks, then every table computed, then written (nothing written when one fails).
void ReflectMeasurement();
/// A new flankMod with its 27 fields from the cells; a hand in C4 of the adjustment sheet
/// other than "RH" or "LH": ShowUnusableHand (the NC creation's box of it), and checkFailed;
/// otherwise |(U10 − U11) − U5| > 1e-8: the mismatch notice and checkFailed.
void CheckLeadRange();
/// The n = C15 (zero-E sheet) profile points must be the numbers of S6:S(5 + n) of the profile
/// sheet (n ≥ 1); else the count notice and checkFailed. Fills profileTable.
void CheckProfileDataCount();
/// prof1..prof4: vertical floor(min T) − 1 .. floor(max T) + 2, horizontal in hundredths
/// around U:Z of wsMeasurementData; the first and last data row do not enter the deviation
/// extremes. Fewer than two rows: 9 before anything changes. The lead sheet is the one
/// unprotected and protected again.
void ScaleProfileCharts();
/// lead1..lead4 the same from B (positions, from row 5) and C:H: vertical floor(min)..floor(max).
void ScaleLeadCharts();
void OpenLeadProfAxisForm();
void OpenLeadLeadAxisForm();
/// Empties B5:H1000 and R6:AF1000 of wsMeasurementData (left unprotected) and E16:F17, E25:F27
/// of the lead sheet (so a loaded job is never machined with the previous job's leads);
/// protects the profile sheet at the end.
void ClearMeasurementData();

}  // namespace krv::modification
