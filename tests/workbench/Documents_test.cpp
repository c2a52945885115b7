// The workbook holds every registered document with its number, code name and tab name.
#include "tests/workbench/Fixture.h"

#include <set>

#include "tests/support/Assertions.h"
#include "workbench/Documents.h"

namespace krv::workbench::test {
namespace {

using DocumentsTest = BookTest;

// Inserting into a set reports a duplicate number as well as the missing and extra ones: a second
// insert of the same number returns false.
TEST_F(DocumentsTest, EveryRegisteredNumberIsThere) {
  // The numbers the library stores: 2, 3, 5-16, 21-31, 35-39 without the unused 8 and 21.
  const std::set<int32_t> expected = {2,  3,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16, 22,
                                      23, 24, 25, 26, 27, 28, 29, 30, 31, 35, 36, 37, 38, 39};
  std::set<int32_t> numbers;
  for (const host::Document& d : book->Documents()) {
    EXPECT_TRUE(numbers.insert(d.number).second) << "twice: " << d.number;
    // A null object stops the test, because the later checks compare these objects.
    ASSERT_NE(d.object, nullptr) << d.number;
  }
  // Set equality fails both for a registered number that is missing and for one that was not
  // expected.
  EXPECT_EQ(numbers, expected);
}

TEST_F(DocumentsTest, DocumentsAreTheirSheets) {
  struct Case { int32_t number; const char* code_name; const char* tab; };
  const Case cases[] = {
      {5, "wsMainNcProgram", "ﾒｲﾝNCﾌﾟﾛｸﾞﾗﾑ"},  {6, "wsCoordNcProgram", "座標情報NCﾌﾟﾛｸﾞﾗﾑ"},
      {7, "wsDbLink", "DB連携保存"},           {9, "wsCuttingCheck", "切削速度・送り量の確認"},
      {12, "wsHobGeneration", "ホブ創成図"},   {22, "wsMenu", "メニュー画面"},
      {24, "wsAdjustNcOutput", "調整&NCプログラム出力"},
      {26, "wsCenteringGeneration", "加工による歯合わせ"},
      {28, "wsCenteringCoords", "加工による歯合わせ加工座標"},
      {31, "wsMeasurementInput", "歯車測定入力項目"}, {35, "wsZeroEGeneration", "ゼロ_E創成図"},
      {37, "wsZeroECoords", "ｾﾞﾛE加工座標"},  {38, "wsTrajectoryOfMatingGear", "相手歯先の軌跡"},
  };
  const auto docs = book->Documents();
  // For each case, the sheet found by its tab name must carry the case's code name, be the sheet
  // found by that code name, and be the object of the document with the case's number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_name);
    const host::WorksheetRef by_tab = book->Worksheets(c.tab);
    EXPECT_EQ(by_tab->CodeName(), c.code_name);
    EXPECT_EQ(book->WorksheetByCodeName(c.code_name), by_tab);
    bool found = false;
    for (const host::Document& d : docs) {
      // found is reassigned at every document with this number; the first test shows each number
      // occurs once.
      if (d.number == c.number) found = d.object == krv::ObjectRef(by_tab);
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(DocumentsTest, DocumentTwoIsTheWorkbook) {
  const auto docs = book->Documents();
  ASSERT_EQ(docs.front().number, 2);
  // The workbook itself, not one of its sheets, is stored as document 2, which comes first.
  EXPECT_EQ(docs.front().object, krv::ObjectRef(book));
  EXPECT_EQ(book->Path(), "/tmp/jobs");
}

TEST_F(DocumentsTest, UnregisteredSheetIsFoundByTabOnly) {
  // This sheet is reached by its half-width tab name, yet no document's object is this sheet.
  const host::WorksheetRef s = book->Worksheets("各ｽﾞﾚ量の計算");
  for (const host::Document& d : book->Documents()) EXPECT_NE(d.object, krv::ObjectRef(s));
  EXPECT_RUNTIME_ERROR(book->Worksheets("各ズレ量の計算"), 9);  // full-width is another name
}

TEST_F(DocumentsTest, TabNamesAndCodeNamesAreUnique) {
  std::set<std::string_view> tabs, codes;
  // These checks run over the list WorkbookSheets returns, not over the sheets of the book.
  for (const SheetDocument& d : WorkbookSheets()) {
    EXPECT_TRUE(tabs.insert(d.tab_name).second) << d.tab_name;
    EXPECT_TRUE(codes.insert(d.code_name).second) << d.code_name;
  }
}

}  // namespace
}  // namespace krv::workbench::test
