#include "workbench/ListObjects.h"

#include <algorithm>
#include <numeric>
#include <queue>
#include <set>

#include "runtime/Errors.h"
#include "workbench/CellStore.h"
#include "workbench/HostError.h"
#include "workbench/Range.h"
#include "workbench/Workbook.h"
#include "workbench/Worksheet.h"

namespace krv::workbench {

namespace {

// The host's sort classes: numbers and dates, texts, logical values, errors; blanks apart.
int SortClass(CellKind kind) {
  switch (kind) {
    case CellKind::Number: case CellKind::Date: return 0;
    case CellKind::Text: return 1;
    case CellKind::Boolean: return 2;
    case CellKind::Error: return 3;
    case CellKind::Blank: return 4;
  }
  return 4;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// <0, 0, >0 as a sorts before, with or after b in ascending order (blanks excluded).
int CompareAscending(const krv::Value& a, CellKind ka, const krv::Value& b, CellKind kb,
                     bool match_case) {
  const int ca = SortClass(ka), cb = SortClass(kb);
  if (ca != cb) return ca < cb ? -1 : 1;
  switch (ca) {
    case 0: {
      const double x = ka == CellKind::Date ? a.AsDate() : a.AsDouble();
      const double y = kb == CellKind::Date ? b.AsDate() : b.AsDouble();
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    case 1: {
      const std::string& x = a.AsString();
      const std::string& y = b.AsString();
      if (match_case) return x.compare(y);
      const size_t n = std::min(x.size(), y.size());
      for (size_t i = 0; i < n; ++i) {
        const auto fx = static_cast<unsigned char>(FoldAscii(x[i]));
        const auto fy = static_cast<unsigned char>(FoldAscii(y[i]));
        if (fx != fy) return fx < fy ? -1 : 1;
      }
      return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    case 2: return static_cast<int>(a.AsBoolean()) - static_cast<int>(b.AsBoolean());
    default: return 0;  // errors sort alike
  }
}

}  // namespace

// ---- SortFields --------------------------------------------------------------------------

void SortFields::Add(const host::RangeRef& key, int32_t sort_on, int32_t order,
                     int32_t data_option) {
  const auto list = list_.lock();
  const auto range = std::dynamic_pointer_cast<workbench::Range>(key);
  if (!list || !range) throw RuntimeError(err::kObjectNotSet);
  const Rect& header = list->Header();
  const Rect& k = range->Area();
  if (range->Sheet() != list->TheSheet() || k.Columns() != 1 || k.left < header.left ||
      k.left > header.right) {
    HostError("並べ替えのキーは表の 1 列にしてください");
  }
  if (sort_on != host::xlSortOnValues) HostError("値以外による並べ替えはできません");
  if (order != host::xlAscending && order != host::xlDescending) {
    HostError("並べ替えの順序が正しくありません");
  }
  if (data_option != host::xlSortNormal) HostError("並べ替えのデータオプションが正しくありません");
  keys_.push_back(SortKey{k.left, order});
}

// ---- Sort --------------------------------------------------------------------------------

void Sort::SetHeader(int32_t header) {
  if (header != host::xlYes && header != host::xlNo && header != host::xlGuess) {
    HostError("見出しの指定が正しくありません");
  }
}

void Sort::SetOrientation(int32_t orientation) {
  if (orientation != host::xlSortRows && orientation != host::xlSortColumns) {
    HostError("並べ替えの方向が正しくありません");
  }
  orientation_ = orientation;
}

void Sort::SetSortMethod(int32_t method) {
  if (method != host::xlPinYin && method != host::xlStroke) {
    HostError("並べ替えの方法が正しくありません");
  }
}

void Sort::Apply() {
  const auto list = list_.lock();
  if (!list) throw RuntimeError(err::kObjectNotSet);
  const std::vector<SortKey>& keys = fields_->Keys();
  if (keys.empty()) HostError("並べ替えのキーがありません");
  if (orientation_ != host::xlSortRows) HostError("列の並べ替えはできません");
  const auto sheet = list->TheSheet();
  const auto body = list->Body();
  if (!body) return;
  if (sheet->ProtectContents()) {
    if (!sheet->Protection().allow_sorting) HostError("保護されているシートは並べ替えできません");
  }
  sheet->CheckUnlocked(*body);  // a protected sheet sorts unlocked cells only
  const auto book = sheet->Book();
  if (book->Calc().HasFormulasIn(sheet->Index(), *body)) {
    HostError("数式を含む表は並べ替えできません");
  }
  for (const Rect& m : sheet->MergedAreas()) {
    if (m.Intersects(*body)) HostError("結合したセルを含む表は並べ替えできません");
  }

  CellStore& cells = sheet->Store();
  const int32_t rows = body->Rows();
  // The key cells once, row by row; the comparison reads only these.
  struct KeyCell {
    krv::Value value;
    CellKind kind;
  };
  std::vector<KeyCell> key_cells(static_cast<size_t>(rows) * keys.size());
  for (int32_t i = 0; i < rows; ++i) {
    for (size_t k = 0; k < keys.size(); ++k) {
      const int32_t row = body->top + i;
      key_cells[static_cast<size_t>(i) * keys.size() + k] =
          KeyCell{cells.Get(row, keys[k].column), cells.KindAt(row, keys[k].column)};
    }
  }
  std::vector<int32_t> order(static_cast<size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    for (size_t k = 0; k < keys.size(); ++k) {
      const KeyCell& x = key_cells[static_cast<size_t>(a) * keys.size() + k];
      const KeyCell& y = key_cells[static_cast<size_t>(b) * keys.size() + k];
      const bool bx = x.kind == CellKind::Blank, by = y.kind == CellKind::Blank;
      if (bx || by) {
        if (bx != by) return by;  // blanks last in either order
        continue;
      }
      int c = CompareAscending(x.value, x.kind, y.value, y.kind, match_case_);
      if (keys[k].order == host::xlDescending) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  });

  // Move every column of the body: its values and formats, in the new row order.
  std::vector<krv::Value> values(static_cast<size_t>(rows));
  std::vector<uint32_t> formats(static_cast<size_t>(rows));
  for (int32_t c = body->left; c <= body->right; ++c) {
    for (int32_t i = 0; i < rows; ++i) {
      values[static_cast<size_t>(i)] = cells.Get(body->top + i, c);
      formats[static_cast<size_t>(i)] = cells.FormatAt(body->top + i, c);
    }
    for (int32_t i = 0; i < rows; ++i) {
      const auto from = static_cast<size_t>(order[static_cast<size_t>(i)]);
      cells.Set(body->top + i, c, values[from]);
      if (cells.FormatAt(body->top + i, c) != formats[from]) {
        cells.SetFormat(body->top + i, c, formats[from]);
      }
    }
  }
  book->AfterWrite(sheet->Index(), *body);
  sheet->RaiseChange(*body);
}

// ---- ListObject --------------------------------------------------------------------------

namespace {

// The body under `header` as the cells stand: from the row under it to the last non-blank
// row of its columns, at least one row; nothing when the header is the sheet's last row.
std::optional<Rect> BodyUnder(const CellStore& cells, const Rect& header) {
  if (header.bottom >= host::kMaxRows) return std::nullopt;
  int32_t last = header.bottom + 1;
  for (int32_t c = header.left; c <= header.right; ++c) {
    last = std::max(last, cells.NonBlankAbove(host::kMaxRows + 1, c));
  }
  return Rect{header.bottom + 1, header.left, last, header.right};
}

// The header and the body of a table: what another table's header may not meet.
Rect AreaUnder(const CellStore& cells, const Rect& header) {
  Rect area = header;
  if (const auto body = BodyUnder(cells, header)) area.bottom = body->bottom;
  return area;
}

bool IsTableName(const std::string& name) {
  return !name.empty() && name.find_first_of("[]") == std::string::npos;
}

// The header at `address` when it is one row of the sheet.
std::optional<Rect> OneRow(std::string_view address) {
  const auto header = ParseRectAddress(address);
  if (!header || header->Rows() != 1) return std::nullopt;
  return header;
}

// The areas open at one row of a sweep down the sheet, each under its table's number: the
// smallest number among the open areas that meet some columns. A segment tree over the
// distinct column ends: a node keeps the numbers of the open areas that cover its columns
// whole (a min-heap, a closed number taken off once it comes to the top) and the smallest
// open number at or below it.
class OpenAreas {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  OpenAreas(size_t ends, size_t numbers)
      : last_(ends - 1), own_(4 * ends), below_(4 * ends, kNone), closed_(numbers, false) {}
  // [lo, hi] are positions among the column ends.
  void Open(size_t lo, size_t hi, uint32_t number) { Update(1, 0, last_, lo, hi, number); }
  void Close(size_t lo, size_t hi, uint32_t number) {
    closed_[number] = true;
    Update(1, 0, last_, lo, hi, kNone);
  }
  uint32_t Smallest(size_t lo, size_t hi) const { return Query(1, 0, last_, lo, hi); }

 private:
  using Heap = std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>>;
  uint32_t Top(size_t node) const { return own_[node].empty() ? kNone : own_[node].top(); }
  // Adds `number` to the nodes that [lo, hi] covers whole, or with kNone takes the closed
  // numbers off their tops; then renews the smallest numbers on the way back up.
  void Update(size_t node, size_t l, size_t r, size_t lo, size_t hi, uint32_t number) {
    if (hi < l || r < lo) return;
    if (lo <= l && r <= hi) {
      Heap& heap = own_[node];
      if (number != kNone) heap.push(number);
      while (!heap.empty() && closed_[heap.top()]) heap.pop();
    } else {
      const size_t mid = l + (r - l) / 2;
      Update(2 * node, l, mid, lo, hi, number);
      Update(2 * node + 1, mid + 1, r, lo, hi, number);
    }
    below_[node] = l == r ? Top(node)
                          : std::min({Top(node), below_[2 * node], below_[2 * node + 1]});
  }
  uint32_t Query(size_t node, size_t l, size_t r, size_t lo, size_t hi) const {
    if (hi < l || r < lo) return kNone;
    if (lo <= l && r <= hi) return below_[node];
    const size_t mid = l + (r - l) / 2;
    return std::min({Top(node), Query(2 * node, l, mid, lo, hi),
                     Query(2 * node + 1, mid + 1, r, lo, hi)});
  }

  size_t last_;
  std::vector<Heap> own_;
  std::vector<uint32_t> below_;
  std::vector<bool> closed_;
};

// The first of the tables numbered from `first` on whose header (the top row of its area)
// meets the area of a table numbered before it; areas.size() when none does. Swept by row:
// at each row the areas that start there open, the headers there are looked up, and the
// areas that end there close.
size_t FirstHeaderOnAnEarlierTable(const std::vector<Rect>& areas, size_t first) {
  if (first >= areas.size()) return areas.size();
  std::vector<int32_t> ends;
  ends.reserve(2 * areas.size());
  for (const Rect& a : areas) {
    ends.push_back(a.left);
    ends.push_back(a.right);
  }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  const auto End = [&](int32_t column) {
    return static_cast<size_t>(std::lower_bound(ends.begin(), ends.end(), column) - ends.begin());
  };
  enum Step : uint8_t { kOpen, kLookUp, kClose };
  struct Event {
    int32_t row;
    Step step;
    uint32_t number;
  };
  std::vector<Event> events;
  events.reserve(3 * areas.size());
  for (size_t k = 0; k < areas.size(); ++k) {
    const auto number = static_cast<uint32_t>(k);
    events.push_back(Event{areas[k].top, kOpen, number});
    if (k >= first) events.push_back(Event{areas[k].top, kLookUp, number});
    events.push_back(Event{areas[k].bottom, kClose, number});
  }
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.row != b.row ? a.row < b.row : a.step < b.step;
  });
  OpenAreas open(ends.size(), areas.size());
  size_t refused = areas.size();
  for (const Event& e : events) {
    const Rect& a = areas[e.number];
    const size_t lo = End(a.left), hi = End(a.right);
    if (e.step == kOpen) {
      open.Open(lo, hi, e.number);
    } else if (e.step == kClose) {
      open.Close(lo, hi, e.number);
    } else if (open.Smallest(lo, hi) < e.number) {
      refused = std::min(refused, static_cast<size_t>(e.number));
    }
  }
  return refused;
}

}  // namespace

std::shared_ptr<Worksheet> ListObject::TheSheet() const {
  auto s = sheet_.lock();
  if (!s) HostError("表のシートがありません");
  return s;
}

std::optional<Rect> ListObject::Body() const { return BodyUnder(TheSheet()->Store(), header_); }

host::RangeRef ListObject::Range() {
  const auto body = Body();
  Rect all = header_;
  if (body) all.bottom = body->bottom;
  return TheSheet()->MakeRange(all);
}

host::WorksheetRef ListObject::Parent() { return TheSheet(); }

host::RangeRef ListObject::HeaderRowRange() { return TheSheet()->MakeRange(header_); }

host::RangeRef ListObject::DataBodyRange() {
  const auto body = Body();
  if (!body) return nullptr;
  return TheSheet()->MakeRange(*body);
}

std::shared_ptr<ListObject> ListObject::Place(Worksheet& sheet, std::string name,
                                              const Rect& header) {
  auto list = std::make_shared<ListObject>(sheet.weak_from_this(), std::move(name), header);
  list->sort_ = std::make_shared<workbench::Sort>(list);
  sheet.AddListObject(list);
  return list;
}

std::shared_ptr<ListObject> AddListObject(Worksheet& sheet, std::string name,
                                          std::string_view header_address) {
  if (!IsTableName(name)) HostError("表の名前 " + name + " は使えません");
  const auto header = OneRow(header_address);
  if (!header) {
    HostError("表の見出し " + std::string(header_address) + " は 1 行の範囲にしてください");
  }
  if (sheet.FindListObject(name)) HostError("表 " + name + " は既にあります");
  for (int32_t i = 1; i <= sheet.ListObjectsCount(); ++i) {
    const auto other = std::dynamic_pointer_cast<ListObject>(sheet.ListObjects(i));
    if (other && AreaUnder(sheet.Store(), other->Header()).Intersects(*header)) {
      HostError("表 " + name + " が別の表に重なります");
    }
  }
  return ListObject::Place(sheet, std::move(name), *header);
}

void AddListObjects(Worksheet& sheet, const std::vector<ListObjectDefinition>& lists,
                    size_t& position) {
  const CellStore& cells = sheet.Store();
  // The areas of the sheet's tables, then of the new ones as they will stand.
  std::vector<Rect> areas;
  for (int32_t i = 1; i <= sheet.ListObjectsCount(); ++i) {
    if (const auto other = std::dynamic_pointer_cast<ListObject>(sheet.ListObjects(i))) {
      areas.push_back(AreaUnder(cells, other->Header()));
    }
  }
  const size_t first_new = areas.size();
  std::vector<Rect> headers;
  headers.reserve(lists.size());
  std::set<std::string_view> names;
  for (const ListObjectDefinition& l : lists) {  // up to the first refused for its own sake
    const auto header = OneRow(l.header);
    if (!IsTableName(l.name) || !header || sheet.FindListObject(l.name) ||
        !names.insert(l.name).second) {
      break;
    }
    headers.push_back(*header);
    areas.push_back(AreaUnder(cells, *header));
  }
  const size_t refused = FirstHeaderOnAnEarlierTable(areas, first_new) - first_new;
  for (position = 0; position < refused; ++position) {
    ListObject::Place(sheet, lists[position].name, headers[position]);
  }
  // The refused one raises AddListObject's refusal (so would any after it).
  for (; position < lists.size(); ++position) {
    AddListObject(sheet, lists[position].name, lists[position].header);
  }
}

}  // namespace krv::workbench
