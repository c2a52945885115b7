#include "archive/JobLoad.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "archive/JobList.h"
#include "archive/JobRecord.h"
#include "archive/JobSave.h"
#include "database/DbConnection.h"
#include "database/ListRoom.h"
#include "database/Statements.h"
#include "frame/Documents.h"
#include "frame/Guards.h"
#include "frame/Host.h"
#include "frame/ServiceSlot.h"
#include "frame/SheetUtils.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Database.h"
#include "host/Form.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Worksheet.h"
#include "nc/CoordNcProgram.h"
#include "nc/MainNcProgram.h"
#include "runtime/Array.h"
#include "runtime/Checked.h"
#include "runtime/Convert.h"
#include "runtime/Dates.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"

namespace krv::archive {

NavigationModuleState navigation;

namespace {

using database::db_connection;
namespace doc = frame::doc;

// ---- services ---------------------------------------------------------------------------

class UnavailableServices final : public JobLoadServices {
 public:
  void RunHobProfile() override { Unavailable("RunHobProfile"); }
  void UpdateThicknessLabels() override { Unavailable("UpdateThicknessLabels"); }
  void ClearAllGenerationData() override { Unavailable("ClearAllGenerationData"); }
  void ClearAllCenteringData() override { Unavailable("ClearAllCenteringData"); }
  void ClearProfileResultTable() override { Unavailable("ClearProfileResultTable"); }
  void ClearMeasurementData() override { Unavailable("ClearMeasurementData"); }
  void ApplyTwoStageSwitches() override { Unavailable("ApplyTwoStageSwitches"); }

