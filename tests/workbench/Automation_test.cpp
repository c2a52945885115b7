// CreateObject through the host (callback 2) and the dictionary it makes.
#include "database/Statements.h"
#include "workbench/Automation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Database.h"
#include "host/Dialogs.h"
#include "host/Dictionary.h"
#include "provider/Provider.h"
#include "runtime/Convert.h"
#include "tests/support/Assertions.h"
#include "tests/support/TempFolder.h"
#include "workbench/Dialogs.h"
#include "workbench/Dictionary.h"

namespace krv::workbench {
namespace {

// Turns each element of a one-dimensional array, from LBound to UBound, into text. Key and item
// lists can then be compared as plain string vectors. An array whose UBound is below its LBound
// gives an empty vector.
std::vector<std::string> Texts(const krv::Array& a) {
  std::vector<std::string> out;
  for (int32_t i = a.LBound(); i <= a.UBound(); ++i) out.push_back(krv::ToText(a(i)));
  return out;
}

TEST(Dictionary, KeepsInsertionOrder) {
  // The chart-window helpers' keys, deliberately not in sorted order.
  const host::DictionaryRef d = std::make_shared<workbench::Dictionary>();
  // These keys are out of sorted order, so a dictionary that sorted its keys would fail the order
  // check below.
  const std::vector<std::string> keys = {"LastRow", "XMax", "XMin", "YMax", "YMin"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // i is unsigned, and 10 - i stays positive for these five keys. The items are therefore 10, 9,
    // 8, 7 and 6, falling while the keys keep the order they were added in.
    d->Add(krv::Value(keys[i]), krv::Value(double(10 - i)));
  }
  EXPECT_EQ(d->Count(), 5);
  const krv::Array k = d->Keys();
  // Keys come back as a zero-based array.
  EXPECT_EQ(k.LBound(), 0);
  EXPECT_EQ(Texts(k), keys);
  EXPECT_EQ(Texts(d->Items()), (std::vector<std::string>{"10", "9", "8", "7", "6"}));
  d->SetItem(krv::Value("LastRow"), krv::Value(int32_t{42}));  // replaces in place
  // LastRow is still first after SetItem, so replacing an item does not move its key to the end.
  EXPECT_EQ(Texts(d->Keys()).front(), "LastRow");
  // Reading the item back gives the Int32 that was written last, not the earlier 10.
  EXPECT_EQ(d->Item(krv::Value("LastRow")).AsLong(), 42);
}

TEST(Dictionary, KeysCompareLikeTheBinaryDictionary) {
  workbench::Dictionary d;
  d.Add(krv::Value(int16_t{1}), krv::Value("one"));
  // The key was added as an Int16, yet it is found with an Int32 and a Double of the same value.
  EXPECT_TRUE(d.Exists(krv::Value(int32_t{1})));  // numbers by value, whatever their kind
  EXPECT_TRUE(d.Exists(krv::Value(1.0)));
  EXPECT_FALSE(d.Exists(krv::Value("1")));  // a text is another key
  d.Add(krv::Value("XMax"), krv::Value(1.0));
  EXPECT_FALSE(d.Exists(krv::Value("xmax")));  // texts exactly
  EXPECT_FALSE(d.Exists(krv::Value("ＸＭａｘ")));
  // 1.0 counts as a duplicate of the Int16 key 1, so Add raises 457 even though the kinds differ.
  EXPECT_RUNTIME_ERROR(d.Add(krv::Value(1.0), krv::Value()), 457);
  EXPECT_RUNTIME_ERROR(d.Add(krv::Value("XMax"), krv::Value()), 457);
  // An array can never be a key. It raises 5, which is a different error from the duplicate's 457.
  EXPECT_RUNTIME_ERROR(d.Add(krv::Value(krv::Array::Vector(0, 1)), krv::Value()), 5);
}

// Item on an absent key does not raise. It inserts the key with an Empty item, so Count rises from
// 0 to 1. Probing with Item instead of Exists therefore adds keys as it goes.
TEST(Dictionary, ReadingAMissingKeyAddsItEmpty) {
  workbench::Dictionary d;
  EXPECT_TRUE(d.Item(krv::Value("YMin")).IsEmpty());
  EXPECT_EQ(d.Count(), 1);
  EXPECT_TRUE(d.Exists(krv::Value("YMin")));
}

// Program identifiers match without regard to case. Shell.Application returns the very shell given
// to the constructor, while each dictionary request builds a new object.
TEST(Automation, CreatesTheProgramsObjects) {
  const auto dialogs = ScriptedDialogs::Create();
  const host::ShellApplicationRef shell = dialogs->Shell();
  const Automation factory(shell);
  EXPECT_NE(
      std::dynamic_pointer_cast<host::Dictionary>(factory.CreateObject("Scripting.Dictionary")),
      nullptr);
  EXPECT_NE(
      std::dynamic_pointer_cast<host::Dictionary>(factory.CreateObject("scripting.dictionary")),
      nullptr);
  EXPECT_EQ(factory.CreateObject("Shell.Application"), shell);
  EXPECT_NE(std::dynamic_pointer_cast<host::Connection>(factory.CreateObject("ADODB.Connection")),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<host::Recordset>(factory.CreateObject("ADODB.Recordset")),
            nullptr);
  // Two dictionaries are two objects.
  EXPECT_NE(factory.CreateObject("Scripting.Dictionary"),
            factory.CreateObject("Scripting.Dictionary"));
}

TEST(Automation, UnknownProgramIdentifiersRaise429WithTheHostsText) {
  const Automation factory(ScriptedDialogs::Create()->Shell());
  // The empty text and a name with one trailing blank are refused as well, so identifiers are
  // neither trimmed nor defaulted.
  for (const char* prog_id : {"Scripting.FileSystemObject", "Excel.Application", "ADODB.Command",
                              "", "Scripting.Dictionary "}) {
    SCOPED_TRACE(prog_id);
    EXPECT_RUNTIME_ERROR_DESCRIPTION(factory.CreateObject(prog_id), 429,
                                     "ActiveX コンポーネントはオブジェクトを作成できません。");
  }
  // A known identifier with a server name is still refused.
  EXPECT_RUNTIME_ERROR(factory.CreateObject("Scripting.Dictionary", "server1"), 429);
  // A default-built Automation has no shell, so even the shell's own identifier raises 429.
  EXPECT_RUNTIME_ERROR(Automation().CreateObject("Shell.Application"), 429);  // no shell
}

// The callback takes the identifier and a server text as its two arguments and returns the object
// inside a Value. The connection it hands out opens a real database file.
TEST(Automation, CallbackTwoHandsOutWorkingProviderObjects) {
  test::TempFolder tmp;
  const std::string db = tmp / "jobs.accdb";
  // The file must exist before Open, so an empty database is made in the temporary folder first.
  provider::CreateEmptyDatabase(db);
  const host::CallbackRef create = Automation().CreateObjectCallback();
  // An empty server text is accepted here, unlike the non-empty server name that is refused at the
  // earlier check.
  std::vector<krv::Value> args{krv::Value("ADODB.Connection"), krv::Value("")};
  const auto connection = create->Call(args).As<host::Connection>();
  ASSERT_NE(connection, nullptr);
  connection->Open(krv::database::ConnectionText(db));
  EXPECT_TRUE(connection->IsOpen());
  connection->Close();

  std::vector<krv::Value> unknown{krv::Value("Foo.Bar"), krv::Value("")};
  // Unknown identifiers raise 429 through the callback just as they do through CreateObject.
  EXPECT_RUNTIME_ERROR(create->Call(unknown), 429);
}

}  // namespace
}  // namespace krv::workbench
