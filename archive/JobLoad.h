// archive/JobLoad.h: the load of a saved job back into the workbook (module JobList), the
// sibling product's list and load (module NavigationModule), the one-tooth chart window, and
// the services of the hob, generation and modification sheets that the load calls.
//
// A load reads the row, splits every list and checks it before it writes any cell: a missing
// row shows
//   "ID : <id> を読み込めません（ID）。" CR LF "処理を中止します。"
// a list whose element count is none of the counts of the layouts this program has written
// (archive/JobRecord.h: a short list, or a stray comma that would shift every later element)
//   "ID : <id> を読み込めません（列 <column> の要素数 <n> は、このプログラムが保存する要素数
//   <a>、<b> のどれでもありません）。" CR LF "処理を中止します。" (one count: "… <a> ではありません）。")
// a check box's element other than "True" or "False"
//   "ID : <id> を読み込めません（列 <column>（要素 <k>、「<tab>」チェックボックス「<caption>」） の
//   「<element>」は True でも False でもありません）。" CR LF "処理を中止します。"
// and nothing is written. Before the row is read, the database measures every field the load
// writes: a text longer than its cells hold (32,767 characters a cell; a list, its cells and the
// commas between them) is refused without being read,
//   "ID : <id> を読み込めません（テーブル <table>、列 <column> の <n> 文字は、書き込むセルに入る
//   <limit> 文字を超えています）。" CR LF "処理を中止します。"
// and a field the database cannot measure raises with its column and ID; an element of a list
// longer than its cell is refused the same way after the read, naming the element and its cell
// ("列 <column>（要素 <k>、「<tab>」<cell>） の <n> 文字は…"), before any cell is written. A list of
// an earlier layout (archive/JobRecord.h) loads; the cells it lacks are cleared, and after the
// load one box (OK, exclamation) names them:
//   "ID : <id> の保存データに無い次のセルを空欄にしました。" CR LF
//   "「<tab>」<cells>" CR LF ... (one line per sheet, "C13", "G15:G22、G25:G26", an unticked
//   check box as "チェックボックス「<caption>」（オフ）") CR LF kEnterNotRestored.
// The load empties the main and coordinate program sheets first (their protection as found),
// so that no export writes another job's programs under the loaded one.
// Each list element is written back as the value whose stored text it is (a number, a truth
// value, a date; "" an empty cell), any other element as the text it is, and into the cells the
// NC output form fills with its boxes' texts always as the text it is (archive/JobRecord.h); a
// Null field is an empty cell. The header C2:C4 is written last: an error after the first write
// clears C2:C4, so that a later save stores a new row instead of overwriting a stored job with a
// mixture. Screen updating, events and the protection of each sheet written come back on every
// exit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/Fwd.h"

namespace krv::archive {

/// What the load needs of the hob design, the generation drawings and the flank
/// modification. Installed by the subsystems that provide them (or a test); while none is
/// installed, every call raises 91 naming the service.
class JobLoadServices {
 public:
  virtual ~JobLoadServices() = default;
  /// Recalculates and redraws the hob generation drawing; switches screen updating and
  /// events on when it ends.
  virtual void RunHobProfile() = 0;
  /// The thickness labels of the hob sheet after its kind C9.
  virtual void UpdateThicknessLabels() = 0;
  /// Clears the zero-E drawing's points and coordinates.
  virtual void ClearAllGenerationData() = 0;
  /// Clears the tooth-alignment drawing's points and coordinates.
  virtual void ClearAllCenteringData() = 0;
  /// Clears the profile modification's result table.
  virtual void ClearProfileResultTable() = 0;
  /// Clears the measurement data sheet.
  virtual void ClearMeasurementData() = 0;
  /// Rows 25 and 26 of each process column of the zero-E drawing formatted and locked for
  /// its two-stage switch in row 22 (C22:E22), as the sheet's change handler does when the
  /// switch is typed: the load writes the switches with events off.
  virtual void ApplyTwoStageSwitches() = 0;
};
JobLoadServices& InstalledJobLoadServices() noexcept;
/// Installs `services` (not owned); nullptr restores the stand-in. Returns the one before.
JobLoadServices* InstallJobLoadServices(JobLoadServices* services) noexcept;

/// The one-tooth window of a gear of z teeth, tip diameter da and root diameter df.
struct ToothWindow {
  int32_t y_min, y_max, x_min, x_max;
};
/// w = the larger of whole(ra · tan(π / z)) + 1 and round(whole((da − df) / 2) / 2 + 2)
/// (halves to even); y from whole(df / 2) − 1 up 2w, x from −w to w; when the room above the
/// tip radius, v = yMax − (whole(ra) + 1), exceeds 3, the window moves down by whole(v / 3).
/// z = 0 raises 11; a limit beyond the 32-bit range (a diameter of billions of mm) raises 6.
ToothWindow ToothWindowOf(int32_t z, double da, double df);
/// Sets that window (from wsHobGeneration C5, C13, S11) on chart 1 of `sheet`, the sheet
/// unprotected around it and protected again without options.
void FitToothWindow(const host::WorksheetRef& sheet);
/// Selects wsHobGeneration and fits its chart 1.
void FitHobToothWindow();

/// LoadJob: the job of the selected row of the own list, after the save question.
void LoadJob();

/// Module NavigationModule: the sibling list's abort flag (16-bit, True = -1).
struct NavigationModuleState {
  int16_t tzbListAbort = 0;
  void init() {}
  void term() { *this = {}; }
  void reset() { *this = {}; }
};
extern NavigationModuleState navigation;

/// The sibling list from ALL_DATA: the rows, sort and customers, then the sibling banner.
void FillTzbJobList();
void FillTzbCustomerList();
/// CommandButton1 captioned "KRV_Eデータリストの呼出", the banner G6:H7 "TZBデータリストを選択中"
/// with a thick red border and yellow fill.
void ShowTzbListBanner();
/// GetSelectedJobId with the sibling flag.
void GetSelectedTzbJobId(int32_t& id);
/// LoadTzbJob: the header and the gear and hob data of the selected sibling job, without its
/// ID (the next save stores a new row); the drawings' generated data and the program sheets
/// cleared.
void LoadTzbJob();

inline constexpr std::string_view kSaveQuestion = "データベースに現在のデータを保存しますか？";
inline constexpr std::string_view kEnterNotRestored =
    "値を入力してから、NCプログラムを作成して下さい。";

}  // namespace krv::archive
