#include "archive/JobRecord.h"

#include <algorithm>
#include <vector>

#include "frame/Documents.h"
#include "frame/Host.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Worksheet.h"
#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "runtime/Errors.h"

namespace krv::archive {

namespace doc = frame::doc;

namespace {

constexpr int32_t C = 3, D = 4, E = 5, F = 6, G = 7, J = 10, K = 11, L = 12, M = 13, N = 14,
                  O = 15, S = 19, U = 21;

constexpr ListCell kHob[] = {{9, C},  {10, C}, {11, C}, {12, C}, {13, C}, {14, C}, {17, C},
                             {18, C}, {19, C}, {20, C}, {21, C}, {22, C}, {23, C}, {24, C},
                             {25, C}, {26, C}, {27, C}, {28, C}, {29, C}, {17, S}, {18, S}};

constexpr int32_t kZeroERows[] = {4,  5,  6,  7,  14, 15, 16, 17, 18, 19, 21, 22,
                                  23, 24, 25, 26, 28, 29, 30, 31, 32, 33, 34, 35};
constexpr int32_t kCenteringRows[] = {6, 7, 14, 15, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

template <int32_t Column, size_t Size>
constexpr std::array<ListCell, Size> InColumn(const int32_t (&rows)[Size],
                                              CellKind kind = CellKind::kValue) {
  std::array<ListCell, Size> out{};
  for (size_t i = 0; i < Size; ++i) out[i] = {rows[i], Column, kind};
  return out;
}
template <size_t Size>
constexpr std::array<ListCell, Size + 1> Appended(const std::array<ListCell, Size>& cells,
                                                  ListCell last) {
  std::array<ListCell, Size + 1> out{};
  for (size_t i = 0; i < Size; ++i) out[i] = cells[i];
  out[Size] = last;
  return out;
}
// Column C also keeps C13, the start value of the first process of the pass plan.
constexpr auto kDisk1 = Appended(InColumn<C>(kZeroERows), {13, C});
constexpr auto kDisk2 = InColumn<D>(kZeroERows);
constexpr auto kDisk3 = InColumn<E>(kZeroERows);
// Each tooth-alignment column also keeps row 4, its tool kind.
constexpr auto kDisk1C = Appended(InColumn<C>(kCenteringRows), {4, C});
constexpr auto kDisk2C = Appended(InColumn<D>(kCenteringRows), {4, D});
constexpr auto kDisk3C = Appended(InColumn<E>(kCenteringRows), {4, E});

constexpr ListCell kJudge[] = {{6, D},  {7, D},  {8, D},  {9, D},  {10, D}, {18, D}, {19, D},
                               {21, D}, {22, D}, {23, D}, {26, D}, {27, D}, {28, D}};
constexpr ListCell kProfile[] = {{5, E}, {6, E},  {7, E},  {5, F},  {6, F},
                                 {7, F}, {10, C}, {11, C}, {10, D}, {11, D},
                                 // The diameters of the three profile points.
                                 {5, C}, {6, C},  {7, C}};
constexpr ListCell kBias[] = {{5, E}, {6, E}, {7, E}, {5, F}, {6, F}, {7, F},
                              // The third helix slopes and the lead calculation's face widths,
                              // crowning ends, judgement range and section positions; the
                              // check box CheckBox_reflectPA follows them (element 17).
                              {8, E}, {8, F}, {4, U}, {5, U}, {6, U}, {7, U}, {10, U}, {11, U},
                              {26, U}, {27, U}, {28, U},
                              // The bias width reference position, #549 of the main program.
                              {18, E}};
constexpr size_t kReflectProfileElement = 17;
constexpr ListCell kMakeProgram[] = {{4, C},  {5, C},  {6, C},  {7, C},  {8, C},  {11, C},
                                     {12, C}, {13, C}, {14, C}, {17, C}, {18, C}, {19, C},
                                     {20, C}, {25, C}, {26, C}, {8, F},
                                     // The adjustments the main NC program reads.
                                     {15, G}, {16, G}, {17, G}, {18, G}, {19, G}, {20, G},
                                     {21, G}, {22, G}, {25, G}, {26, G}};
// The program number and comment of the NC output form (TextBox_MP, TextBox_PC): texts, as the
// form writes them; then its four check boxes' truth values.
constexpr ListCell kProgramInfo[] = {{13, K, CellKind::kText}, {14, K, CellKind::kText},
                                     {17, L}, {18, L}, {33, K}, {34, K}};

// The stage grid: the texts of the form's stage lists and boxes.
constexpr int32_t kGridRows[] = {22, 23, 24, 25, 26, 27, 28, 29, 30};
constexpr auto kProcess = InColumn<J>(kGridRows, CellKind::kText);
constexpr auto kCoordProg = InColumn<K>(kGridRows, CellKind::kText);
constexpr auto kToolN = InColumn<L>(kGridRows, CellKind::kText);
constexpr auto kOffsetN = InColumn<M>(kGridRows, CellKind::kText);
constexpr auto kRotation = InColumn<N>(kGridRows, CellKind::kText);
constexpr auto kFeed = InColumn<O>(kGridRows, CellKind::kText);

// The element counts of the layouts each list has been saved in, oldest first. A count is
// never removed: rows of every layout stay in the databases.
constexpr size_t kHobLayouts[] = {21};
constexpr size_t kDisk1Layouts[] = {24, 25};
constexpr size_t kDiskLayouts[] = {24};
constexpr size_t kDiskCLayouts[] = {14, 15};
constexpr size_t kJudgeLayouts[] = {13};
constexpr size_t kProfileLayouts[] = {10, 13};
constexpr size_t kBiasLayouts[] = {6, 18, 19};
constexpr size_t kMakeProgramLayouts[] = {16, 26};
constexpr size_t kProgramInfoLayouts[] = {6};
constexpr size_t kGridLayouts[] = {9};

constexpr ListColumn kColumns[] = {
    {"HobGeneration", doc::wsHobGeneration, "C9:S29", 9, C, kHob, kHobLayouts, false},
    {"disk1", doc::wsZeroEGeneration, "C4:E35", 4, C, kDisk1, kDisk1Layouts, false},
    {"disk2", doc::wsZeroEGeneration, "C4:E35", 4, C, kDisk2, kDiskLayouts, false},
    {"disk3", doc::wsZeroEGeneration, "C4:E35", 4, C, kDisk3, kDiskLayouts, false},
    {"disk1C", doc::wsCenteringGeneration, "C4:E28", 4, C, kDisk1C, kDiskCLayouts, false},
    {"disk2C", doc::wsCenteringGeneration, "C4:E28", 4, C, kDisk2C, kDiskCLayouts, false},
    {"disk3C", doc::wsCenteringGeneration, "C4:E28", 4, C, kDisk3C, kDiskCLayouts, false},
    {"gearJudgeRange", doc::wsMeasurementInput, "D6:D28", 6, D, kJudge, kJudgeLayouts, false},
    {"profileAdjust", doc::wsProfileModification, "C5:F11", 5, C, kProfile, kProfileLayouts,
     false},
    {"biasAdjust", doc::wsLeadModification, "E4:U28", 4, E, kBias, kBiasLayouts, false,
     "CheckBox_reflectPA", kReflectProfileElement},
    {"makeProgram", doc::wsAdjustNcOutput, "C4:G26", 4, C, kMakeProgram, kMakeProgramLayouts,
     false},
    {"programInfo", doc::wsDbLink, "J13:O34", 13, J, kProgramInfo, kProgramInfoLayouts, false},
    {"process", doc::wsDbLink, "J13:O34", 13, J, kProcess, kGridLayouts, true},
    {"coordProg", doc::wsDbLink, "J13:O34", 13, J, kCoordProg, kGridLayouts, true},
    {"toolN", doc::wsDbLink, "J13:O34", 13, J, kToolN, kGridLayouts, true},
    {"offsetN", doc::wsDbLink, "J13:O34", 13, J, kOffsetN, kGridLayouts, true},
    {"rotation", doc::wsDbLink, "J13:O34", 13, J, kRotation, kGridLayouts, true},
    {"feed", doc::wsDbLink, "J13:O34", 13, J, kFeed, kGridLayouts, true},
};
static_assert(std::size(kColumns) == std::tuple_size_v<decltype(JobRecord::lists)>);
// The last layout is this program's: a cell added to a list without its count fails here.
// Each layout is longer than the one before it, and the first holds cells only.
constexpr bool LayoutsHold(const ListColumn& c) {
  if (c.layouts.empty() || c.layouts.back() != c.elements()) return false;
  for (size_t i = 1; i < c.layouts.size(); ++i)
    if (c.layouts[i] <= c.layouts[i - 1]) return false;
  return c.control.empty() || c.control_at >= c.required();
}
static_assert(std::ranges::all_of(kColumns, LayoutsHold));
// The check box of biasAdjust came with the layout of 18 elements, as its last.
static_assert(kReflectProfileElement + 1 == kBiasLayouts[1]);

}  // namespace

std::span<const ListColumn> ListColumns() { return kColumns; }

const std::string& JobRecord::List(std::string_view column) const {
  for (size_t i = 0; i < std::size(kColumns); ++i)
    if (kColumns[i].name == column) return lists[i];
  throw krv::RuntimeError(krv::err::kInvalidArgument, "no list column " + std::string(column));
}

std::string CellAddress(int32_t row, int32_t column) {
  std::string letters;
  for (int32_t c = column; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

std::string CellText(const krv::Value& v) {
  if (v.IsError()) throw krv::RuntimeError(krv::err::kTypeMismatch);
  return krv::ToText(v);
}

void GatherJobCells() { GatherJobCellsNotingComma(nullptr); }

void GatherJobCellsNotingComma(std::optional<CommaCell>* comma) {
  JobRecord& r = job_save.record;
  if (comma) comma->reset();

  // 1. The job header.
  const krv::Array header = frame::Document(doc::wsJobList)->Range("C2:C9")->GetValue().AsArray();
  r.ID = header(1, 1);
  r.createdDate = krv::CDate(header(2, 1));
  r.updateTime = krv::CDate(header(3, 1));
  if (krv::IsBlank(r.ID)) {
    r.createdDate = krv::Now();
    r.updateTime = krv::Now();
  }
  r.productionNum = CellText(header(4, 1));
  r.customerName = CellText(header(5, 1));
  r.partName = CellText(header(6, 1));
  r.partNum = CellText(header(7, 1));
  r.comment = CellText(header(8, 1));

  // 2. The gear data of the hob sheet.
  const krv::Array gear =
      frame::Document(doc::wsHobGeneration)->Range("C5:C8")->GetValue().AsArray();
  r.z = krv::ToDouble(gear(1, 1));
  r.mn = krv::ToDouble(gear(2, 1));
  r.pa = krv::ToDouble(gear(3, 1));
  r.beta = krv::ToDouble(gear(4, 1));

  // 3-6. The lists, each sheet block read once.
  r.machine = CellText(frame::Document(doc::wsDbLink)->Range("K16")->GetValue());
  std::string_view last_block;
  int32_t last_document = 0;
  krv::Array block;
  host::WorksheetRef sheet;
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    const ListColumn& col = kColumns[i];
    if (col.document != last_document || col.block != last_block) {
      sheet = frame::Document(col.document);
      block = sheet->Range(col.block)->GetValue().AsArray();
      last_document = col.document;
      last_block = col.block;
    }
    std::string text;
    for (size_t k = 0; k < col.elements(); ++k) {
      if (col.grid || k > 0) text += ',';
      if (col.IsControl(k)) {
        text += CellText(sheet->OLEObjects(col.control)->Object()->Value());
        continue;
      }
      const ListCell& cell = col.CellOf(k);
      const std::string t = CellText(block(cell.row - col.top + 1, cell.column - col.left + 1));
      if (comma && !*comma && t.find(',') != std::string::npos)
        *comma = CommaCell{sheet->Name(), CellAddress(cell.row, cell.column)};
      text += t;
    }
    r.lists[i] = std::move(text);
  }
}

}  // namespace krv::archive
