/*
 * Keeps the tooth-thickness block of the adjustment sheet matched to the kind chosen in C11. It
 * does this by looking the kind up in a fixed table of captions, C14 colours and diagonal line
 * styles. CopyFromHobSheet writes C11:C14 with events on, so the host raises the change event, and
 * OnThicknessKindChange then rewrites the captions with events off. The remaining functions check
 * the helix hand text "RH"/"LH", build the refusal message for any other text, and turn a valid
 * hand into the sign the lead formula uses.
 */
#include "modification/AdjustNcOutputSheet.h"

#include <string>
#include <string_view>

#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "host/Application.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"

namespace krv::modification {
namespace {

// Packs the channels as red + 256·green + 65536·blue, so Rgb(166, 166, 166) = 166 + 42496 +
// 10878976 = 10921638.
constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

// One row of the thickness table: the C11 text it matches, the three captions for B12:B14, and the
// C14 interior colour, font colour and diagonal style.
struct Kind {
  std::string_view text, current, target, third;
  // For the two coefficient kinds the font is set to the fill colour and a diagonal is drawn,
  // while the two measurement kinds get rose with black text and no diagonal.
  int32_t fill, font, diagonal;
};
constexpr int32_t kGrey = Rgb(166, 166, 166);
constexpr int32_t kRose = Rgb(230, 184, 183);
constexpr int32_t kBlack = Rgb(0, 0, 0);
constexpr Kind kKinds[] = {
    {"歯直転位係数", " 現在の歯直転位係数", " 狙いの歯直転位係数", "", kGrey, kGrey,
     host::xlContinuous},
    {"軸直転位係数", " 現在の軸直転位係数", " 狙いの軸直転位係数", "", kGrey, kGrey,
     host::xlContinuous},
    {"OBD", " 現在のOBD", " 狙いのOBD", "　 　ﾎﾞｰﾙ径", kRose, kBlack, host::xlLineStyleNone},
    {"ﾏﾀｷﾞ歯厚", " 現在のﾏﾀｷﾞ歯厚", " 狙いのﾏﾀｷﾞ歯厚", "　　 ﾏﾀｷﾞ枚数", kRose, kBlack,
     host::xlLineStyleNone},
};

// Found by tab name rather than code name, so renaming the tab makes the lookup fail.
constexpr std::string_view kDeviationCalcTab = "各ｽﾞﾚ量の計算";

host::WorksheetRef Sheet() {
  host::WorksheetRef ws = frame::Document(frame::doc::wsAdjustNcOutput);
  // Every entry point stops here when the sheet's document is not set, before any write.
  if (!ws) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return ws;
}

}  // namespace

bool IsIntersect(const host::RangeRef& a, const host::RangeRef& b) {
  return frame::App().Intersect(a, b) != nullptr;
}

void OnThicknessKindChange(const host::RangeRef& target) {
  const host::WorksheetRef ws = Sheet();
  // Events stay off for the whole handler so that its own writes to B12:B14 do not raise the
  // change event again.
  const krv::EventsOff events(frame::App());
  krv::Unprotected unprotected(*ws);
  if (IsIntersect(target, ws->Range("C11"))) {
    const std::string kind = krv::ToTextOrEmpty(ws->Range("C11")->GetValue());
    // The comparison is exact and the first match wins; a text that matches no entry leaves
    // captions and formatting as they were.
    for (const Kind& k : kKinds) {
      if (kind != k.text) continue;
      ws->Range("B12")->SetValue(krv::Value(std::string(k.current)));
      ws->Range("B13")->SetValue(krv::Value(std::string(k.target)));
      ws->Range("B14")->SetValue(krv::Value(std::string(k.third)));
      const host::RangeRef c14 = ws->Range("C14");
      c14->Interior()->SetColor(k.fill);
      c14->Font()->SetColor(k.font);
      // The same diagonal style is applied to both B14 and C14, so the caption and value cells are
      // struck through together.
      c14->Borders(host::xlDiagonalDown)->SetLineStyle(k.diagonal);
      ws->Range("B14")->Borders(host::xlDiagonalDown)->SetLineStyle(k.diagonal);
      break;
    }
  }
  // Protection is restored on the normal path even when C11 was not touched.
  unprotected.Protect();
}

void CopyFromHobSheet() {
  const host::WorksheetRef hob = frame::Document(frame::doc::wsHobGeneration);
  const host::WorksheetRef ws = Sheet();
  if (!hob) throw krv::RuntimeError(krv::err::kObjectNotSet);
  // The block is read as a 4×1 array, so s(1,1) is C9, s(3,1) is C11 and s(4,1) is C12; hob C10 is
  // never copied.
  const krv::Value source = hob->Range("C9:C12")->GetValue();  // C9, C10, C11, C12
  const krv::Array& s = source.AsArray();
  // Events are forced on so that the write to C11 raises the sheet's change event, which relabels
  // B12:B14 for the new kind.
  const krv::EventsOn events(frame::App());
  ws->Range("C11")->SetValue(s(1, 1));
  ws->Range("C12")->SetValue(s(3, 1));
  // C12 and C13 both receive hob C11, so current and target start out equal.
  ws->Range("C13")->SetValue(s(3, 1));
  ws->Range("C14")->SetValue(s(4, 1));
}

void ShowDeviationCalcSheet() {
  const host::WorksheetRef ws = frame::ThisWorkbook()->Worksheets(kDeviationCalcTab);
  ws->SetVisible(host::xlSheetVisible);
  ws->Select();
}

bool IsHelixHand(const std::string& text) { return text == "RH" || text == "LH"; }

std::string UnusableHandMessage(const std::string& sheet, const std::string& text) {
  return "「" + sheet + "」のC4（ねじれ方向）「" + krv::EscapedText(text, 64) +
         "」は RH でも LH でもありません。";
}

void ShowUnusableHand(const std::string& sheet, const std::string& text) {
  frame::MsgBox(UnusableHandMessage(sheet, text) + "\r\n処理を中止します｡", host::vbCritical);
}

double HelixHandSign(const std::string& hand) {
  if (!IsHelixHand(hand)) throw krv::RuntimeError(krv::err::kInvalidArgument);
  // "LH" gives 1 and "RH" gives −1; the check above guarantees no third case reaches this line.
  return hand == "LH" ? 1 : -1;
}

}  // namespace krv::modification
