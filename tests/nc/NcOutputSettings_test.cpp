// The NC output settings store through the built library: the template's "DB連携保存" and
// coordinate sheets as fixtures, the module's exports called by name, the NC output form's
// default instance read back from the stand-in's forms package.
#include <gtest/gtest.h>

#include <stdexcept>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Convert.h"
#include "tests/nc/NcHost.h"
#include "workbench/Forms.h"
#include "workbench/Range.h"

namespace krv::nc {
namespace {

using workbench::Form;

class SettingsStore : public test::NcHost {
 protected:
  /// The NC output form's default instance. The library creates it on first use: when none
  /// is loaded yet, the marking of computed processes (none in the template) creates it.
  Form& NcForm() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      for (const auto& f : host->FormsPackage().LoadedForms())
        if (f->Name() == "NcOutputForm" && f->Loaded()) return *f;
      Run("MarkComputedProcesses");
    }
    ADD_FAILURE() << "no NC output form loaded";
    throw std::runtime_error("no form");
  }
  void Run(const char* procedure) { Call(std::string("NcOutputSettings_") + procedure); }
  std::string Text(const char* control) { return NcForm().Control(control).Text(); }
  bool On(const char* control) { return IsTrue(NcForm().Control(control).Value()); }
  static bool IsTrue(const Value& v) { return EqualsTrue(v); }
  void SetControl(const char* control, const Value& v) { NcForm().Control(control).SetValue(v); }

  /// Row 8 of a coordinate block: `numbers` numbers, then texts.
  void Block(const char* sheet, const char* address, int numbers, const Value& rest = Value("x")) {
    Array row = Array::Block(1, 6);
    for (int c = 1; c <= 6; ++c) row(1, c) = c <= numbers ? Value(0.1 * c) : rest;
    // The coordinate tables are the generation's results on protected sheets.
    const auto ws = Sheet(sheet);
    const bool was_protected = ws->ProtectContents();
    ws->Unprotect();
    ws->Range(address)->SetValue(Value(std::move(row)));
    if (was_protected) ws->Protect();
  }
  void DbLink(const char* address, const Value& v) {
    auto ws = Sheet("wsDbLink");
    ws->Unprotect();
    ws->Range(address)->SetValue(v);
    ws->Protect();
  }
  void Generation(const char* address, const Value& v) {
    auto ws = Sheet("wsZeroEGeneration");
    const bool was = ws->ProtectContents();
    ws->Unprotect();
    ws->Range(address)->SetValue(v);
    if (was) ws->Protect();
  }
  std::vector<std::string> Items(const char* list) {
    std::vector<std::string> items;
    auto& c = NcForm().Control(list);
    for (int32_t i = 0; i < c.ListCount(); ++i) items.push_back(c.List(i));
    return items;
  }
  /// The stage texts of the visible grid rows, and whether the rows after them are hidden.
  std::vector<std::string> VisibleStages() {
    std::vector<std::string> stages;
    for (int r = 1; r <= 9; ++r) {
      auto& list = NcForm().Control("ComboBox" + std::to_string(r));
      if (list.Visible()) stages.push_back(list.Text());
    }
    return stages;
  }
};

TEST_F(SettingsStore, NothingComputedEmptiesAndHidesTheGrid) {
  Run("MarkComputedProcesses");
  SetControl("TextBox3", Value("left over"));
  Run("FillProcessCombos");
  for (const char* c : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox_isCentering",
                        "OptionButton1", "OptionButton2", "OptionButton3"})
    EXPECT_FALSE(On(c)) << c;
  EXPECT_TRUE(VisibleStages().empty());
  for (int r = 1; r <= 9; ++r) {
    for (int offset : {0, 10, 20, 30, 40}) {
      auto& box = NcForm().Control("TextBox" + std::to_string(r + offset));
      EXPECT_FALSE(box.Visible());
      EXPECT_EQ(box.Text(), "");
    }
  }
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(SettingsStore, AProcessCountsAsComputedOnlyWithSixNumbers) {
  Block("wsZeroECoords", "N8:S8", 6);              // rough 2: computed
  Block("wsZeroECoords", "H8:M8", 5);              // rough 1: five numbers and a text
  Block("wsZeroECoords", "B8:G8", 5, Value());     // finishing: five numbers and an empty cell
  Block("wsCenteringCoords", "B8:G8", 6);          // alignment finishing and rough 1 computed:
  Block("wsCenteringCoords", "H8:M8", 6);          // rough 1 is set last and stays on
  Run("MarkComputedProcesses");
  EXPECT_TRUE(On("CheckBox1"));
  EXPECT_FALSE(On("CheckBox2"));
  EXPECT_FALSE(On("CheckBox3"));
  EXPECT_TRUE(On("CheckBox_isCentering"));
  EXPECT_FALSE(On("OptionButton1"));
  EXPECT_TRUE(On("OptionButton2"));
  EXPECT_FALSE(On("OptionButton3"));
}

