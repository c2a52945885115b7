/*
 * Parses a spreadsheet-style formula into a tree of Nodes and evaluates that tree against cells
 * supplied by a FormulaContext. Formula::Parse runs a recursive-descent Parser. While it builds
 * the tree, it also writes a rewritten text, with builtin names upper-cased and references moved
 * by the row and column shift, and it collects every referenced range into the formula's ref list.
 * Formula::Evaluate walks the tree with a fresh Evaluator, which reads referenced cells through
 * the context and applies the host's coercion and comparison rules. The Evaluator also limits how
 * many cells one evaluation may read. Parse errors throw; evaluation problems become error values
 * in the result.
 */
#include "workbench/Formula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <system_error>

#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Utf8.h"
#include "runtime/WorksheetMath.h"

namespace krv::workbench {

// Maps an error code to the text a cell shows; any code not listed here also shows "#N/A".
std::string ErrorText(int32_t code) {
  switch (code) {
    case 2000: return "#NULL!";
    case kErrDiv0: return "#DIV/0!";
    case krv::kErrValue: return "#VALUE!";
    case kErrRef: return "#REF!";
    case kErrName: return "#NAME?";
    case kErrNum: return "#NUM!";
    case kErrNA: return "#N/A";
  }
  return "#N/A";
}

// External marks a call whose name matched no entry of kBuiltins; it is resolved by name through
// the context only at evaluation time.
enum class Builtin : uint8_t {
  If, And, Or, Not, Abs, Round, RoundUp, RoundDown, Int, Max, Min, Sum, Pi, Sin, Cos, Tan,
  Asin, Acos, Atan, Atan2, Sqrt, Radians, Degrees, External
};

// A formula's tree is as deep as its nesting of parentheses and calls (at most
// kMaxFormulaNesting), never as long as it is: a run of operators of one precedence
// ("1+2-3+...") is one Chain node whose operands are combined left to right, and a run of
// unary minus signs is one Negate node that counts them.
struct Formula::Node {
  // A fresh Node is a Literal, so a node with only `literal` set is already a constant.
  enum class Type : uint8_t { Literal, Ref, Negate, Chain, Call } type = Type::Literal;
  krv::Value literal;
  FormulaRef ref;
  std::vector<std::string> ops;  // Chain: ops[i] combines the result so far with args[i + 1]
  int32_t negations = 0;         // Negate: how many minus signs
  // When left at External on a Call, `name` holds the function to resolve.
  Builtin builtin = Builtin::External;
  std::string name;  // Call of a library function
  std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = Formula::Node;

// Throws a RuntimeError of host kind carrying the reason and at most the first 200 bytes of the
// formula, with "..." appended when cut.
[[noreturn]] void SyntaxError(std::string_view text, std::string_view why) {
  // A long formula is named by its beginning.
  constexpr size_t kShown = 200;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  throw RuntimeError(err::kHost, "数式が正しくありません: " + std::string(why) + " (" + shown + ")");
}

struct BuiltinInfo {
  std::string_view name;
  Builtin id;
  int min_args, max_args;  // max -1: any number
};
// Matched against the upper-cased word in Call; the argument counts are checked only after all
// arguments are parsed, e.g. IF accepts 2 or 3, PI exactly 0.
constexpr BuiltinInfo kBuiltins[] = {
    {"IF", Builtin::If, 2, 3},          {"AND", Builtin::And, 1, -1},
    {"OR", Builtin::Or, 1, -1},         {"NOT", Builtin::Not, 1, 1},
    {"ABS", Builtin::Abs, 1, 1},        {"ROUND", Builtin::Round, 2, 2},
    {"ROUNDUP", Builtin::RoundUp, 2, 2}, {"ROUNDDOWN", Builtin::RoundDown, 2, 2},
    {"INT", Builtin::Int, 1, 1},        {"MAX", Builtin::Max, 1, -1},
    {"MIN", Builtin::Min, 1, -1},       {"SUM", Builtin::Sum, 1, -1},
    {"PI", Builtin::Pi, 0, 0},          {"SIN", Builtin::Sin, 1, 1},
    {"COS", Builtin::Cos, 1, 1},        {"TAN", Builtin::Tan, 1, 1},
    {"ASIN", Builtin::Asin, 1, 1},      {"ACOS", Builtin::Acos, 1, 1},
    {"ATAN", Builtin::Atan, 1, 1},      {"ATAN2", Builtin::Atan2, 2, 2},
    {"SQRT", Builtin::Sqrt, 1, 1},      {"RADIANS", Builtin::Radians, 1, 1},
    {"DEGREES", Builtin::Degrees, 1, 1},
};

// Only ASCII letters change; other bytes, including those of multibyte UTF-8 characters, are
// copied as they are.
std::string AsciiUpper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

// Characters that end a Word, so "Sheet1!A1:B2" splits into "Sheet1", "A1" and "B2" at "!" and
// ":".
bool IsDelimiter(char c) {
  switch (c) {
    case ' ': case '\t': case '\r': case '\n': case '(': case ')': case '+': case '-':
    case '*': case '/': case '^': case '&': case '=': case '<': case '>': case ',':
    case ':': case '!': case '\'': case '"': case '%': case ';': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// One method per precedence level, from Comparison (lowest) down to Primary; each token consumed
// from s_ at pos_ is also appended to out_, so out_ becomes the rewritten formula as parsing
// proceeds.
class Parser {
 public:
  // sheets and refs are held by reference and must outlive the parser; Formula::Parse keeps both
  // alive for the whole parse.
  Parser(std::string_view text, int32_t home, const SheetLookup& sheets, int32_t row_shift,
         int32_t column_shift, std::vector<FormulaRef>& refs)
      : s_(text), home_(home), sheets_(sheets), dr_(row_shift), dc_(column_shift),
        refs_(refs) {}

  // Requires a leading '='; the byte size is tested first because a text cannot have more
  // characters than bytes, so characters are counted only when the bytes already exceed the limit.
  std::unique_ptr<Node> ParseAll(std::string& rewritten) {
    if (s_.empty() || s_[0] != '=') SyntaxError(s_, "先頭が = ではありません");
    if (s_.size() > kMaxFormulaLength && krv::detail::CharCount(s_) > kMaxFormulaLength) {
      SyntaxError(s_, "長さが " + std::to_string(kMaxFormulaLength) + " 文字を超えています");
    }
    pos_ = 1;
    out_ = "=";
    auto root = Comparison();
    SkipBlanks();
    // Input left over after a complete expression, as in "=1 2", is an error rather than being
    // ignored.
    if (pos_ != s_.size()) SyntaxError(s_, "余分な文字があります");
    rewritten = std::move(out_);
    return root;
  }

 private:
  // Blanks are copied into out_ so the rewritten text keeps the original spacing; only space and
  // tab count, so a line break stops parsing.
  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) out_ += s_[pos_++];
  }
  // A plain prefix match, so longer tokens must be tried first: in Comparison, "<=" before "<",
  // otherwise "<=" would read as "<" followed by "=".
  bool Accept(std::string_view tok) {
    SkipBlanks();
    if (s_.substr(pos_, tok.size()) != tok) return false;
    out_ += tok;
    pos_ += tok.size();
    return true;
  }
  // Appends `op b` to the chain that `a` is (or starts, when `a` is another node).
  static std::unique_ptr<Node> Binary(std::string op, std::unique_ptr<Node> a,
                                      std::unique_ptr<Node> b, bool& chained) {
    // The first operator at a level wraps `a` in a new Chain, and later ones append to it; chained
    // is local to each level's loop, so "1+2*3" is a "+" Chain whose second operand is a "*"
    // Chain, and "1-2+3" is one Chain with args [1,2,3] and ops ["-","+"], giving (1-2)+3 = 2.
    if (!chained) {
      auto n = std::make_unique<Node>();
      n->type = Node::Type::Chain;
      n->args.push_back(std::move(a));
      a = std::move(n);
      chained = true;
    }
    a->ops.push_back(std::move(op));
    a->args.push_back(std::move(b));
    return a;
  }
  // One more level of parentheses or call arguments.
  void Enter() {
    // The caller undoes the increment after the matching ")"; a failure throws, so no unwinding is
    // needed.
    if (++depth_ > kMaxFormulaNesting) {
      SyntaxError(s_, "入れ子が " + std::to_string(kMaxFormulaNesting) + " 段を超えています");
    }
  }

  // Lowest precedence; several comparisons form one Chain evaluated left to right, e.g. "1<2=TRUE"
  // compares TRUE with TRUE.
  std::unique_ptr<Node> Comparison() {
    auto left = Concat();
    bool chained = false;
    for (;;) {
      std::string op;
      for (std::string_view o : {"<>", "<=", ">=", "=", "<", ">"}) {
        if (Accept(o)) { op = o; break; }
      }
      if (op.empty()) return left;
      left = Binary(op, std::move(left), Concat(), chained);
    }
  }
  // Concatenation binds looser than + and -, so "1+2&3" is "3" joined with "3".
  std::unique_ptr<Node> Concat() {
    auto left = Additive();
    bool chained = false;
    while (Accept("&")) left = Binary("&", std::move(left), Additive(), chained);
    return left;
  }
  std::unique_ptr<Node> Additive() {
    auto left = Term();
    bool chained = false;
    for (;;) {
      if (Accept("+")) left = Binary("+", std::move(left), Term(), chained);
      else if (Accept("-")) left = Binary("-", std::move(left), Term(), chained);
      else return left;
    }
  }
  std::unique_ptr<Node> Term() {
    auto left = Power();
    bool chained = false;
    for (;;) {
      if (Accept("*")) left = Binary("*", std::move(left), Power(), chained);
      else if (Accept("/")) left = Binary("/", std::move(left), Power(), chained);
      else return left;
    }
  }
  // A Chain, so powers associate to the left: "2^3^2" is (2^3)^2 = 64; Unary binds tighter, so
  // "-2^2" is (-2)^2 = 4.
  std::unique_ptr<Node> Power() {
    auto left = Unary();
    bool chained = false;
    while (Accept("^")) left = Binary("^", std::move(left), Unary(), chained);
    return left;
  }
  std::unique_ptr<Node> Unary() {
    int32_t negations = 0;
    // Plus signs are dropped from the tree but kept in out_ by Accept; "=--+-1" gives negations 3
    // and so evaluates to -1.
    for (;;) {  // a loop, not a recursion: "=------1" is one node
      if (Accept("-")) ++negations;
      else if (!Accept("+")) break;
    }
    auto operand = Primary();
    if (negations == 0) return operand;
    auto n = std::make_unique<Node>();
    n->type = Node::Type::Negate;
    n->negations = negations;
    n->args.push_back(std::move(operand));
    return n;
  }

  // Tried in this order: parentheses, text, number, quoted sheet name, then a word; parentheses
  // make no node of their own, because the tree's shape already records the grouping.
  std::unique_ptr<Node> Primary() {
    SkipBlanks();
    if (pos_ >= s_.size()) SyntaxError(s_, "式が途中で終わっています");
    const char c = s_[pos_];
    if (c == '(') {
      Accept("(");
      Enter();
      auto inner = Comparison();
      if (!Accept(")")) SyntaxError(s_, ") がありません");
      --depth_;
      return inner;
    }
    if (c == '"') return Text();
    if ((c >= '0' && c <= '9') || c == '.') return Number();
    if (c == '\'') {
      // The name comes back unquoted, so Requote doubles its quotes again for the rewritten text.
      const std::string sheet = QuotedSheetName();
      return Reference(LookupSheet(sheet), /*sheet_text=*/"'" + Requote(sheet) + "'!");
    }
    const std::string word = Word();
    if (word.empty()) SyntaxError(s_, "予期しない文字です");
    // A word is a sheet name only when "!" follows it directly, with no blank in between.
    if (pos_ < s_.size() && s_[pos_] == '!') {
      ++pos_;
      return Reference(LookupSheet(word), word + "!");
    }
    SkipBlanksNoCopy();
    // Checked before TRUE/FALSE, so "TRUE(" would be parsed as a call.
    if (pos_ < s_.size() && s_[pos_] == '(') return Call(word);
    const std::string upper = AsciiUpper(word);
    if (upper == "TRUE" || upper == "FALSE") {
      out_ += upper;
      auto n = std::make_unique<Node>();
      n->literal = krv::Value(upper == "TRUE");
      return n;
    }
    // Anything else is a cell reference on the home sheet; pos_ is rewound so Cell reads the same
    // word again.
    pos_ -= word.size();
    return Reference(home_, "");
  }

  // Looks past blanks but consumes and copies them only when "(" follows; otherwise pos_ stays
  // put, and the next Accept copies those blanks.
  void SkipBlanksNoCopy() {
    size_t p = pos_;
    while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t')) ++p;
    if (p < s_.size() && s_[p] == '(') {
      out_.append(s_.substr(pos_, p - pos_));
      pos_ = p;
    }
  }

  // Empty when pos_ is already at a delimiter or at the end; callers check for that.
  std::string Word() {
    const size_t start = pos_;
    while (pos_ < s_.size() && !IsDelimiter(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  // A doubled quote inside stands for one quote: "a""b" yields a"b; the input slice, quotes
  // included, is copied to out_ unchanged.
  std::unique_ptr<Node> Text() {
    std::string v;
    size_t p = pos_ + 1;
    for (;;) {
      if (p >= s_.size()) SyntaxError(s_, "\" が閉じていません");
      if (s_[p] == '"') {
        if (p + 1 < s_.size() && s_[p + 1] == '"') { v += '"'; p += 2; continue; }
        ++p;
        break;
      }
      v += s_[p++];
    }
    out_.append(s_.substr(pos_, p - pos_));
    pos_ = p;
    auto n = std::make_unique<Node>();
    n->literal = krv::Value(std::move(v));
    return n;
  }

  // Scans digits and dots, then an exponent only if digits follow it: "1.5e3" is 1500, while in
  // "1e" the "e" is left unread. No sign is read here, since signs belong to Unary.
  std::unique_ptr<Node> Number() {
    size_t p = pos_;
    while (p < s_.size() && ((s_[p] >= '0' && s_[p] <= '9') || s_[p] == '.')) ++p;
    if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
      size_t q = p + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && s_[q] >= '0' && s_[q] <= '9') {
        p = q;
        while (p < s_.size() && s_[p] >= '0' && s_[p] <= '9') ++p;
      }
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(s_.data() + pos_, s_.data() + p, d);
    // "1.2.3" is scanned whole, but from_chars stops at the second dot, so the end check fails; an
    // out-of-range value like "1e999" fails through ec.
    if (ec != std::errc() || end != s_.data() + p || !std::isfinite(d)) {
      SyntaxError(s_, "数値が正しくありません");
    }
    out_.append(s_.substr(pos_, p - pos_));
    pos_ = p;
    auto n = std::make_unique<Node>();
    n->literal = krv::Value(d);
    return n;
  }

  // A doubled quote stands for one quote in the name; "!" must follow the closing quote directly,
  // and pos_ ends just after it.
  std::string QuotedSheetName() {
    std::string name;
    size_t p = pos_ + 1;
    for (;;) {
      if (p >= s_.size()) SyntaxError(s_, "' が閉じていません");
      if (s_[p] == '\'') {
        if (p + 1 < s_.size() && s_[p + 1] == '\'') { name += '\''; p += 2; continue; }
        ++p;
        break;
      }
      name += s_[p++];
    }
    if (p >= s_.size() || s_[p] != '!') SyntaxError(s_, "シート名の後に ! がありません");
    pos_ = p + 1;
    return name;
  }
  static std::string Requote(const std::string& name) {
    std::string q;
    for (char c : name) {
      q += c;
      if (c == '\'') q += '\'';
    }
    return q;
  }
  // With no lookup function set, every sheet name counts as missing.
  int32_t LookupSheet(const std::string& name) {
    const auto index = sheets_ ? sheets_(name) : std::nullopt;
    if (!index) SyntaxError(s_, "シート " + name + " がありません");
    return *index;
  }

  // One cell of a reference, moved by the shift where it is relative; appends its text.
  CellAddress Cell() {
    const std::string word = Word();
    auto a = ParseCellAddress(word);
    if (!a) SyntaxError(s_, "参照 " + word + " が正しくありません");
    // Only the relative parts move: with row shift 1 and column shift 2, B2 becomes D3 while $B$2
    // stays; a result off the sheet throws.
    if (!a->row_absolute) a->row += dr_;
    if (!a->column_absolute) a->column += dc_;
    if (!IsInSheet(a->row, a->column)) SyntaxError(s_, "参照がシートの外に出ます");
    // The text is rebuilt from the shifted address with ColumnLetters, not copied from the input
    // word.
    out_ += (a->column_absolute ? "$" : "") + ColumnLetters(a->column) +
            (a->row_absolute ? "$" : "") + std::to_string(a->row);
    return *a;
  }

  // A ":" directly after the first cell makes a range; each reference is appended to refs_ in
  // parse order, and repeated references are kept.
  std::unique_ptr<Node> Reference(int32_t sheet, const std::string& sheet_text) {
    out_ += sheet_text;
    const CellAddress first = Cell();
    CellAddress second = first;
    if (pos_ < s_.size() && s_[pos_] == ':') {
      ++pos_;
      out_ += ':';
      second = Cell();
    }
    auto n = std::make_unique<Node>();
    n->type = Node::Type::Ref;
    n->ref = FormulaRef{sheet, Span(first.row, first.column, second.row, second.column)};
    refs_.push_back(n->ref);
    return n;
  }

  // A linear scan of kBuiltins; builtin names are written upper-cased, external names exactly as
  // typed.
  std::unique_ptr<Node> Call(const std::string& word) {
    const std::string upper = AsciiUpper(word);
    auto n = std::make_unique<Node>();
    n->type = Node::Type::Call;
    const BuiltinInfo* info = nullptr;
    for (const BuiltinInfo& b : kBuiltins) {
      if (b.name == upper) info = &b;
    }
    if (info != nullptr) {
      n->builtin = info->id;
      out_ += upper;
    } else {
      n->name = word;
      out_ += word;
    }
    Accept("(");
    Enter();
    SkipBlanks();
    // "F()" gives zero arguments, so PI() passes the count check while SUM() fails its minimum of
    // 1; an empty argument as in "F(1,)" fails in Primary.
    if (!Accept(")")) {
      do {
        n->args.push_back(Comparison());
      } while (Accept(","));
      if (!Accept(")")) SyntaxError(s_, ") がありません");
    }
    --depth_;
    const int count = static_cast<int>(n->args.size());
    // Argument counts are checked only for builtins; an external function receives whatever count
    // was written.
    if (info != nullptr &&
        (count < info->min_args || (info->max_args >= 0 && count > info->max_args))) {
      SyntaxError(s_, upper + " の引数の数が正しくありません");
    }
    return n;
  }

  std::string_view s_;
  int32_t home_;
  const SheetLookup& sheets_;
  int32_t dr_, dc_;
  std::vector<FormulaRef>& refs_;
  // Read position in s_; every method advances it past what it consumed.
  size_t pos_ = 0;
  // Current nesting of parentheses and call argument lists, bounded by kMaxFormulaNesting in
  // Enter.
  int32_t depth_ = 0;
  // The rewritten formula, moved out to the caller by ParseAll.
  std::string out_;
};

// ---- Evaluation ----------------------------------------------------------------------------

/// An operand: a value, or a reference still to be read (functions take whole ranges).
struct Operand {
  // Used only when ref is null; a non-null ref points into a Node, so an Operand is valid only
  // while the tree lives.
  krv::Value value;
  const FormulaRef* ref = nullptr;
};

krv::Value ErrorValue(int32_t code) { return krv::Value::Error(code); }

/// A finite Double result, or #NUM!.
krv::Value NumberResult(double d) {
  return std::isfinite(d) ? krv::Value(d) : ErrorValue(kErrNum);
}

/// A number as the host's arithmetic reads it: TRUE 1, blank 0, numeric text its number.
/// Sets *error (and returns 0) for other text or an error value.
double ArithmeticNumber(const krv::Value& v, int32_t* error) {
  // For example, TRUE gives 1, the text "3" gives 3, and the text "x" sets *error to #VALUE!.
  switch (v.kind()) {
    case Kind::Empty: return 0;
    case Kind::Boolean: return v.AsBoolean() ? 1 : 0;
    case Kind::Integer: case Kind::Long: case Kind::Double: case Kind::Date:
      return krv::ToDouble(v);
    case Kind::String:
      if (krv::IsNumericText(v.AsString())) return krv::ToDouble(v);
      *error = krv::kErrValue;
      return 0;
    case Kind::Error: *error = v.AsError(); return 0;
    default: *error = krv::kErrValue; return 0;
  }
}

std::string ConcatText(const krv::Value& v) {
  switch (v.kind()) {
    case Kind::Empty: return "";
    case Kind::Boolean: return v.AsBoolean() ? "TRUE" : "FALSE";
    case Kind::String: return v.AsString();
    case Kind::Date: return krv::DoubleToText(v.AsDate());
    default: return krv::DoubleToText(krv::ToDouble(v));
  }
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

/// The host's ordering of cell values: numbers < texts < logical values; a blank compares as
/// 0, "" or FALSE, whichever the other side is. Texts compare without regard to ASCII case.
int CompareCells(krv::Value a, krv::Value b) {
  // Rank 0 covers every kind that is neither text nor logical, including numbers and dates.
  auto rank = [](const krv::Value& v) {
    if (v.IsString()) return 1;
    if (v.kind() == Kind::Boolean) return 2;
    return 0;
  };
  auto fill_blank = [](krv::Value& blank, const krv::Value& other) {
    if (!blank.IsEmpty()) return;
    if (other.IsString()) blank = krv::Value("");
    else if (other.kind() == Kind::Boolean) blank = krv::Value(false);
    else blank = krv::Value(0.0);
  };
  // Two blanks both become 0.0 and compare equal; a blank against "" or FALSE is equal as well.
  fill_blank(a, b);
  fill_blank(b, a);
  const int ra = rank(a), rb = rank(b);
  // Kinds are compared before values, so the text "1" is greater than the number 5, and FALSE is
  // greater than any text.
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 1) {
    const std::string& x = a.AsString();
    const std::string& y = b.AsString();
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
      // Only ASCII letters fold; bytes compare unsigned, so UTF-8 multibyte characters sort after
      // all ASCII.
      const auto cx = static_cast<unsigned char>(AsciiLower(x[i]));
      const auto cy = static_cast<unsigned char>(AsciiLower(y[i]));
      if (cx != cy) return cx < cy ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" < "abc".
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
  }
  const double x = ra == 2 ? (a.AsBoolean() ? 1 : 0) : krv::ToDouble(a);
  const double y = rb == 2 ? (b.AsBoolean() ? 1 : 0) : krv::ToDouble(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// One Evaluator serves one evaluation; its cell budget starts full each time Formula::Evaluate
// creates one.
class Evaluator {
 public:
  explicit Evaluator(FormulaContext& ctx) : ctx_(ctx) {}

  // A single-cell reference is read from the context; a multi-cell range used where one value is
  // needed yields #VALUE!.
  krv::Value Scalar(const Node& n) {
    Operand o = Eval(n);
    if (o.ref == nullptr) return std::move(o.value);
    const Rect& r = o.ref->rect;
    if (r.Count() != 1) return ErrorValue(krv::kErrValue);
    return ctx_.CellValue(o.ref->sheet, r.top, r.left);
  }

 private:
  Operand Eval(const Node& n) {
    switch (n.type) {
      case Node::Type::Literal: return {n.literal};
      // The reference is not read here, so SUM and similar functions can walk the whole range
      // themselves.
      case Node::Type::Ref: return {{}, &n.ref};
      case Node::Type::Negate: {
        const krv::Value v = Scalar(*n.args[0]);
        int32_t e = 0;
        const double d = ArithmeticNumber(v, &e);
        // Only the parity of the count matters, so two minus signs cancel; an operand error passes
        // through unchanged.
        return {e ? ErrorValue(e) : NumberResult(n.negations % 2 != 0 ? -d : d)};
      }
      case Node::Type::Chain: {
        // Every operand is evaluated even after an error, and Apply keeps the left error: in
        // "=1/0+A1" the result stays #DIV/0!.
        krv::Value acc = Scalar(*n.args[0]);
        for (size_t i = 1; i < n.args.size(); ++i) {
          acc = Apply(n.ops[i - 1], acc, Scalar(*n.args[i]));
        }
        return {std::move(acc)};
      }
      case Node::Type::Call: return {EvalCall(n)};
    }
    return {ErrorValue(krv::kErrValue)};
  }

  static krv::Value Apply(const std::string& op, const krv::Value& a, const krv::Value& b) {
    // An error operand wins over the operator, with the left one first.
    if (a.IsError()) return a;
    if (b.IsError()) return b;
    if (op == "&") {
      std::string x = ConcatText(a);
      const std::string y = ConcatText(b);
      // A text longer than a cell holds is #VALUE!, as in the host; measured before it is built.
      if (krv::detail::CharCount(x) + krv::detail::CharCount(y) > kMaxCellTextLength) {
        return ErrorValue(krv::kErrValue);
      }
      return krv::Value(std::move(x += y));
    }
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
      const int c = CompareCells(a, b);
      bool r = false;
      if (op == "=") r = c == 0;
      else if (op == "<>") r = c != 0;
      else if (op == "<") r = c < 0;
      else if (op == ">") r = c > 0;
      else if (op == "<=") r = c <= 0;
      else r = c >= 0;
      return krv::Value(r);
    }
    int32_t e = 0;
    const double x = ArithmeticNumber(a, &e);
    // Non-numeric text gives #VALUE!, so "a"+1 is #VALUE!.
    const double y = ArithmeticNumber(b, &e);
    if (e) return ErrorValue(e);
    if (op == "+") return NumberResult(x + y);
    if (op == "-") return NumberResult(x - y);
    if (op == "*") return NumberResult(x * y);
    if (op == "/") return y == 0 ? ErrorValue(kErrDiv0) : NumberResult(x / y);
    // 0^0 falls through to pow, which gives 1.
    if (x == 0 && y < 0) return ErrorValue(kErrDiv0);  // 0^-1
    // A negative base with a fractional exponent makes pow return NaN, which NumberResult turns
    // into #NUM!, e.g. (-8)^(1/3).
    return NumberResult(std::pow(x, y));
  }

  // Calls f(value, from_reference) for every value of the arguments: each cell of a range,
  // or the argument itself. Returns the first error value met, or Empty.
  template <class F>
  krv::Value ForEachValue(const Node& call, F&& f) {
    // A literal error argument or the first error cell ends the walk at once; cells after it are
    // not read.
    for (const auto& arg : call.args) {
      Operand o = Eval(*arg);
      if (o.ref == nullptr) {
        if (o.value.IsError()) return o.value;
        f(o.value, false);
        continue;
      }
      const Rect& r = o.ref->rect;
      // The whole range is charged against the budget before any cell of it is read.
      if (!Spend(r.Count())) return ErrorValue(krv::kErrValue);
      for (int32_t row = r.top; row <= r.bottom; ++row) {
        for (int32_t c = r.left; c <= r.right; ++c) {
          const krv::Value v = ctx_.CellValue(o.ref->sheet, row, c);
          if (v.IsError()) return v;
          f(v, true);
        }
      }
    }
    return {};
  }

  // One numeric argument, or the error it yields.
  bool Arg(const Node& call, size_t i, double* d, krv::Value* error) {
    // Goes through Scalar, so a multi-cell range as a numeric argument is #VALUE!.
    const krv::Value v = Scalar(*call.args[i]);
    int32_t e = 0;
    *d = ArithmeticNumber(v, &e);
    if (e) *error = ErrorValue(e);
    return e == 0;
  }

  // Logical value of a condition; error when it is text that is no logical value.
  bool Condition(const krv::Value& v, int32_t* error) {
    // Text compares without regard to case, so "true" is TRUE; numbers are true when nonzero, and
    // a blank counts as FALSE.
    if (v.kind() == Kind::Boolean) return v.AsBoolean();
    if (v.IsString()) {
      const std::string u = AsciiUpper(v.AsString());
      if (u == "TRUE") return true;
      if (u != "FALSE") *error = krv::kErrValue;
      return false;
    }
    return ArithmeticNumber(v, error) != 0;
  }

  krv::Value EvalCall(const Node& n) {
    double x = 0, y = 0;
    krv::Value error;
    // Writes through the captured x and error shared with the other cases.
    auto unary = [&](auto fn) -> krv::Value {
      if (!Arg(n, 0, &x, &error)) return error;
      return fn(x);
    };
    switch (n.builtin) {
      case Builtin::If: {
        // Only the chosen branch is evaluated; a missing third argument gives FALSE.
        const krv::Value c = Scalar(*n.args[0]);
        if (c.IsError()) return c;
        int32_t e = 0;
        const bool taken = Condition(c, &e);
        if (e) return ErrorValue(e);
        if (taken) return Scalar(*n.args[1]);
        return n.args.size() > 2 ? Scalar(*n.args[2]) : krv::Value(false);
      }
      case Builtin::And:
      case Builtin::Or: {
        const bool is_and = n.builtin == Builtin::And;
        bool result = is_and, any = false;
        int32_t e = 0;
        // Blanks and texts are skipped only inside ranges; a literal text goes to Condition, so
        // AND("TRUE") is TRUE and AND("x") is #VALUE!. Every value is visited even after the
        // result is known.
        const krv::Value err = ForEachValue(n, [&](const krv::Value& v, bool from_ref) {
          if (from_ref && (v.IsEmpty() || v.IsString())) return;  // ranges: texts ignored
          const bool b = Condition(v, &e);
          any = true;
          result = is_and ? (result && b) : (result || b);
        });
        if (err.IsError()) return err;
        // No counted value is also #VALUE!, e.g. AND(A1:A3) with all three cells blank.
        if (e || !any) return ErrorValue(krv::kErrValue);
        return krv::Value(result);
      }
      case Builtin::Not: {
        const krv::Value c = Scalar(*n.args[0]);
        if (c.IsError()) return c;
        int32_t e = 0;
        const bool b = Condition(c, &e);
        return e ? ErrorValue(e) : krv::Value(!b);
      }
      case Builtin::Abs: return unary([](double v) { return NumberResult(std::abs(v)); });
      case Builtin::Int: return unary([](double v) { return NumberResult(std::floor(v)); });
      case Builtin::Round:
      case Builtin::RoundUp:
      case Builtin::RoundDown: {
        if (!Arg(n, 0, &x, &error) || !Arg(n, 1, &y, &error)) return error;
        // The digit count is truncated toward zero, so ROUND(x, 1.9) rounds to 1 digit.
        if (std::abs(y) > 300) return ErrorValue(kErrNum);  // no double has such digits
        const int digits = static_cast<int>(std::trunc(y));
        if (n.builtin == Builtin::Round) return NumberResult(krv::RoundHalfAway(x, digits));
        if (n.builtin == Builtin::RoundUp) return NumberResult(krv::RoundUp(x, digits));
        return NumberResult(krv::RoundDown(x, digits));
      }
      case Builtin::Max:
      case Builtin::Min:
      case Builtin::Sum: {
        double acc = 0;
        bool any = false;
        int32_t e = 0;
        // Ranges add only numbers and dates, skipping logicals and text, while direct arguments
        // are coerced: SUM(TRUE,"2") is 3. With no value counted, acc stays 0, so MAX over blank
        // cells is 0.
        const krv::Value err = ForEachValue(n, [&](const krv::Value& v, bool from_ref) {
          double d = 0;
          if (from_ref) {
            if (!v.IsNumber() && v.kind() != Kind::Date) return;  // ranges: numbers only
            d = krv::ToDouble(v);
          } else {
            d = ArithmeticNumber(v, &e);
          }
          if (n.builtin == Builtin::Sum) acc += d;
          else if (!any) acc = d;
          else if (n.builtin == Builtin::Max) acc = std::max(acc, d);
          else acc = std::min(acc, d);
          any = true;
        });
        if (err.IsError()) return err;
        if (e) return ErrorValue(e);
        return NumberResult(acc);
      }
      case Builtin::Pi: return krv::Value(std::numbers::pi);
      case Builtin::Sin: return unary([](double v) { return NumberResult(std::sin(v)); });
      case Builtin::Cos: return unary([](double v) { return NumberResult(std::cos(v)); });
      case Builtin::Tan: return unary([](double v) { return NumberResult(std::tan(v)); });
      case Builtin::Atan: return unary([](double v) { return NumberResult(std::atan(v)); });
      case Builtin::Asin:
      case Builtin::Acos:
        return unary([&](double v) {
          // Outside [-1, 1] asin and acos have no real result, so the range is checked before
          // calling them.
          if (v < -1 || v > 1) return ErrorValue(kErrNum);
          return NumberResult(n.builtin == Builtin::Asin ? std::asin(v) : std::acos(v));
        });
      case Builtin::Atan2: {
        // ATAN2(x, y): the angle of the point (x, y), x first as in the host.
        if (!Arg(n, 0, &x, &error) || !Arg(n, 1, &y, &error)) return error;
        // Both zero is #DIV/0!; otherwise std::atan2 takes y first, so the arguments are swapped
        // here.
        if (x == 0 && y == 0) return ErrorValue(kErrDiv0);
        return NumberResult(std::atan2(y, x));
      }
      case Builtin::Sqrt:
        return unary([](double v) {
          return v < 0 ? ErrorValue(kErrNum) : NumberResult(std::sqrt(v));
        });
      case Builtin::Radians:
        return unary([](double v) { return NumberResult(v * (std::numbers::pi / 180)); });
      case Builtin::Degrees:
        return unary([](double v) { return NumberResult(v * (180 / std::numbers::pi)); });
      case Builtin::External: return CallExternal(n);
    }
    return ErrorValue(krv::kErrValue);
  }

  // An unresolved name is #NAME? before any argument is evaluated; argument errors are passed to
  // the function rather than returned.
  krv::Value CallExternal(const Node& n) {
    const ExternalFunction fn = ctx_.Resolve(n.name);
    if (!fn) return ErrorValue(kErrName);
    std::vector<krv::Value> args;
    args.reserve(n.args.size());
    for (const auto& arg : n.args) {
      Operand o = Eval(*arg);
      if (o.ref == nullptr) {
        args.push_back(std::move(o.value));
        continue;
      }
      const Rect& r = o.ref->rect;
      if (r.Count() == 1) {
        args.push_back(ctx_.CellValue(o.ref->sheet, r.top, r.left));
        continue;
      }
      // A range larger than a library function takes gives the cell #VALUE!.
      if (r.Count() > kMaxFunctionArrayCells || !Spend(r.Count())) {
        return ErrorValue(krv::kErrValue);
      }
      krv::Array block = krv::Array::Block(r.Rows(), r.Columns());
      for (int32_t row = r.top; row <= r.bottom; ++row) {
        for (int32_t c = r.left; c <= r.right; ++c) {
          // Array indices are 1-based, so the range's top-left cell lands at (1, 1).
          block(row - r.top + 1, c - r.left + 1) = ctx_.CellValue(o.ref->sheet, row, c);
        }
      }
      args.emplace_back(std::move(block));
    }
    krv::Value result;
    try {
      result = fn(args);
    } catch (const RuntimeError&) {
      return ErrorValue(krv::kErrValue);
    }
    return CellResult(std::move(result));
  }

  // A library result as a cell holds it: Empty shows 0, an array its first element.
  static krv::Value CellResult(krv::Value v) {
    switch (v.kind()) {
      case Kind::Empty: return krv::Value(0.0);
      case Kind::Integer: case Kind::Long: return krv::Value(krv::ToDouble(v));
      case Kind::Double: return NumberResult(v.AsDouble());
      case Kind::Null: return ErrorValue(krv::kErrValue);
      case Kind::Array: {
        const krv::Array& a = v.AsArray();
        if (a.size() == 0) return ErrorValue(krv::kErrValue);
        return CellResult(a.elements().front());
      }
      case Kind::Object: return ErrorValue(krv::kErrValue);
      default: return v;
    }
  }

  // Takes `cells` from what one evaluation may read; false when that is spent.
  bool Spend(int64_t cells) {
    // The local budget is checked first, so the context is not charged when it already fails; if
    // the context refuses, cells_left_ stays unchanged.
    if (cells > cells_left_ || !ctx_.SpendCells(cells)) return false;
    cells_left_ -= cells;
    return true;
  }

  FormulaContext& ctx_;
  int64_t cells_left_ = kMaxCellsReadPerFormula;
};

}  // namespace

Formula::Formula() = default;
Formula::Formula(Formula&&) noexcept = default;
Formula& Formula::operator=(Formula&&) noexcept = default;
Formula::~Formula() = default;

// Fills the formula's ref list and rewritten text as parsing runs; if parsing throws, the partly
// built formula is discarded with it.
Formula Formula::Parse(std::string_view text, int32_t home, const SheetLookup& sheets,
                       int32_t row_shift, int32_t column_shift) {
  Formula f;
  Parser p(text, home, sheets, row_shift, column_shift, f.refs_);
  f.root_ = p.ParseAll(f.text_);
  return f;
}

// A fresh Evaluator per call, so each evaluation gets its full cell budget.
krv::Value Formula::Evaluate(FormulaContext& ctx) const {
  Evaluator ev(ctx);
  krv::Value v = ev.Scalar(*root_);
  if (v.IsEmpty()) return krv::Value(0.0);  // a blank cell referenced alone shows 0
  // Byte size is tested first, since characters are counted only when the bytes already exceed the
  // limit.
  if (v.IsString() && v.AsString().size() > kMaxCellTextLength &&
      krv::detail::CharCount(v.AsString()) > kMaxCellTextLength) {
    return ErrorValue(krv::kErrValue);  // more than a cell holds
  }
  return v;
}

}  // namespace krv::workbench
