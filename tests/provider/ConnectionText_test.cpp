/*
 * Tests ParseConnectionText, checking only the data_source it returns. The accepted texts include
 * the connection's form ending in ';' and the catalogue's form without it, keys and provider name
 * in any case with blanks around, quoted paths and any key order. Every other text must raise a
 * runtime error. Its number tells a missing or unknown provider apart from any other malformed
 * text.
 */
#include "provider/ConnectionText.h"

#include <gtest/gtest.h>

#include "host/Database.h"
#include "tests/support/Assertions.h"

namespace {

using krv::provider::ParseConnectionText;
namespace dberr = krv::host::dberr;

struct TextCase { const char* text; const char* path; const char* why; };

TEST(ParseConnectionText, ReadsTheProgramsForms) {
  // Quoting traced: inside double quotes each doubled quote gives one, so "/db/""q"".db" becomes
  // /db/"q".db, and a quoted path may hold ';' and '='.
  const TextCase cases[] = {
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\db\\a.accdb;", "C:\\db\\a.accdb",
       "the connection's text"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/db/a.db", "/db/a.db",
       "the catalogue's text has no final ';'"},
      {" provider = microsoft.ace.oledb.12.0 ; DATA SOURCE = /db/a.db ; ", "/db/a.db",
       "keys and provider name in any case, blanks around"},
      {"Data Source='/db/x;y=z.db';Provider=Microsoft.ACE.OLEDB.12.0", "/db/x;y=z.db",
       "single quotes; order of keys free"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/db/\"\"q\"\".db\";", "/db/\"q\".db",
       "a doubled quote inside quotes"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/db/a=b.db;", "/db/a=b.db",
       "'=' in an unquoted path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ParseConnectionText(c.text).data_source, c.path);
  }
}

struct ErrorCase { const char* text; int32_t number; const char* why; };

TEST(ParseConnectionText, RefusesAnythingElse) {
  // A provider that is missing or not the accepted one gives kProviderNotFound. Every other fault,
  // including a second Data Source or Provider key or an extra option that an unquoted ';' in a
  // path brings in, gives kProvider.
  const ErrorCase cases[] = {
      {"Provider=SQLOLEDB;Data Source=/db/a.db;", dberr::kProviderNotFound, "another provider"},
      {"Data Source=/db/a.db;", dberr::kProviderNotFound, "no provider"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=;", dberr::kProvider, "empty path"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;", dberr::kProvider, "no path"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/db/a;b.db;", dberr::kProvider,
       "unquoted ';' leaves a piece without '='"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/db/a;Mode=Read;", dberr::kProvider,
       "an option smuggled in by the path"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/db/a;Data Source=/db/b;",
       dberr::kProvider, "a second path"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/x;Provider=Microsoft.ACE.OLEDB.12.0",
       dberr::kProvider, "a second provider"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/db/a.db", dberr::kProvider,
       "an open quote"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/db/a\"b;", dberr::kProvider,
       "text after a closing quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_RUNTIME_ERROR(ParseConnectionText(c.text), c.number);
  }
}

}  // namespace
