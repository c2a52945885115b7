// The statements of a bounded read: the limit and the count built around the program's own
// SELECT, its values kept in place.
#include "database/ListRoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Convert.h"

namespace krv::database {
namespace {

struct Shape {
  const char* given;
  const char* limited;
  const char* counted;
};
constexpr Shape kShapes[] = {
    {"SELECT DISTINCT noseR FROM ENDMIL order by noseR ;",
     "SELECT DISTINCT noseR FROM ENDMIL order by noseR LIMIT ?;",
     "SELECT COUNT(*) FROM (SELECT DISTINCT noseR FROM ENDMIL order by noseR);"},
    {"SELECT POST_NAME FROM POST_PROGRAM_KRV_E", "SELECT POST_NAME FROM POST_PROGRAM_KRV_E LIMIT ?;",
     "SELECT COUNT(*) FROM (SELECT POST_NAME FROM POST_PROGRAM_KRV_E);"},
    {"SELECT model FROM ENDMIL where type=? ;\r\n", "SELECT model FROM ENDMIL where type=? LIMIT ?;",
     "SELECT COUNT(*) FROM (SELECT model FROM ENDMIL where type=?);"},
};

TEST(ListRoom, LimitAndCountWrapTheStatementAndKeepItsValues) {
  for (const Shape& c : kShapes) {
    SCOPED_TRACE(c.given);
    const host::Statement s(c.given, {krv::Value("ボール")});
    const host::Statement limited = Limited(s, 10000);
    EXPECT_EQ(limited.text, c.limited);
    ASSERT_EQ(limited.params.size(), 2u);
    EXPECT_EQ(krv::ToText(limited.params[0]), "ボール");
    EXPECT_EQ(krv::ToDouble(limited.params[1]), 10000.0);
    const host::Statement counted = Counted(s);
    EXPECT_EQ(counted.text, c.counted);
    EXPECT_TRUE(counted.annotates);  // it only annotates the list
    EXPECT_FALSE(limited.annotates);
    ASSERT_EQ(counted.params.size(), 1u);
    EXPECT_EQ(krv::ToText(counted.params[0]), "ボール");
  }
}

TEST(ListRoom, NoticeNamesTheRowsAndTheRoom) {
  EXPECT_EQ(RowsBeyondRoom("保管データ", "一覧", {2000000, 100000}),
            "保管データが 2000000 件あり、一覧に表示できる 100000 件を超えています。");
  EXPECT_FALSE((ListExtent{100000, 100000}).Cut());
  EXPECT_TRUE((ListExtent{100001, 100000}).Cut());
  // A count that ran out of work: more than the list shows, how many is not known.
  const ListExtent uncounted{ListExtent::kUncounted, 10000};
  EXPECT_TRUE(uncounted.Cut());
  EXPECT_EQ(RowsBeyondRoom("保存されている設定", "設備（設定）リスト", uncounted),
            "保存されている設定が設備（設定）リストに表示できる 10000 件を超えています"
            "（全部の件数は、数える処理が上限に達したため分かりません）。");
  EXPECT_EQ(RowsText(uncounted), "10000 件を超える数");
  EXPECT_EQ(RowsText({2000000, 10000}), "2000000 件");
}

}  // namespace
}  // namespace krv::database
