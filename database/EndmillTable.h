// database/EndmillTable.h: the end-mill catalogue of the settings database, table ENDMIL (one
// row per model; the program never creates the table), behind the end-mill form (module
// EndmillTable, no state of its own).
//
// Every operation works on the default instance of EndmillForm (registry form 7, created on
// first use) and on the shared connection of database/DbConnection.h. Values are bound; sqlText
// holds each statement as the program prints it, e.g.
//   UPDATE ENDMIL SET type = 'スクエア', maker = 'M', noseR = '0', ..., feed = '300'
//   WHERE model = 'E6';
// Columns and controls:
//   model ComboBox1, type ComboBox2, maker ComboBox3, noseR TextBox1, topland TextBox2,
//   taperAng TextBox3, cutLength TextBox4, shoulderAng TextBox5, shankDia TextBox6,
//   rotation TextBox7, feed TextBox8.
// Filters: ComboBox4 type, ComboBox5 maker, ComboBox6 noseR, ComboBox7 topland, each a
// drop-down list whose first entry "全て" puts no condition on its column. ComboBox18: the
// tool slots of the active generation sheet.
//
// Numeric columns take numbers: a numeric text ("20") is stored as the number, an empty box
// or another text fails with the provider's "data type mismatch".
#pragma once

#include <string_view>

#include "frame/EndmillPicker.h"

namespace krv::database {

/// The entry of a filter list that puts no condition on its column.
inline constexpr std::string_view kAllEntries = "全て";
/// The kinds of end mill.
inline constexpr std::string_view kSquare = "スクエア";
inline constexpr std::string_view kRadius = "ラジアス";
inline constexpr std::string_view kBall = "ボール";
/// The tab name of the settings-store sheet whose column D (from row 3) lists the makers.
inline constexpr std::string_view kDbLinkTab = "DB連携保存";

/// Fills every list of the form: the models of square and radius end mills (table order), the
/// four filters, each at "全て" (the makers, nose radii and top lands of the table, Null values
/// left out, numbers ascending), the type list, the makers of the settings-store sheet and
/// the tool slots of the active sheet by its code name (zero-E and end-mill generation: C3:F3;
/// rough generation: row 3 of C, E, G, I, K, M; semi-top generation: B3, chosen). Each list
/// of the table holds at most kFormListRoom rows; the rows beyond are counted, not read, and
/// one box (OK only) names the lists cut short:
///   "ENDMIL の次のリストは、表示できる 10000 件を超えています。" CR LF
///   "名称・型式: <rows> 件のうち最初の 10000 件を表示します。" (a line per list)
/// Its own handler shows an error's text (OK only), prints it and sqlText, and returns
/// normally with every list emptied (none is left half filled).
void InitEndmillForm();
/// Copies the row of ComboBox1's model into ComboBox2, ComboBox3 and TextBox1..8 (a Null
/// value as the empty text). No handler: errors reach the caller.
void LoadEndmill();
/// The UPDATE of the ten values of ComboBox1's model on the caller's open connection and
/// transaction. No handler.
void UpdateEndmillRecord();
/// INSERT of ComboBox1's model and UpdateEndmillRecord in one transaction, then
/// InitEndmillForm and "データベースに 「<model>」 を追加しました。". An error rolls back an
/// open transaction, closes, shows the error's text and prints it and sqlText.
void AddEndmill();
/// UpdateEndmillRecord in one transaction, then InitEndmillForm and "正常にデータ更新しました".
/// When the UPDATE changed no row (the model was deleted meanwhile) it rolls back and shows
/// the not-found notice instead. Errors as AddEndmill.
void SaveEndmill();
/// Sets the four filters back to "全て", deletes ComboBox1's model in one transaction, then
/// InitEndmillForm, ClearEndmillForm and "データベースから 「<model>」 を削除しました。".
/// Errors as AddEndmill.
void DeleteEndmill();
/// Empties ComboBox1..3 and TextBox1..8; no list, no database.
void ClearEndmillForm();
/// Rebuilds the model list under the four filters, printing its statement, e.g.
///   SELECT model FROM ENDMIL where type='スクエア' AND noseR=0.5 AND topland=0.2;
/// (numbers bound as Doubles read from the list's text); at most kFormListRoom models, a
/// longer list said so as InitEndmillForm says it. Handler as InitEndmillForm's.
void FilterEndmillList();

/// The service the end-mill launcher of the generation sheets reaches through
/// frame::InstalledEndmillPicker(): InitEndmillForm and the form's default instance.
frame::EndmillPicker& EndmillPickerService();

}  // namespace krv::database
