// Every kind of statement the program runs, with texts that would break a statement written
// with its values pasted in: each changes or reads only the row it names.
#include <gtest/gtest.h>

#include <algorithm>

#include "database/Statements.h"
#include "host/Database.h"
#include "provider/Provider.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/Assertions.h"

namespace {

using krv::Value;
using krv::host::Statement;
using Rows = std::vector<std::vector<std::string>>;

// Names that differ only by quotes, case or an injected condition.
const std::vector<std::string> kNames = {"x' OR 'a'='a", "O'Brien", "plain", "o'brien",
                                         "X' OR 'A'='A", "x"};

// Each test gets a database with the four program tables, each holding one row per name in kNames,
// inserted in that order. The job tables' IDs therefore run from 1 to 6 in kNames order.
class StatementShapes : public krv::test::TempDatabase {
 protected:
  void SetUp() override {
    // The base SetUp must run first: it makes the folder and the empty database file that Connect
    // opens.
    TempDatabase::SetUp();
    c_ = Connect();
    for (const char* ddl : {krv::test::kCreatePostProgramKrvE, krv::test::kCreateEndmil,
                            krv::test::kCreateAllDataKrvE, krv::test::kCreateAllData})
      c_->Execute(ddl);
    // noseR and topland get 0.5, 0.75, … 1.75, one value per row, so every row starts distinct.
    // The EndMill test later sets them to 0.4 and 0.1 in every row.
    double r = 0.5;
    for (const auto& name : kNames) {
      // Every value is bound as a parameter, so names with quotes are stored exactly as they
      // stand.
      c_->Execute({"INSERT INTO POST_PROGRAM_KRV_E(POST_NAME, BEGINING_OF_PROGRAM) VALUES(?, ?)",
                   {Value(name), Value("O6031")}});
      c_->Execute({"INSERT INTO ENDMIL(model, type, maker, noseR, topland) VALUES(?, ?, ?, ?, ?)",
                   {Value(name), Value(name), Value(name), Value(r), Value(r)}});
      r += 0.25;
      // Both job tables get the same date and name, so ALL_DATA can be checked as untouched after
      // statements on ALL_DATA_KRV_E.
      for (const char* table : {"ALL_DATA_KRV_E", "ALL_DATA"})
        c_->Execute({"INSERT INTO " + std::string(table) +
                         "(createdDate, customerName, productionNum) VALUES(?, ?, ?)",
                     {Value::Date(45413.0), Value(name), Value(name)}});
    }
  }

