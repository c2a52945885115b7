/*
 * Builds the CREATE TABLE statements of the two tables from constant column lists, answers whether
 * a table or a settings row exists, and runs the four set-up actions: the two table creations and
 * the two master post-processor rows. Each action runs inside WithSetupHandler, whose
 * ActionStatement empties sqlText for the action and whose catch rolls back, closes and reports.
 * An action first runs its checks, TableExists on a catalogue connection of its own and
 * RecordExists on the shared connection opened and closed again, and only then opens the shared
 * connection for its own statements. A master row is written as one INSERT of its name and one
 * UPDATE per column group, all in one transaction.
 */
#include "database/DbSetup.h"

#include <charconv>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "database/DbConnection.h"
#include "database/Statements.h"
#include "frame/Documents.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "host/Constants.h"
#include "host/Database.h"
#include "host/Range.h"
#include "host/Worksheet.h"
#include "runtime/Convert.h"
#include "runtime/Errors.h"
#include "runtime/Text.h"

namespace krv::database {
namespace {

// The table names as the statements and the catalogue check use them; DeclaredTextLength picks a
// column list only when the table equals one of these exactly.
constexpr std::string_view kPostTable = "POST_PROGRAM_KRV_E";
constexpr std::string_view kDataTable = "ALL_DATA_KRV_E";

// One column of a CREATE TABLE: its name, and the type text written after it verbatim.
struct ColumnDefinition {
  std::string_view name;
  std::string_view type;
};

constexpr std::string_view kText254 = "TEXT(254)";

// The settings table in column order; every column but the three BIT switches is TEXT(254), so
// DeclaredTextLength gives 254 for those and 0 for the switches.
constexpr ColumnDefinition kPostColumns[] = {
    {"POST_NAME", kText254},
    {"BEGINING_OF_PROGRAM", kText254},
    {"BEGINING_OF_PROCESSING", kText254},
    {"END_OF_PROCESSING", kText254},
    {"END_OF_PROGRAM", kText254},
    {"PRECALCULATION", kText254},
    {"TOOTH_PROCESS_SEQUENCE_DECISION", kText254},
    {"coordP_ROUGH2", kText254},
    {"coordP_ROUGH1", kText254},
    {"coordP_FINISH_L", kText254},
    {"coordP_FINISH_R", kText254},
    {"tool_ROUGH2_1", kText254},
    {"tool_ROUGH1_1", kText254},
    {"tool_FINISH_1", kText254},
    {"offset_ROUGH2_1", kText254},
    {"offset_ROUGH1_1", kText254},
    {"offset_FINISH_1", kText254},
    {"tool_ROUGH2_2", kText254},
    {"tool_ROUGH1_2", kText254},
    {"tool_FINISH_2", kText254},
    {"offset_ROUGH2_2", kText254},
    {"offset_ROUGH1_2", kText254},
    {"offset_FINISH_2", kText254},
    {"mainPNum", kText254},
    {"processPNum2LH", kText254},
    {"processPNum2RH", kText254},
    {"processPNum1LHL", kText254},
    {"processPNum1LHR", kText254},
    {"processPNum1RHL", kText254},
    {"processPNum1RHR", kText254},
    {"PHeadPercent", "BIT"},
    {"PEndPercent", "BIT"},
    {"outputfileO", "BIT"},
    {"MPextension", kText254},
    {"SPextension", kText254},
    {"NCdevice", kText254},
    {"Macro_V", kText254},
};

// TEXT without a length holds the job archive's comma-joined lists of cell values.
constexpr ColumnDefinition kDataColumns[] = {
    {"ID", "COUNTER PRIMARY KEY"},
    {"createdDate", "DATETIME"},
    {"updateTime", "DATETIME"},
    {"productionNum", kText254},
    {"customerName", kText254},
    {"partName", kText254},
    {"partNum", kText254},
    {"comment", kText254},
    {"Z", "DOUBLE"},
    {"Mn", "DOUBLE"},
    {"Pa", "DOUBLE"},
    {"Beta", "DOUBLE"},
    {"Machine", kText254},
    {"HobGeneration", "TEXT"},
    {"disk1", "TEXT"},
    {"disk2", "TEXT"},
    {"disk3", "TEXT"},
    {"disk1C", "TEXT"},
    {"disk2C", "TEXT"},
    {"disk3C", "TEXT"},
    {"gearJudgeRange", "TEXT"},
    {"profileAdjust", "TEXT"},
    {"biasAdjust", "TEXT"},
    {"makeProgram", "TEXT"},
    {"programInfo", "TEXT"},
    {"process", "TEXT"},
    {"coordProg", "TEXT"},
    {"toolN", "TEXT"},
    {"offsetN", "TEXT"},
    {"rotation", "TEXT"},
    {"feed", "TEXT"},
};

// Writes each column as name, blank and type, separated by a comma and a blank, with names
// unbracketed; e.g. the columns (POST_NAME, TEXT(254)) and (PHeadPercent, BIT) give CREATE TABLE
// POST_PROGRAM_KRV_E(POST_NAME TEXT(254), PHeadPercent BIT);
std::string CreateTableSql(std::string_view table, std::span<const ColumnDefinition> columns) {
  std::string sql = "CREATE TABLE " + std::string(table) + "(";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += std::string(columns[i].name) + " " + std::string(columns[i].type);
  }
  return sql + ");";
}

constexpr const char* kLineBreak = "\r\n";

/// The handler of every set-up action, from its first check to its close: whatever stops it
/// (a file that is missing, locked, read-only or no database, an empty path cell, a statement
/// that fails) rolls back and closes what it opened and is shown in a box, its text (which
/// names the file) and the action's statement, if it built one, printed. The action's export
/// would end it without a word.
template <class Body>
void WithSetupHandler(Body&& body) {
  // Declared before the try, so sqlText stays empty while the body runs and the catch reports only
  // a statement this action built; its destructor runs after the catch.
  const ActionStatement statement;
  try {
    body();
  } catch (const krv::RuntimeError& e) {
    // The rollback and close come before the box, so no connection is left open while the message
    // waits for the user.
    RollBackAndClose();
    ReportDatabaseError(e);
  }
}

// The common body of both table creations: `kind` names the database for the catalogue check and
// `open` must open the same one, without a recordset, for the CREATE TABLE.
void CreateTable(std::string_view kind, std::string_view table, std::string_view ready_message,
                 void (*open)(bool&), std::string sql) {
  WithSetupHandler([&] {
    // An existing table ends the action with a notice before anything is opened, so nothing needs
    // closing.
    if (TableExists(std::string(kind), std::string(table))) {
      frame::MsgBox(std::string(ready_message), host::vbOKOnly);
      return;
    }
    bool without_rs = false;
    open(without_rs);
    DbConnectionModule& m = db_connection;
    // The statement goes into sqlText before it runs, so a failing Execute is reported with it.
    m.sqlText = std::move(sql);
    frame::DebugPrint(m.sqlText);
    m.dbConnection->Execute(host::Statement(m.sqlText));
    // The success box is shown before CloseDb, while the shared connection is still open.
    frame::MsgBox(std::string(kTableAddedMessage), host::vbOKOnly);
    CloseDb(without_rs);
  });
}

// ---- Master rows ---------------------------------------------------------------------------

/// One assignment of a group UPDATE.
struct MasterValue {
  std::string_view column;
  krv::Value value;
};

// A master row: its POST_NAME and five groups of column assignments, each group written by one
// UPDATE in the order listed.
struct MasterPost {
  std::string_view name;
  std::vector<std::vector<MasterValue>> groups;  // groups 1 to 5, columns in their order
};

// Wraps a text as a string Value, the form every bound text parameter takes here.
krv::Value Text(std::string_view s) { return krv::Value(std::string(s)); }

/// Groups 1, 2 and 4 (program numbers), shared by both masters.
std::vector<MasterValue> ProgramNumbers() {
  return {{"BEGINING_OF_PROGRAM", Text("O6031")},
          {"PRECALCULATION", Text("O6032")},
          {"BEGINING_OF_PROCESSING", Text("O6033")},
          {"TOOTH_PROCESS_SEQUENCE_DECISION", Text("O6034")},
          {"END_OF_PROCESSING", Text("O6035")},
          {"END_OF_PROGRAM", Text("O6036")}};
}
std::vector<MasterValue> CoordinatePrograms() {
  return {{"coordP_ROUGH2", Text("O6014")},
          {"coordP_ROUGH1", Text("O6013")},
          {"coordP_FINISH_L", Text("O6011")},
          {"coordP_FINISH_R", Text("O6012")},
          {"mainPNum", Text("O6000")}};
}
std::vector<MasterValue> ProcessPrograms() {
  return {{"processPNum2LH", Text("O6044")},  {"processPNum2RH", Text("O6045")},
          {"processPNum1LHL", Text("O6052")}, {"processPNum1LHR", Text("O6053")},
          {"processPNum1RHL", Text("O6055")}, {"processPNum1RHR", Text("O6056")}};
}

/// Group 3: the tool and offset words of tool sets 1 and 2, in the order rough 2, rough 1,
/// finishing; `tools` and `offsets` hold set 1 then set 2.
std::vector<MasterValue> ToolWords(const std::string_view (&tools)[6],
                                   const std::string_view (&offsets)[6]) {
  // Indices 0 to 2 of `tools` and `offsets` go to the _1 columns and 3 to 5 to the _2 columns;
  // e.g. the FANUC master's tools[0], T1003, becomes tool_ROUGH2_1 and tools[3], T1006,
  // tool_ROUGH2_2.
  return {{"tool_ROUGH2_1", Text(tools[0])},     {"tool_ROUGH1_1", Text(tools[1])},
          {"tool_FINISH_1", Text(tools[2])},     {"offset_ROUGH2_1", Text(offsets[0])},
          {"offset_ROUGH1_1", Text(offsets[1])}, {"offset_FINISH_1", Text(offsets[2])},
          {"tool_ROUGH2_2", Text(tools[3])},     {"tool_ROUGH1_2", Text(tools[4])},
          {"tool_FINISH_2", Text(tools[5])},     {"offset_ROUGH2_2", Text(offsets[3])},
          {"offset_ROUGH1_2", Text(offsets[4])}, {"offset_FINISH_2", Text(offsets[5])}};
}

/// Group 5: the three switches, the two extensions, the controller text and the macro set.
std::vector<MasterValue> OutputSettings(bool switches, std::string_view extension) {
  // One Boolean sets all three switches and one extension fills both MPextension and SPextension;
  // NCdevice and Macro_V are the same text for both masters.
  return {{"PHeadPercent", krv::Value(switches)}, {"PEndPercent", krv::Value(switches)},
          {"outputfileO", krv::Value(switches)},  {"MPextension", Text(extension)},
          {"SPextension", Text(extension)},       {"NCdevice", Text("FANUC MELDAS")},
          {"Macro_V", Text("デフォルト")}};
}

// The FANUC master: switches on, extension txt, set 1 using T1003, T1002, T1001 with H3, H2, H1
// for rough 2, rough 1 and finishing, and set 2 using T1006 to T1004 with H6 to H4.
MasterPost FanucMaster() {
  constexpr std::string_view tools[6] = {"T1003", "T1002", "T1001", "T1006", "T1005", "T1004"};
  constexpr std::string_view offsets[6] = {"H3", "H2", "H1", "H6", "H5", "H4"};
  // ProcessPrograms is placed fourth, after the tool words, which makes it group 4 of
  // MasterPost::groups.
  return {kFanucMasterName,
          {ProgramNumbers(), CoordinatePrograms(), ToolWords(tools, offsets), ProcessPrograms(),
           OutputSettings(true, "txt")}};
}

// The MELDAS master: switches off, extension EIA, tools T3.01 to T1.01 and T6.01 to T4.01 in the
// same order, and every offset column written as an empty text.
MasterPost MeldasMaster() {
  constexpr std::string_view tools[6] = {"T3.01", "T2.01", "T1.01", "T6.01", "T5.01", "T4.01"};
  constexpr std::string_view offsets[6] = {"", "", "", "", "", ""};
  return {kMeldasMasterName,
          {ProgramNumbers(), CoordinatePrograms(), ToolWords(tools, offsets), ProcessPrograms(),
           OutputSettings(false, "EIA")}};
}

/// UPDATE POST_PROGRAM_KRV_E SET a = ?, b = ? WHERE POST_NAME = ?; with the group's values
/// and the name bound, in that order.
host::Statement GroupUpdate(const std::vector<MasterValue>& group, std::string_view name) {
  host::Statement s("UPDATE POST_PROGRAM_KRV_E SET ");
  for (std::size_t i = 0; i < group.size(); ++i) {
    // Column names go into the text unbracketed while every value is bound, so a group of n
    // columns gives n + 1 parameters with the name last; e.g. group 5 gives seven assignments and
    // eight parameters.
    if (i > 0) s.text += ", ";
    s.text += std::string(group[i].column) + " = ?";
    s.params.push_back(group[i].value);
  }
  s.text += " WHERE POST_NAME = ?;";
  s.params.push_back(Text(name));
  return s;
}

// Records the statement's printed form in sqlText before running it, so a statement that fails
// inside the transaction is the one the handler reports.
void Execute(const host::Statement& s) {
  DbConnectionModule& m = db_connection;
  m.sqlText = DisplayText(s);
  m.dbConnection->Execute(s);
}

// A failure after BeginTrans and before CommitTrans leaves the transaction open, and the handler's
// RollBackAndClose undoes the INSERT and any UPDATE already run.
void AddMasterPost(const MasterPost& master) {
  const std::string name(master.name);
  WithSetupHandler([&] {
    if (!TableExists("POST", std::string(kPostTable))) {
      frame::MsgBox(std::string(kNoPostTableMessage), host::vbOKOnly);
      return;
    }
    // RecordExists has already shown its own message when the row exists, so the action only
    // returns.
    if (RecordExists(std::string(kPostTable), "POST_NAME", name)) return;
    bool without_rs = false;
    OpenSettingsDb(without_rs);
    DbConnectionModule& m = db_connection;
    m.dbConnection->BeginTrans();
    // The row is first created with its name alone; each group's UPDATE then finds it by
    // POST_NAME, so this INSERT must come first.
    Execute({"INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) VALUES(?);", {Text(name)}});
    for (const auto& group : master.groups) Execute(GroupUpdate(group, name));
    m.dbConnection->CommitTrans();
    CloseDb(without_rs);
    // The confirmation comes after CloseDb, with the connection already closed.
    frame::MsgBox("データベースに 「" + name + "」 を追加しました。", host::vbOKOnly);
  });
}

}  // namespace

