// runtime/Convert.h: conversions between Values with the host's rules.
//
// Reading "as number": Empty 0, Boolean -1/0, Integer/Long widened, Date its serial, numeric
// text (blanks around allowed) its number; "" and other text 13, an error value 13, Null 94.
// No conversion returns inf or NaN: a non-finite Double or Date serial raises 6.
// CInt/CLng round halves to even and raise 6 out of range. CStr writes a Double as the
// shortest text of at most 15 significant digits, "." always, exponent form below 1E-04 and
// from 1E+15 ("1E-05", "1E+20"). No conversion depends on the process locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace krv {

/// CDbl / "read as number".
double ToDouble(const Value& v);
/// CStr / "read as text"; Null raises 94 (use ToTextOrEmpty where Null reads as "").
std::string ToText(const Value& v);
/// Like ToText, but Null (a database field) reads as "".
std::string ToTextOrEmpty(const Value& v);
/// The text of a Double as CStr writes it ("0.1", "1250.005", "1E-05").
std::string DoubleToText(double d);

int16_t CInt(const Value& v);
int32_t CLng(const Value& v);
/// CInt/CLng of a plain double: halves to even, 6 out of range or not finite.
int16_t CInt(double d);
int32_t CLng(double d);
bool CBool(const Value& v);
/// CDate: Empty the zero date; "y/m/d" and "y/m/d h:mm:ss" texts; numbers as serials.
double CDate(const Value& v);
inline double CDbl(const Value& v) { return ToDouble(v); }
inline std::string CStr(const Value& v) { return ToText(v); }

/// Val: the longest leading numeric prefix ("." decimal, optional sign and exponent), 0 when
/// there is none; blanks, tabs and line breaks inside are skipped as the host does
/// (Val("1 2") = 12). Raises only 6, for a prefix too large for a Double ("1E+400").
double Val(std::string_view s);
/// IsNumeric: optional blanks, sign, digits, one ".", optional exponent; full-width digits
/// accepted (NFKC); "", Empty, "1,000", "&H10" and currency signs are not numeric. A text is
/// numeric exactly when CDbl reads it (so "1E+400", too large for a Double, is not). Numbers
/// and Booleans are numeric; Dates, Null and error values are not.
bool IsNumeric(const Value& v);
bool IsNumericText(std::string_view s);

/// Int: floor (Int(-3.2) = -4). Fix: truncation. Round: halves to even at `digits` decimals
/// (5 for digits < 0), decided on the exact binary value: Round(0.125, 2) = 0.12 (an exact
/// tie), Round(2.675, 2) = 2.67 (the double is 2.67499999999999982...).
double Int(double x);
double Fix(double x);
double Round(double x, int digits = 0);
inline double Abs(double x) { return x < 0 ? -x : x; }
inline int Sgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
/// RGB(r, g, b) = r + 256·g + 65536·b.
inline int32_t RGB(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

/// "Equals True": Boolean True or the number -1; with `accept_text`, also the text "True"
/// (cells that may hold either the logical value or its text).
bool EqualsTrue(const Value& v, bool accept_text = false);
/// "Is empty": Empty or "".
bool IsBlank(const Value& v);

}  // namespace krv