  // Every row of a table in stored order, every value in its display form.
  Rows All(const std::string& table) {
    // Ordering by rowid keeps the comparison in ExpectOnlyRow independent of how the provider
    // returns rows. Values are turned into display strings, so rows compare as plain text.
    Rows rows;
    const auto rs = c_->Execute("SELECT * FROM " + table + " ORDER BY rowid");
    for (; !rs->Eof(); rs->MoveNext()) {
      std::vector<std::string> row;
      for (int32_t i = 0; i < rs->FieldCount(); ++i)
        row.push_back(krv::database::DisplayValue(rs->Fields(i)->Value()));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // Runs `s`, expects `affected` rows, and no change in any row whose column `key` differs
  // from `display_key` (the display form of the row's key).
  void ExpectOnlyRow(const std::string& table, std::size_t key, const std::string& display_key,
                     const Statement& s, int32_t affected) {
    // On failure, the trace shows the statement's display text.
    SCOPED_TRACE(krv::database::DisplayText(s));
    const Rows before = All(table);
    // The count starts at -2, which is neither 0 nor 1. A call that never writes the count
    // therefore fails the check.
    int32_t n = -2;
    c_->Execute(s, &n);
    EXPECT_EQ(n, affected);
    // The lambda takes rows by value and drops each row whose key column equals display_key. The
    // statement may then change or delete that row, but any change, insertion or deletion
    // elsewhere makes the two lists differ. With the key "none", no row is dropped and the whole
    // table must stay as it was.
    auto others = [&](Rows rows) {
      std::erase_if(rows, [&](const auto& row) { return row[key] == display_key; });
      return rows;
    };
    EXPECT_EQ(others(All(table)), others(before));
  }

  // Only the first column is read, in display form, one entry per row.
  std::vector<std::string> Column(const Statement& s) {
    std::vector<std::string> out;
    for (auto rs = c_->Execute(s); !rs->Eof(); rs->MoveNext())
      out.push_back(krv::database::DisplayValue(rs->Fields(0)->Value()));
    return out;
  }

  // The connection opened in SetUp. Every helper and test runs on it.
  krv::host::ConnectionRef c_;
};

// A text value in display form, the form that All and Column give for text columns.
std::string Quoted(const std::string& s) { return krv::database::DisplayValue(Value(s)); }

TEST_F(StatementShapes, PostProcessorTable) {
  // The post list reads every name back unchanged, in stored order.
  std::vector<std::string> quoted;
  for (const auto& n : kNames) quoted.push_back(Quoted(n));
  EXPECT_EQ(Column("SELECT POST_NAME FROM POST_PROGRAM_KRV_E;"), quoted);
  // kNames holds pairs that differ only in case ("O'Brien"/"o'brien", the two injection texts).
  // Each lookup returning one row shows that the match is exact and case-sensitive, and that
  // quotes in the value are never read as SQL.
  for (const auto& name : kNames) {
    SCOPED_TRACE(name);
    // The row lookup of the record editors and of RecordExists.
    EXPECT_EQ(Column({"SELECT * FROM POST_PROGRAM_KRV_E WHERE POST_NAME = ?;", {Value(name)}}),
              std::vector<std::string>{Quoted(name)});
    // A grouped update, an injection text among the values.
    ExpectOnlyRow("POST_PROGRAM_KRV_E", 0, Quoted(name),
                  {"UPDATE POST_PROGRAM_KRV_E SET BEGINING_OF_PROGRAM = ?, PRECALCULATION = ?, "
                   "offset_ROUGH2_1 = ? WHERE POST_NAME = ?;",
                   {Value("T' WHERE 1=1 --"), Value("O6032"), Value(""), Value(name)}},
                  1);
    // true and false are bound to BIT columns and read back as booleans below.
    ExpectOnlyRow("POST_PROGRAM_KRV_E", 0, Quoted(name),
                  {"UPDATE POST_PROGRAM_KRV_E SET PHeadPercent = ?, PEndPercent = ?, "
                   "outputfileO = ?, MPextension = ? WHERE POST_NAME = ?;",
                   {Value(true), Value(false), Value(true), Value("txt"), Value(name)}},
                  1);
    // The result set starts on its only row, so its fields are read without a move.
    const auto row = c_->Execute(
        {"SELECT BEGINING_OF_PROGRAM, offset_ROUGH2_1, PHeadPercent, PEndPercent FROM "
         "POST_PROGRAM_KRV_E WHERE POST_NAME = ?",
         {Value(name)}});
    EXPECT_EQ(row->Fields(0)->Value().AsString(), "T' WHERE 1=1 --");
    EXPECT_EQ(row->Fields(1)->Value().AsString(), "");  // the empty text, not Null
    EXPECT_TRUE(row->Fields(2)->Value().AsBoolean());
    EXPECT_FALSE(row->Fields(3)->Value().AsBoolean());
  }
  // Insert and delete by name.
  const std::string added = "new' ); DROP TABLE ENDMIL; --";
  // The name holds a DROP TABLE. The ENDMIL row count at the end shows it was stored, not run.
  c_->Execute({"INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) VALUES(?);", {Value(added)}});
  EXPECT_EQ(All("POST_PROGRAM_KRV_E").back()[0], Quoted(added));
  // The first two deletes remove rows from SetUp; the third removes the row just added.
  for (const auto& name : {std::string("O'Brien"), std::string("x' OR 'a'='a"), added})
    ExpectOnlyRow("POST_PROGRAM_KRV_E", 0, Quoted(name),
                  {"DELETE FROM POST_PROGRAM_KRV_E WHERE POST_NAME = ?;", {Value(name)}}, 1);
  // 6 rows from SetUp plus 1 inserted, minus 3 deleted, leaves 4.
  EXPECT_EQ(All("POST_PROGRAM_KRV_E").size(), kNames.size() - 2);
  EXPECT_EQ(All("ENDMIL").size(), kNames.size());
}

TEST_F(StatementShapes, EndMillTable) {
  for (const auto& name : kNames) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Column({"SELECT * FROM ENDMIL WHERE model = ?;", {Value(name)}}),
              std::vector<std::string>{Quoted(name)});
    // Each pass updates one row, so after the loop every row has noseR 0.4 and topland 0.1. noseR
    // is given as the text "0.4". The filter below binds the number 0.4 and still finds each row.
    ExpectOnlyRow("ENDMIL", 0, Quoted(name),
                  {"UPDATE ENDMIL SET type = ?, maker = ?, noseR = ?, topland = ?, taperAng = ?, "
                   "cutLength = ?, shoulderAng = ?, shankDia = ?, rotation = ?, feed = ? WHERE "
                   "model = ?;",
                   {Value(name), Value(name), Value("0.4"), Value(0.1), Value(30.0), Value(12.0),
                    Value(90.0), Value(6.0), Value(int32_t{8000}), Value(1200.0), Value(name)}},
                  1);
  }
  // The distinct lists and the filter, with texts that would widen a pasted condition.
  EXPECT_EQ(Column("SELECT DISTINCT noseR FROM ENDMIL ORDER BY noseR;"),
            std::vector<std::string>{"0.4"});
  // The six makers stay distinct even where names differ only in case.
  const auto makers = Column("SELECT DISTINCT maker FROM ENDMIL ORDER BY maker;");
  EXPECT_EQ(makers.size(), kNames.size());  // binary order and comparison: six makers
  EXPECT_TRUE(std::is_sorted(makers.begin(), makers.end()));
  for (const auto& name : kNames)
    EXPECT_EQ(Column({"SELECT model FROM ENDMIL WHERE type = ? AND maker = ? AND noseR = ? AND "
                      "topland = ?;",
                      {Value(name), Value(name), Value(0.4), Value(0.1)}}),
              std::vector<std::string>{Quoted(name)})
        << name;
  // The added row's quoted model and maker must not disturb the deletes that follow, which remove
  // "x" and this row.
  c_->Execute({"INSERT INTO ENDMIL(model, type, maker, noseR, topland) VALUES(?, ?, ?, ?, ?);",
               {Value("n'1"), Value("t"), Value("m'"), Value(1.5), Value(0.2)}});
  for (const auto& name : {std::string("x"), std::string("n'1")})
    ExpectOnlyRow("ENDMIL", 0, Quoted(name), {"DELETE FROM ENDMIL WHERE model = ?;", {Value(name)}},
                  1);
}

TEST_F(StatementShapes, JobTable) {
  // Save of a new job: insert, identity, three updates; values with quotes are stored as
  // they stand and change nothing else.
  c_->BeginTrans();
  // The six rows from SetUp hold IDs 1 to 6, so this row gets 7.
  c_->Execute({"INSERT INTO ALL_DATA_KRV_E(createdDate) VALUES(?);", {Value::Date(45413.5)}});
  const Value id = Scalar(*c_, "SELECT @@IDENTITY");
  ASSERT_EQ(id.AsLong(), static_cast<int32_t>(kNames.size()) + 1);
  // The ID in decimal, the way the ID column appears in All, so ExpectOnlyRow can match it.
  const std::string display_id = std::to_string(id.AsLong());
  // The injection texts and quotes are bound as values. Z gets the text "20", which is read back
  // as the number 20 after the commit.
  ExpectOnlyRow("ALL_DATA_KRV_E", 0, display_id,
                {"UPDATE ALL_DATA_KRV_E SET updateTime = ?, productionNum = ?, customerName = ?, "
                 "partName = ?, partNum = ?, comment = ?, Z = ?, Mn = ?, Pa = ?, Beta = ?, "
                 "Machine = ? WHERE ID = ?;",
                 {Value::Date(45413.5), Value("x' OR 'a'='a"), Value("O'Brien"), Value("p"),
                  Value("q"), Value("it's"), Value("20"), Value("2.5"), Value("20"), Value("0"),
                  Value("M'1"), id}},
                1);
  ExpectOnlyRow("ALL_DATA_KRV_E", 0, display_id,
                {"UPDATE ALL_DATA_KRV_E SET HobGeneration = ?, disk1 = ?, disk2 = ?, disk3 = ?, "
                 "disk1C = ?, disk2C = ?, disk3C = ? WHERE ID = ?;",
                 {Value("1,2,'3"), Value(""), Value(""), Value(""), Value(""), Value(""),
                  Value(""), id}},
                1);
  // feed holds a DELETE FROM ALL_DATA text. ALL_DATA keeping all six rows below shows it was
  // stored, not run.
  ExpectOnlyRow("ALL_DATA_KRV_E", 0, display_id,
                {"UPDATE ALL_DATA_KRV_E SET gearJudgeRange = ?, profileAdjust = ?, biasAdjust = "
                 "?, makeProgram = ?, programInfo = ?, process = ?, coordProg = ?, toolN = ?, "
                 "offsetN = ?, rotation = ?, feed = ? WHERE ID = ?;",
                 {Value(""), Value(""), Value(""), Value(""), Value(",,,a"), Value(",,,,,,,,,"),
                  Value(""), Value(""), Value(""), Value(""), Value("x'); DELETE FROM ALL_DATA;"),
                  id}},
                1);
  c_->CommitTrans();
  // The columns are then looked up in a different case ("z", "hobGeneration") from the table
  // definition.
  const auto row = c_->Execute({"SELECT * FROM ALL_DATA_KRV_E WHERE ID = ?;", {id}});
  EXPECT_EQ(row->Fields("customerName")->Value().AsString(), "O'Brien");
  EXPECT_EQ(row->Fields("z")->Value().AsDouble(), 20.0);
  EXPECT_EQ(row->Fields("hobGeneration")->Value().AsString(), "1,2,'3");
  EXPECT_EQ(row->Fields("updateTime")->Value().AsDate(), 45413.5);
  EXPECT_EQ(All("ALL_DATA").size(), kNames.size());

  // The customer list: each distinct text once, quotes intact.
  const auto customers = Column("SELECT DISTINCT customerName FROM ALL_DATA_KRV_E;");
  // Seven rows but six distinct names, because the new job's "O'Brien" repeats the one from SetUp.
  EXPECT_EQ(customers.size(), kNames.size());  // "O'Brien" is there already
  // Delete by id, and the reads of the sibling table.
  ExpectOnlyRow("ALL_DATA_KRV_E", 0, "2", {"DELETE FROM ALL_DATA_KRV_E WHERE id = ?;",
                                          {Value(int32_t{2})}},
                1);
  // ALL_DATA was filled in kNames order, so ID i holds kNames[i - 1].
  for (int32_t i = 1; i <= static_cast<int32_t>(kNames.size()); ++i) {
    const auto rs = c_->Execute({"SELECT * FROM ALL_DATA WHERE ID = ?;", {Value(i)}});
    EXPECT_EQ(rs->Fields("id")->Value().AsLong(), i);
    EXPECT_EQ(rs->Fields("customerName")->Value().AsString(), kNames[static_cast<std::size_t>(i - 1)]);
  }
  EXPECT_EQ(Column("SELECT DISTINCT customerName FROM ALL_DATA;").size(), kNames.size());
}

// Neither key matches a row: ID 99 is not among 1 to 6, and "X" differs in case from "x". So 0
// rows are affected and each table stays whole.
TEST_F(StatementShapes, UpdateOfAMissingRowChangesNothing) {
  ExpectOnlyRow("ALL_DATA_KRV_E", 0, "none",
                {"UPDATE ALL_DATA_KRV_E SET comment = ? WHERE ID = ?;",
                 {Value("c"), Value(int32_t{99})}},
                0);
  ExpectOnlyRow("POST_PROGRAM_KRV_E", 0, "none",
                {"UPDATE POST_PROGRAM_KRV_E SET NCdevice = ? WHERE POST_NAME = ?;",
                 {Value("c"), Value("X")}},
                0);
}

}  // namespace