std::string CreatePostTableSql() { return CreateTableSql(kPostTable, kPostColumns); }
std::string CreateAllDataTableSql() { return CreateTableSql(kDataTable, kDataColumns); }

// Finds the column, ignoring ASCII case, in the list of the exactly named table and parses the
// digits between TEXT( and the closing parenthesis; e.g. TEXT(254) gives 254, while TEXT, DOUBLE
// or BIT leave length at 0, and an unknown table leaves the span empty so the loop returns nothing
// but 0.
int32_t DeclaredTextLength(std::string_view table, std::string_view column) {
  std::span<const ColumnDefinition> columns;
  if (table == kPostTable) columns = kPostColumns;
  else if (table == kDataTable) columns = kDataColumns;
  constexpr std::string_view kText = "TEXT(";
  for (const ColumnDefinition& c : columns) {
    if (!krv::EqualsIgnoringAsciiCase(c.name, column)) continue;
    int32_t length = 0;
    if (c.type.starts_with(kText) && c.type.ends_with(')'))
      std::from_chars(c.type.data() + kText.size(), c.type.data() + c.type.size() - 1, length);
    // The first column whose name matches decides the result.
    return length;
  }
  return 0;
}

bool SameTableName(std::string_view a, std::string_view b) noexcept {
  return krv::EqualsIgnoringAsciiCase(a, b);
}

