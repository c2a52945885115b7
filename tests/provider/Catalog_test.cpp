/*
 * Checks the catalogue object against a file from the TempDatabase fixture. A setup connection
 * builds two tables and a view, then a new catalogue is attached through a connection text, and
 * its whole Tables() list of names and types is compared. A second test shows the calls that fail
 * without a usable connection, and what a table object that was never attached reports.
 */
#include <gtest/gtest.h>

#include "host/Database.h"
#include "provider/Provider.h"
#include "tests/provider/TempDatabase.h"
#include "tests/support/Assertions.h"

namespace {

namespace dberr = krv::host::dberr;
namespace provider = krv::provider;

class Catalog : public krv::test::TempDatabase {};

TEST_F(Catalog, ListsTablesViewsAndSystemTablesInOrder) {
  {
    // The inner scope drops the setup connection before the catalogue opens the same file.
    auto c = Connect();
    c->Execute(krv::test::kCreatePostProgramKrvE);
    c->Execute("CREATE VIEW POST_VIEW AS SELECT POST_NAME FROM POST_PROGRAM_KRV_E");
    c->Execute(krv::test::kCreateAllDataKrvE);  // AUTOINCREMENT adds sqlite_sequence
  }
  auto catalog = provider::NewCatalog();
  // The catalogue's text has no final ";".
  catalog->SetActiveConnection("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + path_.string());
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& t : catalog->Tables()) got.emplace_back(t->Name(), t->Type());
  // User tables and the view come in creation order, and sqlite_sequence comes last as a system
  // table.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"POST_PROGRAM_KRV_E", "TABLE"},
      {"POST_VIEW", "VIEW"},
      {"ALL_DATA_KRV_E", "TABLE"},
      {"sqlite_sequence", "SYSTEM TABLE"}};
  EXPECT_EQ(got, expected);
}

TEST_F(Catalog, NeedsAConnection) {
  auto catalog = provider::NewCatalog();
  // Tables() before any SetActiveConnection is a closed-object error, while a missing file or an
  // empty path fails as a provider error.
  EXPECT_RUNTIME_ERROR(catalog->Tables(), dberr::kObjectClosed);
  EXPECT_RUNTIME_ERROR(catalog->SetActiveConnection(
                           "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" +
                           (dir_ / "missing.db").string()),
                       dberr::kProvider);
  EXPECT_RUNTIME_ERROR(catalog->SetActiveConnection("Provider=Microsoft.ACE.OLEDB.12.0;Data Source="),
                       dberr::kProvider);
  const auto table = provider::NewTable();
  EXPECT_EQ(table->Name(), "");
  EXPECT_EQ(table->Type(), "");
}

}  // namespace
