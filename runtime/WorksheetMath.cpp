#include "runtime/WorksheetMath.h"

#include <string>

#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Decimal.h"
#include "runtime/Errors.h"

namespace krv {
namespace {

double RoundAtDigits(double x, int digits, detail::RoundMode mode) {
  const detail::Digits15 d = detail::ToDigits15(Finite(x));
  if (d.zero) return 0;
  // Beyond ±400 decimals every double is already whole or already exact; clamping keeps the
  // exponent arithmetic far from int overflow.
  if (digits > 400) digits = 400;
  if (digits < -400) digits = -400;
  // Digits at or below the 15th significant one are already exact at that precision.
  if (static_cast<long>(d.exponent) + digits + 1 >= 15)
    return detail::DecimalToDouble(std::string(d.digits, 15), d.exponent - 14, d.negative);
  const std::string mag = detail::ScaledDigits(d, digits, mode);
  return detail::DecimalToDouble(mag, -digits, d.negative);
}

// Dates count as numbers, as date cells do; Booleans, texts and blanks inside an array are
// ignored by the host's Max, Min and Count.
bool CountsAsNumber(const Value& v) { return v.IsNumber() || v.kind() == Kind::Date; }

double NumberOf(const Value& v) { return ToDouble(v); }  // a Date its serial, checked finite

// An error value among the elements makes the whole function fail, a host error.
void CheckNoErrorValue(const Value& v) {
  if (v.IsError()) throw RuntimeError(err::kHost);
}

// The largest (or smallest, by `beyond`) number among the elements; 0 when there is none.
template <class Beyond>
double Extreme(const Array& a, Beyond beyond) {
  bool any = false;
  double m = 0;
  for (const Value& v : a.elements()) {
    CheckNoErrorValue(v);
    if (!CountsAsNumber(v)) continue;
    const double x = NumberOf(v);
    if (!any || beyond(x, m)) m = x;
    any = true;
  }
  return m;
}

}  // namespace

Array Transpose(const Array& a) {
  if (!a.IsAllocated() || a.size() == 0 || a.Rank() > 2) throw RuntimeError(err::kTypeMismatch);
  if (a.Rank() == 1) {
    const int32_t n = a.Extent(1);
    Array out = Array::Block(n, 1);
    out.elements() = a.elements();
    return out;
  }
  const int32_t rows = a.Extent(1), cols = a.Extent(2);
  Array out = Array::Block(cols, rows);
  const auto& in = a.elements();
  auto& to = out.elements();
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c)
      to[static_cast<std::size_t>(c) * rows + r] = in[static_cast<std::size_t>(r) * cols + c];
  return out;
}

double RoundHalfAway(double x, int digits) {
  return RoundAtDigits(x, digits, detail::RoundMode::HalfAwayFromZero);
}

double RoundUp(double x, int digits) {
  return RoundAtDigits(x, digits, detail::RoundMode::AwayFromZero);
}

double RoundDown(double x, int digits) {
  return RoundAtDigits(x, digits, detail::RoundMode::TowardZero);
}

double Max(const Array& a) {
  return Extreme(a, [](double x, double m) { return x > m; });
}

double Min(const Array& a) {
  return Extreme(a, [](double x, double m) { return x < m; });
}

int32_t Count(const Array& a) {
  int32_t n = 0;
  for (const Value& v : a.elements()) n += CountsAsNumber(v);
  return n;
}

int32_t CountA(const Array& a) {
  int32_t n = 0;
  for (const Value& v : a.elements()) n += !v.IsEmpty();
  return n;
}

}  // namespace krv