 private:
  [[noreturn]] static void Unavailable(const char* name) {
    frame::RaiseServiceUnavailable(std::string(name) + " は利用できません（未導入の機能です）。");
  }
};
UnavailableServices unavailable_services;
constinit frame::ServiceSlot<JobLoadServices> services_slot{unavailable_services};

// ---- the stored row ---------------------------------------------------------------------

/// A stored job, read and checked before anything is written.
struct StoredJob {
  krv::Value id, createdDate, updateTime;
  krv::Value texts[5];  // productionNum .. comment
  krv::Value z, mn, pa, beta, machine;
  /// The split lists, in the order of ListColumns() (only HobGeneration for a sibling job).
  std::vector<std::vector<std::string>> lists;
  /// The appended elements the row's lists end before, in list order: the load clears their
  /// cells (and unticks a check box).
  std::vector<std::pair<size_t, size_t>> missing;  // list index, element
};

/// A Null field is an empty cell.
krv::Value Delivered(const krv::Value& v) { return v.IsNull() ? krv::Value() : v; }

std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> out(1);
  for (const char c : text) {
    if (c == ',') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

std::string CannotLoad(int32_t id, std::string_view column) {
  return "ID : " + std::to_string(id) + " を読み込めません（" + std::string(column) + "）。\r\n" +
         std::string(kAbortLine);
}

/// A list whose element count is none of the counts of the layouts this program has written:
/// a short list, or one with a stray element (a comma in a value written elsewhere) that would
/// shift every later one.
std::string LayoutMessage(int32_t id, const ListColumn& c, size_t count) {
  std::string counts;
  for (const size_t n : c.layouts) counts += (counts.empty() ? "" : "、") + std::to_string(n);
  return "ID : " + std::to_string(id) + " を読み込めません（列 " + std::string(c.name) +
         " の要素数 " + std::to_string(count) + " は、このプログラムが保存する要素数 " + counts +
         (c.layouts.size() > 1 ? " のどれでもありません" : " ではありません") + "）。\r\n" +
         std::string(kAbortLine);
}

/// "列 <column>（要素 <k>、「<tab>」<what>）": one element of a list and where it goes.
std::string ElementPlace(const ListColumn& c, size_t element, const std::string& what) {
  return std::string(c.name) + "（要素 " + std::to_string(element) + "、「" +
         frame::Document(c.document)->Name() + "」" + what + "）";
}

/// The check box's element is the text the save stores for it, "True" or "False".
std::string CheckBoxMessage(int32_t id, const ListColumn& c, const std::string& element) {
  const std::string caption =
      frame::Document(c.document)->OLEObjects(c.control)->Object()->Caption();
  return "ID : " + std::to_string(id) + " を読み込めません（列 " +
         ElementPlace(c, c.control_at, "チェックボックス「" + caption + "」") + " の「" + element +
         "」は True でも False でもありません）。\r\n" + std::string(kAbortLine);
}

/// The gear's numbers go to the hob sheet, whose calculation reads them as numbers: a text
/// that is no number (another program wrote the row) is refused here, before any cell is
/// written, with the database, the table, the column and the ID.
void CheckGearNumbers(std::string_view table, const StoredJob& j) {
  const std::span<const std::string_view> columns = database::ColumnsOf(table);
  for (const auto& field :
       {std::pair{&j.z, "z"}, std::pair{&j.mn, "mn"}, std::pair{&j.pa, "pa"},
        std::pair{&j.beta, "beta"}}) {
    const krv::Value* value = field.first;
    const std::string_view name = field.second;  // a lambda captures a variable, not a binding
    if (!value->IsString()) continue;
    try {
      (void)krv::ToDouble(*value);
    } catch (const krv::RuntimeError& e) {
      const auto spelt = std::find_if(columns.begin(), columns.end(), [&](std::string_view c) {
        return krv::EqualsIgnoringAsciiCase(c, name);
      });
      throw database::AtStoredValue(e, table, spelt != columns.end() ? *spelt : name, j.id);
    }
  }
}

/// The refusal of a text longer than the cells it goes to; `what` names the column (and, for
/// one element of a list, the element and its cell).
std::string OverlongMessage(int32_t id, std::string_view table, std::string_view what,
                            const std::string& length, int64_t limit) {
  return "ID : " + std::to_string(id) + " を読み込めません（テーブル " + std::string(table) +
         "、列 " + std::string(what) + " の " + length + " 文字は、書き込むセルに入る " +
         std::to_string(limit) + " 文字を超えています）。\r\n" + std::string(kAbortLine);
}

/// Measures in the database, before anything is read, every field of row `id` that the load
/// writes into cells: the refusal (table, column, ID, length and limit) of the first text
/// longer than its cells hold, one cell or, for a list, its cells and the commas between them;
/// empty when every field fits or the row is missing. A field the database cannot measure (a
/// missing column, a value too large for it) raises with the column and the ID.
std::string OverlongField(std::string_view table, int32_t id, size_t lists) {
  constexpr int64_t kCell = database::kMaxCellChars;
  std::vector<database::FieldRoom> limits;
  for (std::string_view name : {"id", "createdDate", "updateTime", "productionNum", "customerName",
                                "partName", "partNum", "comment", "z", "mn", "pa", "beta"})
    limits.push_back({name, kCell});
  if (lists > 1) limits.push_back({"machine", kCell});
  const auto columns = ListColumns();
  for (size_t i = 0; i < lists; ++i) {
    const auto cells = static_cast<int64_t>(columns[i].elements());
    limits.push_back({columns[i].name, cells * (kCell + 1) - (columns[i].grid ? 0 : 1)});
  }
  const std::optional<database::OverlongField> over = database::FirstOverlongField(
      table, "ID", krv::Value(id), limits, "ID " + std::to_string(id));
  return over ? OverlongMessage(id, table, over->column, std::to_string(over->length), over->room)
              : std::string();
}

/// Reads row `id` of `table`, every list (`lists` of them) split and counted. A missing row
/// or a short list: the message, nullopt.
std::optional<StoredJob> ReadStoredJob(std::string_view table, int32_t id, size_t lists) {
  database::CheckTable(table);
  const host::Statement s("SELECT * FROM " + std::string(table) + " WHERE ID = ?;",
                          {krv::Value(id)});
  db_connection.sqlText = database::DisplayText(s);
  bool with_rs = true;
  database::OpenMachiningDb(with_rs);
  // A text no cell can take is refused before it is read at all.
  if (const std::string refusal = OverlongField(table, id, lists); !refusal.empty()) {
    bool recordset_unopened = false;  // created by the open, never opened: not closed
    database::CloseDb(recordset_unopened);
    frame::MsgBox(refusal);
    return std::nullopt;
  }
  db_connection.sqlText = database::DisplayText(s);
  db_connection.dbRecordset->Open(s, db_connection.dbConnection);
  const host::RecordsetRef rs = db_connection.dbRecordset;
  std::optional<StoredJob> job;
  std::string refusal;
  if (rs->Eof()) {
    refusal = CannotLoad(id, "ID");
  } else {
    StoredJob j;
    auto field = [&](std::string_view name) { return Delivered(rs->Fields(name)->Value()); };
    j.id = field("id");
    j.createdDate = field("createdDate");
    j.updateTime = field("updateTime");
    const char* names[] = {"productionNum", "customerName", "partName", "partNum", "comment"};
    for (int i = 0; i < 5; ++i) j.texts[i] = field(names[i]);
    j.z = field("z");
    j.mn = field("mn");
    j.pa = field("pa");
    j.beta = field("beta");
    CheckGearNumbers(table, j);
    if (lists > 1) j.machine = field("machine");
    const auto columns = ListColumns();
    for (size_t i = 0; i < lists && refusal.empty(); ++i) {
      const ListColumn& c = columns[i];
      const krv::Value v = rs->Fields(c.name)->Value();
      std::vector<std::string> parts = SplitAtCommas(krv::ToTextOrEmpty(v));
      const size_t first = c.grid ? 1 : 0;
      const size_t count = parts.size() - first;
      if (std::ranges::find(c.layouts, count) == c.layouts.end())
        refusal = LayoutMessage(id, c, count);
      // A list of a known length can still hold one element longer than its cell, or a check
      // box's element that is no truth value.
      for (size_t k = 0; k < count && refusal.empty(); ++k) {
        const std::string& element = parts[first + k];
        if (c.IsControl(k)) {
          if (element != "True" && element != "False") refusal = CheckBoxMessage(id, c, element);
          continue;
        }
        const int32_t chars = krv::Len(element);
        if (chars <= database::kMaxCellChars) continue;
        const ListCell& cell = c.CellOf(k);
        refusal = OverlongMessage(id, table, ElementPlace(c, k, CellAddress(cell.row, cell.column)),
                                  std::to_string(chars), database::kMaxCellChars);
      }
      for (size_t k = count; k < c.elements(); ++k) j.missing.emplace_back(i, k);
      j.lists.push_back(std::move(parts));
    }
    if (refusal.empty()) job = std::move(j);
  }
  database::CloseDb(with_rs);
  if (!job) frame::MsgBox(refusal);
  return job;
}

/// The end of the run of cells that starts at `from`: the cells after it while each stands in
/// its column one row below the one before.
size_t RunEnd(std::span<const ListCell> cells, size_t from) {
  size_t end = from + 1;
  while (end < cells.size() && cells[end].column == cells[from].column &&
         cells[end].row == cells[end - 1].row + 1)
    ++end;
  return end;
}

bool TrueAsTextOrBoolean(const std::string& element) {
  return krv::EqualsIgnoringAsciiCase(element, "true");
}

/// The value a list element stands for in a cell of `kind`. The save stores a cell's value as
/// its text (JobRecord.h): a number as its text of at most 15 significant digits, a truth value
/// as "True" or "False", a date as its date text, a text as it is. So an element that is not
/// exactly the text of a number or a date ("12E5", "0.50", "0010", " 5", "1D2") can only have
/// been a text, and is written as the text it is; one that is exactly such a text becomes that
/// value, as typed input made it in every earlier load, so rows of every layout load their
/// numbers as numbers, and a text that happened to read so ("10") gives every reader of the
/// cell the same text and the same number as before it was saved. A truth value is the word
/// in any case of its letters ("True", "TRUE", "false"), as typed input takes it: a cell typed
/// TRUE holds the truth value, never the text, so no such text was saved from a typed cell,
/// and a row written elsewhere with "TRUE" loads as every earlier load wrote it. A cell the form
/// fills with a box's text (CellKind::kText) gets the text in any case. "" is a blank cell.
krv::Value StoredValue(const std::string& element, CellKind kind) {
  if (element.empty() || kind == CellKind::kText) return krv::Value(element);
  // The characters of a number's stored text: digits, sign, point and exponent.
  if (element.find_first_not_of("0123456789+-.E") == std::string::npos) {
    try {
      const double d = krv::ToDouble(krv::Value(element));
      if (krv::DoubleToText(d) == element) return krv::Value(d);
    } catch (const krv::RuntimeError&) {
    }
    return krv::Value(element);
  }
  if (krv::EqualsIgnoringAsciiCase(element, "True")) return krv::Value(true);
  if (krv::EqualsIgnoringAsciiCase(element, "False")) return krv::Value(false);
  double serial = 0;
  if (element.find('/') != std::string::npos && krv::ParseDate(element, &serial) &&
      krv::DateToText(serial) == element)
    return krv::Value::Date(serial);
  return krv::Value(element);
}

/// Writes list column `index` of `job` back into its cells, one block per run of neighbouring
/// cells of a column, each element as StoredValue makes it, and its check box; an appended cell
/// the stored list ends before is cleared, an appended check box unticked.
void WriteList(host::Worksheet& ws, const StoredJob& job, size_t index) {
  const ListColumn& c = ListColumns()[index];
  const std::vector<std::string>& parts = job.lists[index];
  const size_t first = c.grid ? 1 : 0;
  size_t k = 0;
  while (k < c.cells.size()) {
    const size_t end = RunEnd(c.cells, k);
    const int32_t n = static_cast<int32_t>(end - k);
    krv::Array block = krv::Array::Block(n, 1);
    for (int32_t i = 0; i < n; ++i) {
      const size_t cell = k + static_cast<size_t>(i);
      const size_t element = first + c.ElementOf(cell);
      if (element < parts.size()) block(i + 1, 1) = StoredValue(parts[element], c.cells[cell].kind);
    }
    ws.Range(ws.Cells(c.cells[k].row, c.cells[k].column),
             ws.Cells(c.cells[end - 1].row, c.cells[k].column))
        ->SetValue(krv::Value(std::move(block)));
    k = end;
  }
  if (!c.control.empty()) {
    const size_t element = first + c.control_at;
    ws.OLEObjects(c.control)->Object()->SetValue(
        krv::Value(element < parts.size() && parts[element] == "True"));
  }
}

/// The cells a load cleared because the stored row does not hold them, one line per sheet:
/// 「tab」 and the addresses, neighbouring rows of a column joined as a range ("G15:G22"),
/// then the check boxes it unticked by their captions.
std::string NotRestoredMessage(int32_t id, const std::vector<std::pair<size_t, size_t>>& missing) {
  const auto columns = ListColumns();
  std::string lines;
  size_t i = 0;
  while (i < missing.size()) {
    const int32_t document = columns[missing[i].first].document;
    const host::WorksheetRef ws = frame::Document(document);
    std::vector<ListCell> cells;
    std::vector<std::string> boxes;
    for (; i < missing.size() && columns[missing[i].first].document == document; ++i) {
      const ListColumn& c = columns[missing[i].first];
      const size_t element = missing[i].second;
      if (!c.IsControl(element)) {
        cells.push_back(c.CellOf(element));
      } else {
        boxes.push_back("チェックボックス「" + ws->OLEObjects(c.control)->Object()->Caption() +
                        "」（オフ）");
      }
    }
    lines += "\r\n「" + ws->Name() + "」";
    bool first = true;
    for (size_t k = 0; k < cells.size(); first = false) {
      const size_t end = RunEnd(cells, k);
      lines += (first ? "" : "、") + CellAddress(cells[k].row, cells[k].column);
      if (end - k > 1) lines += ":" + CellAddress(cells[end - 1].row, cells[end - 1].column);
      k = end;
    }
    for (const std::string& box : boxes) {
      lines += (first ? "" : "、") + box;
      first = false;
    }
  }
  return "ID : " + std::to_string(id) + " の保存データに無い次のセルを空欄にしました。" + lines +
         "\r\n" + std::string(kEnterNotRestored);
}

size_t ListIndex(std::string_view name) {
  const auto columns = ListColumns();
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == name) return i;
  throw krv::RuntimeError(krv::err::kInvalidArgument);
}

/// The open job's header: C5:C9 now, C2:C4 last (through WriteHeaderIds).
void WriteHeaderTexts(const StoredJob& job) {
  const host::WorksheetRef ws = frame::Document(doc::wsJobList);
  krv::Unprotected unprotected(*ws);
  krv::Array block = krv::Array::Block(5, 1);
  for (int i = 0; i < 5; ++i) block(i + 1, 1) = job.texts[i];
  ws->Range("C5:C9")->SetValue(krv::Value(std::move(block)));
  unprotected.Protect(kListPermissions);
}
void WriteHeaderIds(const krv::Value& id, const StoredJob& job) {
  const host::WorksheetRef ws = frame::Document(doc::wsJobList);
  krv::Unprotected unprotected(*ws);
  krv::Array block = krv::Array::Block(3, 1);
  block(1, 1) = id;
  block(2, 1) = job.createdDate;
  block(3, 1) = job.updateTime;
  ws->Range("C2:C4")->SetValue(krv::Value(std::move(block)));
  unprotected.Protect(kListPermissions);
}
/// After a failed load: the header no longer names a stored job.
void ClearHeaderIds() noexcept {
  try {
    const host::WorksheetRef ws = frame::Document(doc::wsJobList);
    krv::Unprotected unprotected(*ws);
    ws->Range("C2:C4")->ClearContents();
  } catch (const std::exception&) {
  }
}

/// Gear data and the hob list on the hob sheet (kept protected: these cells are unlocked).
void WriteHob(const StoredJob& job) {
  const host::WorksheetRef ws = frame::Document(doc::wsHobGeneration);
  krv::Array gear = krv::Array::Block(4, 1);
  gear(1, 1) = job.z;
  gear(2, 1) = job.mn;
  gear(3, 1) = job.pa;
  gear(4, 1) = job.beta;
  ws->Range("C5:C8")->SetValue(krv::Value(std::move(gear)));
  WriteList(*ws, job, ListIndex("HobGeneration"));
}

/// A sheet's lists written with the sheet unprotected and events off.
void WriteSheetLists(int32_t document, const StoredJob& job,
                     std::initializer_list<std::string_view> columns, bool make_visible,
                     const std::function<void(host::Worksheet&)>& extra = {}) {
  const host::WorksheetRef ws = frame::Document(document);
  if (make_visible) ws->SetVisible(host::xlSheetVisible);
  const krv::EventsOff events(frame::App());
  krv::Unprotected unprotected(*ws);
  for (std::string_view c : columns) WriteList(*ws, job, ListIndex(c));
  if (extra) extra(*ws);
  unprotected.Protect();
}

/// The main and coordinate program sheets emptied, each sheet's protection as found: what an
/// export writes after a load can only come from programs created for the loaded job.
void ClearProgramSheets() {
  for (const auto& [document, clear] :
       {std::pair{doc::wsMainNcProgram, &nc::ClearMainNcProgramSheet},
        std::pair{doc::wsCoordNcProgram, &nc::ClearCoordNcProgramSheet}}) {
    const host::WorksheetRef ws = frame::Document(document);
    const krv::Unprotected unprotected(*ws);
    clear(*ws);
  }
}

int32_t SelectedId(int16_t& abort) {
  abort = 0;
  int32_t id = 0;
  SelectedJobId(id, abort);
  return abort != 0 ? 0 : id;
}

/// The save question; false when the user wanted the save and it failed.
bool OfferSave() {
  const int32_t answer = frame::MsgBox(std::string(kSaveQuestion), host::vbYesNo + host::vbQuestion,
                                       std::string("確認"));
  if (answer != host::vbYes) return true;
  bool ok = true;
  SaveJobToDatabase(ok);
  return ok;
}

}  // namespace

JobLoadServices& InstalledJobLoadServices() noexcept { return services_slot.Get(); }
JobLoadServices* InstallJobLoadServices(JobLoadServices* services) noexcept {
  return services_slot.Install(services);
}

ToothWindow ToothWindowOf(int32_t z, double da, double df) {
  const double pi = 3.14159265358979;
  const double ra = da * 0.5;
  const int16_t depth_half = krv::CInt(krv::Fix((da - df) * 0.5) * 0.5 + 2);
  const double tangent = std::tan(krv::Div(pi, static_cast<double>(z)));
  const int16_t pitch_half = krv::CInt(krv::Fix(ra * tangent) + 1);
  const int32_t w = pitch_half >= depth_half ? pitch_half : depth_half;
  // The limits are whole numbers of the host (CLng): one beyond their range raises 6.
  ToothWindow t{};
  t.y_min = krv::CLng(krv::Fix(df * 0.5) - 1);
  t.y_max = krv::CLng(static_cast<double>(t.y_min) + 2 * w);
  t.x_min = -w;
  t.x_max = w;
  const double v = t.y_max - (krv::Fix(ra) + 1);
  if (v > 3) {
    t.y_min = krv::CLng(t.y_min - krv::Fix(v / 3));
    t.y_max = krv::CLng(static_cast<double>(t.y_min) + 2 * w);
  }
  return t;
}

void FitToothWindow(const host::WorksheetRef& sheet) {
  const host::WorksheetRef target = sheet ? sheet : frame::App().ActiveSheet();
  if (!target) throw krv::RuntimeError(krv::err::kObjectNotSet);
  const host::WorksheetRef hob = frame::Document(doc::wsHobGeneration);
  const int32_t z = krv::CLng(hob->Range("C5")->GetValue());
  const double da = krv::ToDouble(hob->Range("C13")->GetValue());
  const double df = krv::ToDouble(hob->Range("S11")->GetValue());
  const ToothWindow t = ToothWindowOf(z, da, df);
  const host::ChartRef chart = target->ChartObjects(1)->Chart();
  const double unit = frame::AxisMajorUnit(t.y_min, t.y_max);
  krv::Unprotected unprotected(*target);
  for (const auto& [type, lo, hi] : {std::tuple{host::xlValue, t.y_min, t.y_max},
                                     std::tuple{host::xlCategory, t.x_min, t.x_max}}) {
    const host::AxisRef axis = chart->Axes(type);
    // Widening first and narrowing after keeps minimum < maximum at every step.
    axis->SetMaximumScale(std::max<double>(hi, axis->MaximumScale()));
    axis->SetMinimumScale(lo);
    axis->SetMaximumScale(hi);
    axis->SetMajorUnit(unit);
  }
  unprotected.Protect();
}

void FitHobToothWindow() {
  const host::WorksheetRef hob = frame::Document(doc::wsHobGeneration);
  hob->Select();
  FitToothWindow(hob);
}

void LoadJob() {
  const int32_t id = SelectedId(job_list.jobListAbort);
  if (id == 0) return;
  if (!OfferSave()) return;
  const std::optional<StoredJob> job = ReadStoredJob("ALL_DATA_KRV_E", id, ListColumns().size());
  if (!job) return;

  host::Application& app = frame::App();
  const krv::ScreenUpdatingOff screen(app);
  const krv::EventsSwitched events(app, app.EnableEvents());  // back as found on every exit
  JobLoadServices& services = InstalledJobLoadServices();
  bool header_written = false;
  try {
    ClearProgramSheets();
    WriteHeaderTexts(*job);
    WriteHob(*job);
    services.RunHobProfile();
    FitHobToothWindow();

    {
      // Off from the zero-E writes through the clears of both drawings.
      const krv::EventsOff drawings(app);
      WriteSheetLists(doc::wsZeroEGeneration, *job, {"disk1", "disk2", "disk3"}, true);
      services.ApplyTwoStageSwitches();
      services.ClearAllGenerationData();
      FitToothWindow(frame::Document(doc::wsZeroEGeneration));
      WriteSheetLists(doc::wsCenteringGeneration, *job, {"disk1C", "disk2C", "disk3C"}, true);
      services.ClearAllCenteringData();
      FitToothWindow(frame::Document(doc::wsCenteringGeneration));
    }

    WriteSheetLists(doc::wsMeasurementInput, *job, {"gearJudgeRange"}, false,
                    [](host::Worksheet& ws) {
                      for (const char* a : {"G5:G11", "G26:G28", "D34:D38", "G34:G38"})
                        ws.Range(a)->ClearContents();
                    });
    WriteSheetLists(doc::wsProfileModification, *job, {"profileAdjust"}, false,
                    [&](host::Worksheet&) { services.ClearProfileResultTable(); });
    WriteSheetLists(doc::wsLeadModification, *job, {"biasAdjust"}, false,
                    [&](host::Worksheet&) { services.ClearMeasurementData(); });
    WriteSheetLists(doc::wsAdjustNcOutput, *job, {"makeProgram"}, false);
    WriteSheetLists(doc::wsDbLink, *job,
                    {"programInfo", "process", "coordProg", "toolN", "offsetN", "rotation", "feed"},
                    false, [&](host::Worksheet& ws) { ws.Range("K16")->SetValue(job->machine); });
    const std::vector<std::string>& info = job->lists[ListIndex("programInfo")];
    frame::Document(doc::wsMenu)->OLEObjects("CheckBox1")->Object()->SetValue(
        krv::Value(TrueAsTextOrBoolean(info[4]) || TrueAsTextOrBoolean(info[5])));

    WriteHeaderIds(job->id, *job);
    header_written = true;
    frame::Document(doc::wsHobGeneration)->Select();
    services.UpdateThicknessLabels();
  } catch (const krv::RuntimeError&) {
    if (!header_written) ClearHeaderIds();
    throw;
  }
  app.SetScreenUpdating(true);
  FillJobList();
  if (!job->missing.empty())
    frame::MsgBox(NotRestoredMessage(id, job->missing), host::vbOKOnly + host::vbExclamation);
}

// ---- the sibling product's list ---------------------------------------------------------

void ShowTzbListBanner() {
  const host::WorksheetRef ws = frame::Document(doc::wsJobList);
  ws->OLEObjects("CommandButton1")->Object()->SetCaption(std::string(kSiblingCaption));
  krv::Unprotected unprotected(*ws);
  const host::RangeRef banner = ws->Range("G6:H7");
  banner->SetValue(krv::Value(kSiblingBanner));
  const host::BorderRef border = banner->Borders();
  border->SetLineStyle(host::xlContinuous);
  border->SetWeight(host::xlThick);
  border->SetColorIndex(3);
  banner->Interior()->SetColorIndex(6);
  unprotected.Protect();
}

void FillTzbCustomerList() { FillCustomersFrom("ALL_DATA"); }

void FillTzbJobList() {
  navigation.tzbListAbort = 0;
  const JobListBlock list = ReadJobList("ALL_DATA");
  WriteJobList(list);
  if (list.rows > 0) {
    SortJobListByUpdateTime();
    FillTzbCustomerList();
  }
  ShowTzbListBanner();
}

void GetSelectedTzbJobId(int32_t& id) { SelectedJobId(id, navigation.tzbListAbort); }

void LoadTzbJob() {
  const int32_t id = SelectedId(navigation.tzbListAbort);
  if (id == 0) return;
  if (!OfferSave()) return;
  const std::optional<StoredJob> job = ReadStoredJob("ALL_DATA", id, 1);
  if (!job) return;

  host::Application& app = frame::App();
  const krv::ScreenUpdatingOff screen(app);
  const krv::EventsSwitched events(app, app.EnableEvents());
  JobLoadServices& services = InstalledJobLoadServices();
  bool header_written = false;
  try {
    ClearProgramSheets();
    WriteHeaderTexts(*job);
    WriteHob(*job);
    frame::Document(doc::wsHobGeneration)->Select();
    services.RunHobProfile();
    FitHobToothWindow();
    services.ClearAllGenerationData();
    FitToothWindow(frame::Document(doc::wsZeroEGeneration));
    services.ClearAllCenteringData();
    FitToothWindow(frame::Document(doc::wsCenteringGeneration));
    // Without its ID: the next save stores the job as a new row of this product's table.
    WriteHeaderIds(krv::Value(""), *job);
    header_written = true;
    frame::Document(doc::wsHobGeneration)->Select();
  } catch (const krv::RuntimeError&) {
    if (!header_written) ClearHeaderIds();
    throw;
  }
  app.SetScreenUpdating(true);
  app.SetEnableEvents(true);
  FillTzbJobList();
}

}  // namespace krv::archive