bool TableExists(const std::string& dbKind, const std::string& tableName) {
  std::string path;
  // Only the two known kinds read a path cell, so the blank check applies to them alone.
  if (dbKind == "POST" || dbKind == "DATA") {
    const int16_t row = dbKind == "POST" ? kSettingsPathRow : kMachiningPathRow;
    const host::WorksheetRef menu = frame::Document(frame::doc::wsMenu);
    path = krv::ToText(menu->Cells(row, kPathColumn)->GetValue());
    // The provider would only say that its connection text names no file, or for blanks that
    // there is no file of that name: a cell of blanks is as empty as OpenSettingsDb takes it.
    if (krv::IsBlankText(path))
      throw krv::RuntimeError(host::dberr::kProvider, NoDatabaseChosenMessage(menu->Name(), row));
  }
  // The catalogue and the table object are held through their as-new accessors and released
  // at the end, whichever way the walk ends; releasing the catalogue closes its connection.
  krv::ObjectRef catalog_object;
  // Lives outside the loop, so each listed table replaces the one held before and the last is
  // released when the function returns.
  krv::ObjectRef table_object;
  // Obtains the catalogue through catalog_object; anything that is no Catalog raises a type
  // mismatch.
  auto catalog = std::dynamic_pointer_cast<host::Catalog>(
      frame::AutoInstance(catalog_object, frame::kProviderCatalog));
  if (!catalog) throw krv::RuntimeError(krv::err::kTypeMismatch);
  // Connects the catalogue through ConnectionText(path), the same connection text the shared opens
  // use.
  catalog->SetActiveConnection(ConnectionText(path));
  bool found = false;
  for (host::TableRef listed : catalog->Tables()) {
    table_object = std::move(listed);
    auto table = std::dynamic_pointer_cast<host::Table>(
        frame::AutoInstance(table_object, frame::kProviderTable));
    if (!table) throw krv::RuntimeError(krv::err::kTypeMismatch);
    // Entries of another type, such as views, are skipped; the first matching table ends the walk.
    if (table->Type() == "TABLE" && SameTableName(table->Name(), tableName)) {
      found = true;
      break;
    }
  }
  return found;
}

