// Exports of the flank-modification subsystem: the chart axis tools and chart windows (commands;
// GetXYExtents a function giving the extents record or #VALUE!), the chart zoom form (form 1)
// and the axis-alignment form (form 6): their operations with the form object as first
// argument, their initialisation and termination, and their buttons' click events.
#include "frame/Export.h"
#include "host/Worksheet.h"
#include "modification/AxisAlignForm.h"
#include "modification/ChartAxisTools.h"
#include "modification/ChartWindows.h"
#include "modification/ChartZoomForm.h"

KRV_EXPORT(WorksheetFunction, ChartAxisTools_GetXYExtents, krv::modification::GetXYExtents)
KRV_EXPORT(Command, ChartAxisTools_ScaleChart1Axes, krv::modification::ScaleChart1Axes)
KRV_EXPORT(Command, ChartAxisTools_ScaleChart2Axes, krv::modification::ScaleChart2Axes)
KRV_EXPORT(Command, ChartAxisTools_ShowChart1Zoom, krv::modification::ShowChart1Zoom)
KRV_EXPORT(Command, ChartAxisTools_ShowChart2Zoom, krv::modification::ShowChart2Zoom)

KRV_EXPORT(Command, ChartWindows_ScaleSheetChartAxes, krv::modification::ScaleSheetChartAxes)
KRV_EXPORT(Command, ChartWindows_FitToothWindow, krv::modification::FitToothWindow)
KRV_EXPORT(Command, ChartWindows_FitHobDrawingWindow, krv::modification::FitHobDrawingWindow)
KRV_EXPORT(Command, ChartWindows_ShowFirstChartZoom, krv::modification::ShowFirstChartZoom)
KRV_EXPORT(Command, ChartWindows_FitDeepToothWindow, krv::modification::FitDeepToothWindow)
KRV_EXPORT(Command, ChartWindows_FitDeepToothWindow2, krv::modification::FitDeepToothWindow2)
KRV_EXPORT(Command, ChartWindows_FitModificationCharts, krv::modification::FitModificationCharts)

// ChartZoomForm, registry form 1.
KRV_EXPORT(FormInit, ChartZoomForm_Initialize, krv::modification::ChartZoomFormInitialize)
KRV_EXPORT(DocumentEvent, ChartZoomForm_Terminate, krv::modification::ChartZoomFormTerminate)
KRV_EXPORT(Command, ChartZoomForm_ShowForChart, krv::modification::ShowForChart)
KRV_EXPORT(Command, ChartZoomForm_ScrollUp, krv::modification::ScrollUp)
KRV_EXPORT(Command, ChartZoomForm_ScrollDown, krv::modification::ScrollDown)
KRV_EXPORT(Command, ChartZoomForm_ScrollRight, krv::modification::ScrollRight)
KRV_EXPORT(Command, ChartZoomForm_ScrollLeft, krv::modification::ScrollLeft)
KRV_EXPORT(Command, ChartZoomForm_ZoomIn, krv::modification::ZoomIn)
KRV_EXPORT(Command, ChartZoomForm_ZoomOut, krv::modification::ZoomOut)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton1_Click, krv::modification::OnScrollUpClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton2_Click, krv::modification::OnScrollDownClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton3_Click, krv::modification::OnScrollRightClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton4_Click, krv::modification::OnScrollLeftClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton5_Click, krv::modification::OnZoomInClick)
KRV_EXPORT(DocumentEvent, ChartZoomForm_CommandButton6_Click, krv::modification::OnZoomOutClick)
KRV_EXPORT(Property, ChartZoomForm_Get_ChartNumber, krv::frame::PropertyGet<&krv::modification::ChartZoomForm::ChartNumber>)
KRV_EXPORT(Property, ChartZoomForm_Let_ChartNumber, krv::frame::PropertyLet<&krv::modification::ChartZoomForm::ChartNumber>)

// AxisAlignForm, registry form 6: CommandButton1 applies, CommandButton2 takes over the other
// family's horizontal range.
KRV_EXPORT(FormInit, AxisAlignForm_Initialize, krv::modification::AxisAlignFormInitialize)
KRV_EXPORT(DocumentEvent, AxisAlignForm_Terminate, krv::modification::AxisAlignFormTerminate)
KRV_EXPORT(Command, AxisAlignForm_ShowForChartFamily, krv::modification::ShowForChartFamily)
KRV_EXPORT(Command, AxisAlignForm_ApplyAxisRanges, krv::modification::ApplyAxisRanges)
KRV_EXPORT(Command, AxisAlignForm_CopyOtherAxisRange, krv::modification::CopyOtherAxisRange)
KRV_EXPORT(DocumentEvent, AxisAlignForm_CommandButton1_Click, krv::modification::ApplyAxisRanges)
KRV_EXPORT(DocumentEvent, AxisAlignForm_CommandButton2_Click, krv::modification::CopyOtherAxisRange)
