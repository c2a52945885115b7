/*
 * Implements the three commands of the measurement input sheet. Each fetches the sheet through
 * Sheet(), takes its inputs from a single range read, converts them all and only then writes its
 * column D cells.
 */
#include "modification/MeasurementInputSheet.h"

#include "frame/Documents.h"
#include "frame/Host.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"

namespace krv::modification {
namespace {

host::WorksheetRef Sheet() {
  host::WorksheetRef ws = frame::Document(frame::doc::wsMeasurementInput);
  if (!ws) throw krv::RuntimeError(krv::err::kObjectNotSet);
  return ws;
}

// a = U19, b = U20 from one read of U19:U20.
void ReadAB(host::Worksheet& ws, double& a, double& b) {
  // U19:U20 spans two rows, so the value read is always an array.
  const krv::Value v = ws.Range("U19:U20")->GetValue();
  a = krv::ToDouble(v.AsArray()(1, 1));
  b = krv::ToDouble(v.AsArray()(2, 1));
}

}  // namespace

void DeriveTwoPointValues() {
  const host::WorksheetRef ws = Sheet();
  double a = 0, b = 0;
  ReadAB(*ws, a, b);
  // Example: a = 0.03 and b = 0.01 give h = 0.01, so D18 = −0.01 and D19 = −0.02.
  const double h = (a - b) * 0.5;
  ws->Range("D18")->SetValue(krv::Value(-h));
  ws->Range("D19")->SetValue(krv::Value(-(a - h)));
}

void DeriveThreePointValues() {
  const host::WorksheetRef ws = Sheet();
  double a = 0, b = 0;
  ReadAB(*ws, a, b);
  // c is 0.75·(a − b). Example: a = 0.04 and b = 0 give c = 0.03, so D21 = −0.03, D22 = −0.02 and
  // D23 = −0.01.
  const double c = (a - b) * 1.5 * 0.5;
  ws->Range("D21")->SetValue(krv::Value(-c));
  ws->Range("D22")->SetValue(krv::Value(-(0.5 * a)));
  ws->Range("D23")->SetValue(krv::Value(-(a - c)));
}

void DeriveLeadMeasDiameters() {
  const host::WorksheetRef ws = Sheet();
  // D7:E11 in one read: D7, D8, E7, E8 and D11 converted in this order.
  const krv::Value v = ws->Range("D7:E11")->GetValue();
  const krv::Array& t = v.AsArray();
  const double d7 = krv::ToDouble(t(1, 1)), d8 = krv::ToDouble(t(2, 1));
  const double e7 = krv::ToDouble(t(1, 2)), e8 = krv::ToDouble(t(2, 2));
  const double d11 = krv::ToDouble(t(5, 1));
  // Example: E7 = 10 and E8 = 14 give ρ = 12, and D11 = 10 gives rb = 5, so D27 = 2·√(144 + 25) =
  // 26.
  const double rho = (e7 + e8) * 0.5, rb = 0.5 * d11;
  ws->Range("D26")->SetValue(krv::Value(d7));
  ws->Range("D27")->SetValue(krv::Value(2 * krv::Sqrt(rho * rho + rb * rb)));
  ws->Range("D28")->SetValue(krv::Value(d8));
}

}  // namespace krv::modification
