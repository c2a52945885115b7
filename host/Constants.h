// host/Constants.h: the spreadsheet host's numeric constants, each defined once.
//
// The values are the host's own; they cross the interfaces in host/ as plain int32_t, because
// the program stores and compares them as numbers. Compare by name, never by digits.
#pragma once

#include <cstdint>

namespace krv::host {

// Range.End directions.
inline constexpr int32_t xlUp = -4162;
inline constexpr int32_t xlToLeft = -4159;

// Application.Calculation.
inline constexpr int32_t xlCalculationManual = -4135;
inline constexpr int32_t xlCalculationAutomatic = -4105;

// Range.HorizontalAlignment.
inline constexpr int32_t xlLeft = -4131;
inline constexpr int32_t xlCenter = -4108;
inline constexpr int32_t xlRight = -4152;
inline constexpr int32_t xlHAlignGeneral = 1;  // the default of a fresh cell

// Range.Orientation.
inline constexpr int32_t xlHorizontal = -4128;  // the default of a fresh cell
inline constexpr int32_t xlVertical = -4166;

// Borders(index).
inline constexpr int32_t xlDiagonalDown = 5;
inline constexpr int32_t xlDiagonalUp = 6;
inline constexpr int32_t xlEdgeLeft = 7;
inline constexpr int32_t xlEdgeTop = 8;
inline constexpr int32_t xlEdgeBottom = 9;
inline constexpr int32_t xlEdgeRight = 10;
inline constexpr int32_t xlInsideVertical = 11;
inline constexpr int32_t xlInsideHorizontal = 12;

// Border.LineStyle and Border.Weight; Interior.Pattern none.
inline constexpr int32_t xlContinuous = 1;
inline constexpr int32_t xlLineStyleNone = -4142;
inline constexpr int32_t xlNone = -4142;
inline constexpr int32_t xlHairline = 1;
inline constexpr int32_t xlThin = 2;
inline constexpr int32_t xlMedium = -4138;
inline constexpr int32_t xlThick = 4;
inline constexpr int32_t xlPatternSolid = 1;
inline constexpr int32_t xlColorIndexAutomatic = -4105;
inline constexpr int32_t xlColorIndexNone = -4142;

// Worksheet.Visible.
inline constexpr int32_t xlSheetVisible = -1;
inline constexpr int32_t xlSheetHidden = 0;

// Chart.Axes(type).
inline constexpr int32_t xlCategory = 1;
inline constexpr int32_t xlValue = 2;

// Sort and SortFields.Add.
inline constexpr int32_t xlSortOnValues = 0;
inline constexpr int32_t xlAscending = 1;
inline constexpr int32_t xlDescending = 2;
inline constexpr int32_t xlSortNormal = 0;
inline constexpr int32_t xlGuess = 0;
inline constexpr int32_t xlYes = 1;
inline constexpr int32_t xlNo = 2;
inline constexpr int32_t xlSortRows = 1;
inline constexpr int32_t xlSortColumns = 2;
inline constexpr int32_t xlPinYin = 1;
inline constexpr int32_t xlStroke = 2;

// Application.FileDialog(type).
inline constexpr int32_t msoFileDialogOpen = 1;
inline constexpr int32_t msoFileDialogFolderPicker = 4;
/// FileDialog.Show: chosen / cancelled.
inline constexpr int32_t kDialogChosen = -1;
inline constexpr int32_t kDialogCancelled = 0;

// Shell BrowseForFolder options: file-system folders only (1) + edit box (16).
inline constexpr int32_t kBifReturnOnlyFsDirs = 1;
inline constexpr int32_t kBifEditBox = 16;

// OLEObject.OLEType.
inline constexpr int32_t xlOLELink = 0;
inline constexpr int32_t xlOLEEmbed = 1;
inline constexpr int32_t xlOLEControl = 2;

// MsgBox styles (buttons + icon) and answers.
inline constexpr int32_t vbOKOnly = 0;
inline constexpr int32_t vbOKCancel = 1;
inline constexpr int32_t vbYesNoCancel = 3;
inline constexpr int32_t vbYesNo = 4;
inline constexpr int32_t vbCritical = 16;
inline constexpr int32_t vbQuestion = 32;
inline constexpr int32_t vbExclamation = 48;
inline constexpr int32_t vbInformation = 64;
inline constexpr int32_t vbOK = 1;
inline constexpr int32_t vbCancel = 2;
inline constexpr int32_t vbAbort = 3;
inline constexpr int32_t vbRetry = 4;
inline constexpr int32_t vbIgnore = 5;
inline constexpr int32_t vbYes = 6;
inline constexpr int32_t vbNo = 7;

// Form.Show modes.
inline constexpr int32_t vbModeless = 0;
inline constexpr int32_t vbModal = 1;

// QueryClose CloseMode: closed by the user (the close box) or by Unload in code.
inline constexpr int32_t vbFormControlMenu = 0;
inline constexpr int32_t vbFormCode = 1;

// ComboBox.Style.
inline constexpr int32_t fmStyleDropDownCombo = 0;
inline constexpr int32_t fmStyleDropDownList = 2;

// VBComponent.Type.
inline constexpr int32_t vbext_ct_StdModule = 1;
inline constexpr int32_t vbext_ct_ClassModule = 2;
inline constexpr int32_t vbext_ct_MSForm = 3;
inline constexpr int32_t vbext_ct_Document = 100;

// Sheet size.
inline constexpr int32_t kMaxRows = 1048576;
inline constexpr int32_t kMaxColumns = 16384;

}  // namespace krv::host
