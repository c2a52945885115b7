// tests/support/UnreadableConfigurations.h: settings databases whose post-processor configurations
// cannot be read, for every path that reads one (the NC output form's open, its 読込 button,
// the menu's post-processor button): each shows one box that names the table, the column, the
// file or the row, and the cause.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ForeignWrites.h"
#include "tests/support/DamagedDatabase.h"

namespace krv::test {

struct UnreadableConfiguration {
  const char* why;
  /// Damages the settings database at the path, which MakePostSettings made.
  std::function<void(const std::filesystem::path&)> damage;
  /// Parts of the box's prompt.
  std::vector<std::string> named;
  /// Only the list of names is damaged: the loaded configuration's own row reads as before.
  bool list_only = false;
};

/// The cases on the settings database `settings`, whose configuration `loaded` the path reads
/// (the over-long fields are stored in every row and named with that configuration).
inline std::vector<UnreadableConfiguration> UnreadableConfigurations(
    const std::filesystem::path& settings, const std::string& loaded) {
  const std::string overlong =
      "NCポストプロセッサの設定を読み込めません（テーブル POST_PROGRAM_KRV_E）。\r\n設定 「" +
      loaded + "」 の列 ";
  auto sql = [](std::string statements) {
    return [statements](const std::filesystem::path& file) {
      WriteAsAnotherProgram(file, statements);
    };
  };
  return {
      {"no table", sql("DROP TABLE POST_PROGRAM_KRV_E;"), {"POST_PROGRAM_KRV_E", "no such table"}},
      {"no name column",
       sql("DROP TABLE POST_PROGRAM_KRV_E; CREATE TABLE POST_PROGRAM_KRV_E(NAME TEXT(254));"),
       {"POST_PROGRAM_KRV_E", "POST_NAME"}},
      {"the controller column missing", sql("ALTER TABLE POST_PROGRAM_KRV_E DROP COLUMN NCdevice;"),
       {"POST_PROGRAM_KRV_E", "NCdevice"}},
      {"the macro-variable set column missing",
       sql("ALTER TABLE POST_PROGRAM_KRV_E DROP COLUMN Macro_V;"),
       {"POST_PROGRAM_KRV_E", "Macro_V"}},
      {"a name that is not UTF-8",
       sql("INSERT INTO POST_PROGRAM_KRV_E(POST_NAME) VALUES(CAST(x'ff' AS TEXT));"),
       {"table POST_PROGRAM_KRV_E, column POST_NAME, row POST_NAME = \"\\xFF\""},
       true},
      {"a damaged page", DamageTablePages, {"POST_PROGRAM_KRV_E", "malformed"}},
      {"no settings file",
       [](const std::filesystem::path& file) { std::filesystem::remove(file); },
       {settings.string()}},
      // Fields another program stored longer than their TEXT(254) columns, measured before any
      // is read: the configuration, the column, the length and the declared length.
      {"a program number of 16,000,000 characters",
       sql("UPDATE POST_PROGRAM_KRV_E SET END_OF_PROGRAM = hex(zeroblob(8000000));"),
       {overlong + "END_OF_PROGRAM の 16000000 文字は、列に宣言された 254 文字を超えています。"}},
      {"a tool word of 16,000,000 characters",
       sql("UPDATE POST_PROGRAM_KRV_E SET tool_FINISH_2 = hex(zeroblob(8000000));"),
       {overlong + "tool_FINISH_2 の 16000000 文字は、列に宣言された 254 文字を超えています。"}},
      {"a macro-variable set name of 255 characters",
       sql("UPDATE POST_PROGRAM_KRV_E SET Macro_V = hex(zeroblob(127)) || 'x';"),
       {overlong + "Macro_V の 255 文字は、列に宣言された 254 文字を超えています。"}},
  };
}

}  // namespace krv::test