TEST_F(SettingsStore, StageListsFollowTheProcessesAndTheirStages) {
  struct Case {
    const char* why;
    const char* flags[3];  // two-stage flags of E22 (rough 2), D22 (rough 1), C22 (finishing)
    bool boxes[3];         // CheckBox1..3
    const char* option;    // alignment option on, or nullptr
    std::vector<std::string> stages;
  };
  const Case cases[] = {
      {"finishing alone, one stage", {"なし", "なし", "なし"}, {false, false, true}, nullptr,
       {"歯面仕上げ_左歯面_1", "歯面仕上げ_右歯面_1"}},
      {"finishing alone, two stages", {"なし", "なし", "あり"}, {false, false, true}, nullptr,
       {"歯面仕上げ_左歯面_1", "歯面仕上げ_右歯面_1", "歯面仕上げ_左歯面_2", "歯面仕上げ_右歯面_2"}},
      {"rough 2 in two stages", {"あり", "なし", "なし"}, {true, false, false}, nullptr,
       {"歯面粗2_1", "歯面粗2_2"}},
      {"rough 2 with another flag text", {"有り", "なし", "なし"}, {true, false, false}, nullptr,
       {"歯面粗2_1"}},
      {"everything, alignment rough 1 first", {"あり", "あり", "あり"}, {true, true, true},
       "OptionButton2",
       {"歯合わせ_粗1_1", "歯面粗2_1", "歯面粗2_2", "歯面粗1_1", "歯面粗1_2", "歯面仕上げ_左歯面_1",
        "歯面仕上げ_右歯面_1", "歯面仕上げ_左歯面_2", "歯面仕上げ_右歯面_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Generation("E22", Value(c.flags[0]));
    Generation("D22", Value(c.flags[1]));
    Generation("C22", Value(c.flags[2]));
    for (int i = 0; i < 3; ++i)
      SetControl(("CheckBox" + std::to_string(i + 1)).c_str(), Value(c.boxes[i]));
    for (const char* o : {"OptionButton1", "OptionButton2", "OptionButton3"})
      SetControl(o, Value(c.option != nullptr && std::string(o) == c.option));
    Run("ShowPassPlan");
    Run("FillProcessCombos");
    EXPECT_EQ(VisibleStages(), c.stages);
    EXPECT_EQ(Items("ComboBox1"), c.stages);  // every list offers every stage
    EXPECT_EQ(NcForm().Control("ComboBox1").Style(), 2);
  }
}

TEST_F(SettingsStore, BeforeAnyPlanTheListHasNoSecondStages) {
  Generation("E22", Value("あり"));
  SetControl("CheckBox1", Value(true));  // its change handler refills: no plan exists yet
  Run("FillProcessCombos");
  EXPECT_EQ(VisibleStages(), std::vector<std::string>{"歯面粗2_1"});
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(SettingsStore, StageDefaultsFillTheRowRotationAsWholeNumber) {
  DbLink("L4", Value(1234.5));  // rough 2: 1234.5 shows 1234 (halves to even)
  SetControl("TextBox_C_ROUGH2", Value("O1000"));
  SetControl("TextBox_T_ROUGH2_1", Value("T01"));
  SetControl("TextBox_O_ROUGH2_1", Value("D01"));
  SetControl("TextBox_T_FINISH_1", Value("T05"));
  SetControl("TextBox_O_FINISH_1", Value("D05"));
  SetControl("OptionButton3", Value(true));  // alignment finishing: row 1
  SetControl("CheckBox1", Value(true));      // rough 2 stage 1: row 2
  Run("FillProcessCombos");
  ASSERT_EQ(VisibleStages(), (std::vector<std::string>{"歯合わせ_仕上げ_1", "歯面粗2_1"}));
  EXPECT_EQ(Text("TextBox41"), "O6023");
  EXPECT_FALSE(NcForm().Control("TextBox41").Enabled());
  EXPECT_EQ(Text("TextBox1") + Text("TextBox11") + Text("TextBox21") + Text("TextBox31"),
            "T05D051800200");
  EXPECT_EQ(Text("TextBox42"), "O1000");
  EXPECT_TRUE(NcForm().Control("TextBox42").Enabled());
  EXPECT_EQ(Text("TextBox2") + Text("TextBox12") + Text("TextBox22") + Text("TextBox32"),
            "T01D011234300");
}

TEST_F(SettingsStore, OptionClickTicksCenteringAndClearingTheCheckBoxClearsTheOptions) {
  for (const char* option : {"OptionButton1", "OptionButton2", "OptionButton3"}) {
    SCOPED_TRACE(option);
    SetControl("CheckBox_isCentering", Value(false));
    SetControl(option, Value(true));  // its Click: CheckBox_isCentering ticked, lists rebuilt
    EXPECT_TRUE(On("CheckBox_isCentering"));
    EXPECT_EQ(VisibleStages().size(), 1u);
  }
  EXPECT_EQ(VisibleStages(), std::vector<std::string>{"歯合わせ_仕上げ_1"});
  SetControl("CheckBox_isCentering", Value(false));  // the alignment-clear handler
  for (const char* option : {"OptionButton1", "OptionButton2", "OptionButton3"})
    EXPECT_FALSE(On(option)) << option;
  EXPECT_TRUE(VisibleStages().empty());
}

TEST_F(SettingsStore, RestoreShowsTheLeadingGridRowsOnly) {
  // J22, J23 filled, J24 empty, J25 filled: rows 1 and 2 restored; row 4 not shown.
  Array grid = Array::Block(9, 6);
  const char* stages[] = {"歯面粗2_1", "歯面粗1_1", "", "歯面仕上げ_左歯面_1"};
  for (int r = 1; r <= 4; ++r) {
    grid(r, 1) = Value(stages[r - 1]);
    for (int c = 2; c <= 6; ++c) grid(r, c) = Value("v" + std::to_string(10 * r + c));
  }
  DbLink("J22:O30", Value(std::move(grid)));
  DbLink("K13", Value("O1234"));
  DbLink("K14", Value("comment"));
  DbLink("K33", Value("True"));
  DbLink("K34", Value(false));
  Run("LoadNcSettings");
  EXPECT_EQ(VisibleStages(), (std::vector<std::string>{"歯面粗2_1", "歯面粗1_1"}));
  // Kept values replace the defaults the list's change handler filled in.
  EXPECT_EQ(Text("TextBox41") + Text("TextBox1") + Text("TextBox11") + Text("TextBox21") +
                Text("TextBox31"),
            "v12v13v14v15v16");
  EXPECT_EQ(Text("TextBox42"), "v22");
  EXPECT_FALSE(NcForm().Control("ComboBox4").Visible());
  EXPECT_EQ(Text("TextBox_MP"), "O1234");
  EXPECT_EQ(Text("TextBox_PC"), "comment");
  EXPECT_TRUE(On("CheckBox_memorize"));
  EXPECT_TRUE(On("CheckBox_isProfile"));
  EXPECT_FALSE(On("CheckBox_isBias"));
}

TEST_F(SettingsStore, SettingListsHaveNoDuplicatesAndTheRestoreSwitchCopies) {
  DbLink("K13", Value("O5555"));
  DbLink("L17", Value(true));
  DbLink("L18", Value("True"));
  Run("FillSettingLists");
  Run("FillSettingLists");
  EXPECT_EQ(Items("ComboBox14"), (std::vector<std::string>{"txt", "NC", "EIA"}));
  EXPECT_EQ(Items("ComboBox15"), (std::vector<std::string>{"txt", "NC", "EIA"}));
  EXPECT_EQ(Items("ComboBox16"),
            (std::vector<std::string>{"FANUC MELDAS", "Kashifuji", "OSP", "SIEMENS"}));
  EXPECT_EQ(Items("ComboBox17"), std::vector<std::string>{"デフォルト"});
  EXPECT_EQ(Text("TextBox_MP"), "O5555");  // L24 holds the text "True"
  EXPECT_TRUE(On("CheckBox_integrat"));
  EXPECT_TRUE(On("CheckBox_memorize"));

  DbLink("L24", Value(true));  // the logical True works alike
  DbLink("K13", Value("O6666"));
  Run("FillSettingLists");
  EXPECT_EQ(Text("TextBox_MP"), "O6666");
  DbLink("L24", Value("False"));
  DbLink("K13", Value("O7777"));
  Run("FillSettingLists");
  EXPECT_EQ(Text("TextBox_MP"), "O6666");
}

class MacroNames : public SettingsStore {
 protected:
  /// ReadMacroVariableNames with ComboBox17 set to `set`: the names, as texts.
  std::vector<std::string> Read(const char* set) {
    SetControl("ComboBox17", Value(set));
    std::vector<Value> args{Value(Array::Vector(0, -1))};
    Call("NcOutputSettings_ReadMacroVariableNames", args);
    std::vector<std::string> names;
    EXPECT_TRUE(args[0].IsArray());
    if (!args[0].IsArray()) return names;
    const Array& a = args[0].AsArray();
    EXPECT_EQ(a.LBound(), 0);
    for (int32_t i = a.LBound(); i <= a.UBound(); ++i) names.push_back(ToText(a(i)));
    return names;
  }
  void SetColumn(const char* header_cell, const char* name, int count, const char* prefix) {
    auto ws = Sheet("wsDbLink");
    ws->Unprotect();
    auto head = ws->Range(header_cell);
    head->SetValue(Value(name));
    Array names = Array::Block(count, 1);
    for (int k = 0; k < count; ++k) names(k + 1, 1) = Value(prefix + std::to_string(k));
    head->Offset(1, 0)->Resize(count, 1)->SetValue(Value(std::move(names)));
    ws->Protect();
  }
  const std::string unusable_prefix = "マクロ変数セット「";
};

TEST_F(MacroNames, TheDefaultSetNamesVariablesFiveHundredOnwards) {
  const auto names = Read("デフォルト");
  ASSERT_EQ(names.size(), 54u);
  EXPECT_EQ(names[0], "#500");
  EXPECT_EQ(names[53], "#553");
  EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(MacroNames, TheLastMatchingSetColumnWins) {
  SetColumn("AB3", "デフォルト", 54, "V");
  const auto names = Read("デフォルト");
  ASSERT_EQ(names.size(), 54u);
  EXPECT_EQ(names[0], "V0");
}

// A set that is missing, or leaves blank a variable a program uses, is refused; the message
// names the blank variable.
TEST_F(MacroNames, AMissingOrShortSetIsRefusedWithAnEmptyList) {
  SetColumn("AA3", "短い", 53, "S");  // 0..52: variable 53 has no name
  SetColumn("AC3", "空き", 54, "E");
  DbLink("AC30", Value(""));          // variable 26 has no name
  const std::pair<const char*, std::string> cases[] = {
      {"無い", unusable_prefix + "無い」が使えません。\r\n処理を中止します｡"},
      {"短い", unusable_prefix + "短い」の変数 53 に名前がありません。\r\n処理を中止します｡"},
      {"空き", unusable_prefix + "空き」の変数 26 に名前がありません。\r\n処理を中止します｡"},
  };
  for (const auto& [set, message] : cases) {
    SCOPED_TRACE(set);
    boxes->Queue(1);
    EXPECT_TRUE(Read(set).empty());
    ASSERT_FALSE(boxes->Boxes().empty());
    EXPECT_EQ(boxes->Boxes().back().prompt, message);
    EXPECT_EQ(boxes->Boxes().back().style, 0);
  }
}

// The variables no program uses (5, 6, 10, 27, 28, 33, 37 to 43) may be blank: the set is
// read with those entries empty. Every used one blank alone is refused, naming it.
TEST_F(MacroNames, OnlyUsedVariablesMustBeNamed) {
  const std::set<int> unused = {5, 6, 10, 27, 28, 33, 37, 38, 39, 40, 41, 42, 43};
  SetColumn("AD3", "部分", 54, "P");
  for (int k : unused) DbLink(("AD" + std::to_string(4 + k)).c_str(), Value(""));
  const auto names = Read("部分");
  ASSERT_EQ(names.size(), 54u);
  for (int k = 0; k < 54; ++k)
    EXPECT_EQ(names[k], unused.count(k) ? "" : "P" + std::to_string(k)) << k;
  EXPECT_TRUE(boxes->Boxes().empty());
  for (int k = 0; k < 54; ++k) {
    if (unused.count(k)) continue;
    SCOPED_TRACE(k);
    const std::string cell = "AD" + std::to_string(4 + k);
    DbLink(cell.c_str(), Value());
    boxes->ClearBoxes();
    boxes->Queue(1);
    EXPECT_TRUE(Read("部分").empty());
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].prompt, unusable_prefix + "部分」の変数 " + std::to_string(k) +
                                            " に名前がありません。\r\n処理を中止します｡");
    DbLink(cell.c_str(), Value("P" + std::to_string(k)));
  }
}

TEST_F(SettingsStore, ThePassPlanFillsTheThirtyBoxes) {
  // Rough 2 on, one stage: start C13 1.0, final E14 0.5, cut E23 0.25 → 2 passes.
  Generation("C13", Value(1.0));
  Generation("E14", Value(0.5));
  Generation("E21", Value("往復"));
  Generation("E22", Value("なし"));
  Generation("E23", Value(0.25));
  SetControl("CheckBox1", Value(true));
  Run("ShowPassPlan");
  EXPECT_EQ(Text("TextBox_dir_R2_1") + " " + Text("TextBox_a_R2_1") + " " +
                Text("TextBox_sd_R2_1") + " " + Text("TextBox_fd_R2_1") + " " +
                Text("TextBox_pass_R2_1") + " " + Text("TextBox_dir_R2_2"),
            "往復 0.250 1.000 0.500 2 －");
  EXPECT_EQ(Text("TextBox_pass_S_2"), "－");  // finishing off
}

}  // namespace
}  // namespace krv::nc
