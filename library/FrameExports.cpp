// library/FrameExports.cpp: the exports of the frame's own modules: ErrorReporting, SheetUtils,
// CommonUtilModule and the workbook's events (ThisWorkbook).
#include "frame/CommonUtilModule.h"
#include "frame/ErrorReporting.h"
#include "frame/Export.h"
#include "frame/SheetUtils.h"
#include "frame/WorkbookEvents.h"
#include "host/Worksheet.h"  // complete type for the sheet-object arguments

KRV_EXPORT(Command, ErrorReporting_EnableEventsOn, krv::frame::EnableEventsOn)
KRV_EXPORT(Command, ErrorReporting_EnableEventsOff, krv::frame::EnableEventsOff)
KRV_EXPORT(Command, ErrorReporting_RaiseChamferDiameterError, krv::frame::RaiseChamferDiameterError)

KRV_EXPORT(Command, SheetUtils_EnableEventsOn, krv::frame::EnableEventsOn)
KRV_EXPORT(Command, SheetUtils_ScaleChartAxes, krv::frame::ScaleChartAxes)
KRV_EXPORT(Command, SheetUtils_WriteCredit, krv::frame::WriteCredit)
KRV_EXPORT(Command, SheetUtils_WriteCreditHobSheet, krv::frame::WriteCreditHobSheet)
KRV_EXPORT(Command, SheetUtils_WriteCreditThicknessSheet, krv::frame::WriteCreditThicknessSheet)
KRV_EXPORT(Command, SheetUtils_WriteCreditRackDesignSheet, krv::frame::WriteCreditRackDesignSheet)
KRV_EXPORT(Command, SheetUtils_WriteCreditGearDataSheet, krv::frame::WriteCreditGearDataSheet)

KRV_EXPORT(WorksheetFunction, CommonUtilModule_CountBlockRows, krv::frame::CountBlockRows)
KRV_EXPORT(WorksheetFunction, CommonUtilModule_ReadXYTable, krv::frame::ReadXYTable)
KRV_EXPORT(Command, CommonUtilModule_TrimBlankRows, krv::frame::TrimBlankRows)
KRV_EXPORT(Command, CommonUtilModule_WriteCreditFooter, krv::frame::WriteCreditFooter)

// The runtime's before-close handler is the export named Workbook_BeforeClose
// (frame/HostBridge.cpp registers it at initialisation).
KRV_EXPORT(DocumentEvent, Workbook_Open, krv::frame::WorkbookOpen)
KRV_EXPORT(DocumentEvent, Workbook_BeforeClose, krv::frame::WorkbookBeforeClose)