void CreatePostTable() {
  CreateTable("POST", kPostTable, kPostTableReadyMessage, &OpenSettingsDb, CreatePostTableSql());
}

void CreateAllDataTable() {
  CreateTable("DATA", kDataTable, kDataTableReadyMessage, &OpenMachiningDb,
              CreateAllDataTableSql());
}

// Always opens the settings database with a recordset, whatever the table, binds fieldValue to the
// single placeholder, and closes the connection before the message.
bool RecordExists(const std::string& tableName, const std::string& fieldName,
                  const std::string& fieldValue) {
  // Names go into the text unquoted, so they are checked before anything is opened and a bad name
  // leaves no connection open.
  CheckColumn(tableName, fieldName);
  bool with_rs = true;
  OpenSettingsDb(with_rs);
  DbConnectionModule& m = db_connection;
  const host::Statement s("SELECT * FROM " + tableName + " WHERE " + fieldName + " = ?;",
                          {krv::Value(fieldValue)});
  m.sqlText = DisplayText(s);
  m.dbRecordset->Open(s, m.dbConnection);
  // A freshly opened recordset with both Bof and Eof true holds no rows.
  const bool empty = m.dbRecordset->Bof() && m.dbRecordset->Eof();
  CloseDb(with_rs);
  if (empty) return false;
  frame::MsgBox("「" + fieldValue + "」は既にデータベースにあります。" + kLineBreak +
                    "処理を中止します。",
                host::vbOKOnly);
  return true;
}

void AddFanucMasterPost() { AddMasterPost(FanucMaster()); }

void AddMeldasMasterPost() { AddMasterPost(MeldasMaster()); }

}  // namespace krv::database
