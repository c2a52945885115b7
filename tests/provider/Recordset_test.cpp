/*
 * Checks the provider's recordset over a fixture table ENDMIL holding three rows. The tests read
 * the rows in order through fields looked up by name or index, and check the errors for reading
 * past the end, for unknown names and indexes, and for a closed recordset. They also cover an
 * empty result, the errors of Open, closing through the connection, and that an open recordset
 * does not block another connection's write.
 */
#include <gtest/gtest.h>

#include "host/Database.h"
#include "provider/Provider.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/Assertions.h"

namespace {

using krv::Value;
namespace dberr = krv::host::dberr;
namespace provider = krv::provider;

class Recordset : public krv::test::TempDatabase {
 protected:
  // Every test starts with the rows E1, E2 and E3, inserted in that order, each with noseR 0.5;
  // the read test relies on that order.
  void SetUp() override {
    TempDatabase::SetUp();
    c_ = Connect();
    c_->Execute(krv::test::kCreateEndmil);
    for (const char* model : {"E1", "E2", "E3"})
      c_->Execute({"INSERT INTO ENDMIL(model, noseR) VALUES(?, ?)", {Value(model), Value(0.5)}});
  }
  krv::host::ConnectionRef c_;
};

TEST_F(Recordset, ReadsRowsInOrderByNameAndIndex) {
  auto rs = provider::NewRecordset();
  rs->Open("SELECT * FROM ENDMIL;", c_);
  EXPECT_FALSE(rs->Bof());
  // The table has 11 columns, so valid indexes run from 0 to 10; the indexes 11 and -1 used below
  // are out of range.
  EXPECT_EQ(rs->FieldCount(), 11);
  const auto model = rs->Fields("MODEL");  // names without regard to ASCII case
  EXPECT_EQ(model->Name(), "model");
  std::vector<std::string> read;
  // The field `model` is looked up once before the loop, so each turn shows that the same field
  // object follows the current row.
  for (; !rs->Eof(); rs->MoveNext()) {
    read.push_back(model->Value().AsString());  // a field reads the current row
    EXPECT_EQ(rs->Fields(3)->Value().AsDouble(), 0.5);
    EXPECT_TRUE(rs->Fields("taperAng")->Value().IsNull());
  }
  EXPECT_EQ(read, (std::vector<std::string>{"E1", "E2", "E3"}));
  // Past the end, both moving on and reading a field fail with kNoCurrentRecord; after Close, the
  // same kind of call fails with kObjectClosed instead.
  EXPECT_RUNTIME_ERROR(rs->MoveNext(), dberr::kNoCurrentRecord);
  EXPECT_RUNTIME_ERROR(model->Value(), dberr::kNoCurrentRecord);
  EXPECT_RUNTIME_ERROR(rs->Fields("nose"), dberr::kItemNotFound);
  EXPECT_RUNTIME_ERROR(rs->Fields(11), dberr::kItemNotFound);
  EXPECT_RUNTIME_ERROR(rs->Fields(-1), dberr::kItemNotFound);
  rs->Close();
  EXPECT_RUNTIME_ERROR(rs->Close(), dberr::kObjectClosed);
  EXPECT_RUNTIME_ERROR(rs->Eof(), dberr::kObjectClosed);
  EXPECT_RUNTIME_ERROR(model->Value(), dberr::kObjectClosed);
}

TEST_F(Recordset, EmptyResultIsAtBofAndEof) {
  auto rs = provider::NewRecordset();
  // The bound "e1" differs from "E1" only in case, and the = comparison matches no row, so the
  // result is empty and sits at both Bof and Eof.
  rs->Open({"SELECT * FROM ENDMIL WHERE model = ?;", {Value("e1")}}, c_);
  EXPECT_TRUE(rs->Bof());
  EXPECT_TRUE(rs->Eof());
  EXPECT_RUNTIME_ERROR(rs->Fields("model")->Value(), dberr::kNoCurrentRecord);
}

TEST_F(Recordset, OpenErrors) {
  auto rs = provider::NewRecordset();
  // A null connection fails with error 91 and leaves the recordset closed, as the next two checks
  // show.
  EXPECT_RUNTIME_ERROR(rs->Open("SELECT * FROM ENDMIL", nullptr), 91);
  EXPECT_RUNTIME_ERROR(rs->Eof(), dberr::kObjectClosed);
  EXPECT_RUNTIME_ERROR(rs->Close(), dberr::kObjectClosed);
  // A statement that returns no rows is refused before it runs.
  EXPECT_RUNTIME_ERROR(rs->Open("DELETE FROM ENDMIL", c_), dberr::kProvider);
  // The refused DELETE removed no row.
  EXPECT_EQ(Scalar(*c_, "SELECT COUNT(*) FROM ENDMIL").AsLong(), 3);
  rs->Open("SELECT model FROM ENDMIL", c_);
  // Opening a recordset that is already open fails with kObjectOpen.
  EXPECT_RUNTIME_ERROR(rs->Open("SELECT model FROM ENDMIL", c_), dberr::kObjectOpen);
  auto closed = provider::NewConnection();
  auto rs2 = provider::NewRecordset();
  // A connection that was never opened counts as closed.
  EXPECT_RUNTIME_ERROR(rs2->Open("SELECT 1", closed), dberr::kObjectClosed);
}

TEST_F(Recordset, ClosingTheConnectionClosesItsRecordsets) {
  auto opened = provider::NewRecordset();
  opened->Open("SELECT model FROM ENDMIL", c_);
  // The recordset that Execute returns is closed along with the connection, as the one opened
  // explicitly is.
  const auto executed = c_->Execute("SELECT model FROM ENDMIL");
  c_->Close();
  EXPECT_FALSE(opened->IsOpen());
  EXPECT_FALSE(executed->IsOpen());
  EXPECT_RUNTIME_ERROR(opened->Close(), dberr::kObjectClosed);
}

TEST_F(Recordset, OpenRecordsetHoldsNoLock) {
  auto rs = provider::NewRecordset();
  rs->Open("SELECT model FROM ENDMIL", c_);  // at its first row, never closed
  // The writer waits at most 50 ms for a lock, so the commit succeeding shows that the open
  // recordset held no lock blocking it.
  auto writer = Connect({.busy_timeout = std::chrono::milliseconds(50)});
  writer->BeginTrans();
  writer->Execute("DELETE FROM ENDMIL");
  writer->CommitTrans();
  // After the rows were deleted, the recordset still gives its first row, E1.
  EXPECT_EQ(rs->Fields(0)->Value().AsString(), "E1");  // the rows it read
}

}  // namespace
