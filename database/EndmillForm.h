// database/EndmillForm.h: the end-mill form (registry form 7, shown modeless by the end-mill
// launcher of the generation sheets). Its buttons load, add, save and delete the model typed
// or chosen in ComboBox1 (database/EndmillTable.h) after checking whether ENDMIL has it, and
// copy the end mill shown into the active generation sheet's tool column.
//
// Controls: ComboBox1..7, ComboBox18, TextBox1..8 (database/EndmillTable.h), CommandButton1
// load, CommandButton2 add, CommandButton3 save, CommandButton4 delete, CommandButton5 apply.
// ComboBox4..7 run FilterEndmillList on AfterUpdate, which only a user's choice raises (the
// presets of InitEndmillForm and DeleteEndmill do not).
//
// Boxes: notices OK only with the host's default title; questions Yes/No with the question
// icon (36) and the title "確認", a No answered with "処理を中断します".
//
// Exports (library/DatabaseExports.cpp), each with the form object as first argument:
//   EndmillForm_Initialize, EndmillForm_Terminate, EndmillForm_CommandButton1..5_Click,
//   EndmillForm_ComboBox4..7_AfterUpdate, EndmillForm_CheckRecordMissing,
//   EndmillForm_ApplyEndmillToSheet, EndmillForm_OnLoadEndmill ... _OnApplyEndmill,
//   EndmillForm_OnEndmillFilterChange.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/cbinrtl/Entries.h"

namespace krv::database {

struct EndmillForm : krv::rt::InstanceFields {
  static constexpr int32_t kRegistryNumber = 7;
  /// True between a check that found no row and the end of the button that made it.
  bool recordMissing = false;
};

inline constexpr std::string_view kModelMissingMessage =
    "データベースに、この「名称・型式」 は存在しません。\r\nリストから選択して下さい。";
inline constexpr std::string_view kModelExistsMessage =
    "データベースに、この「名称・型式」 が存在します。\r\n名称を変更して下さい。";
inline constexpr std::string_view kClearInputsQuestion =
    "データベースに、この「名称・型式」 は存在しません。\r\n入力値のみ消去しますか？";
inline constexpr std::string_view kClearingInputsMessage = "入力値のみ消去を行います。";
inline constexpr std::string_view kStoppedMessage = "処理を中断します";
inline constexpr std::string_view kConfirmTitle = "確認";

/// Sets recordMissing from whether the settings database's `tableName` lacks a row whose
/// `fieldName` equals `value` (True: no row, False: a row), on every call. Names must be the
/// program's (5); the value is bound. No handler.
void CheckRecordMissing(EndmillForm& self, std::string& tableName, std::string& fieldName,
                        std::string& value);

/// The record buttons: nothing while ComboBox1 is empty; otherwise the check on ENDMIL.model,
/// then the step for a missing or a found model; recordMissing is False when they end. A check
/// that fails (a model the database cannot hold, a missing table) ends the button with one box
/// naming ENDMIL, model and the model, the connection closed.
void OnLoadEndmill(EndmillForm& self);
void OnAddEndmill(EndmillForm& self);
void OnSaveEndmill(EndmillForm& self);
void OnDeleteEndmill(EndmillForm& self);
/// The apply button: ApplyEndmillToSheet.
void OnApplyEndmill(EndmillForm& self);
/// A user's choice in ComboBox4..7: FilterEndmillList.
void OnEndmillFilterChange(EndmillForm& self);

/// Writes the default instance's end mill into the active sheet's tool column whose row-3
/// heading (C3:F3, the leftmost match) equals ComboBox18's text: row 4 type, 5 model, 6
/// rotation, 7 feed, 30..35 noseR, topland, taperAng, cutLength, shoulderAng, shankDia, each
/// the control's value, in that order. No match, or an empty slot: nothing. A cell that
/// cannot be written ends it, the earlier cells keeping their values.
void ApplyEndmillToSheet(EndmillForm& self);

void EndmillFormInitialize(EndmillForm& self);
/// Releases the instance, which clears the default instance when it is this one.
void EndmillFormTerminate(EndmillForm& self);

}  // namespace krv::database
