// workbench/template/Template.h: the workbook template, in one place. A new workbook is the
// stand-in's workbook with every sheet (workbench/Documents.h) and the layout that the code of
// each group of sheets needs: labels, unlocked input cells, formats, formulas, charts, sheet
// controls, forms, and the workbook settings with their neutral defaults.
//
// Each group of sheets has its own file in this folder with one Layout... function; MakeTemplate
// runs them in order. A subsystem that lands adds its function to the list in Template.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "workbench/Forms.h"

namespace krv::workbench {

class Application;
class Workbook;

/// A new application whose workbook (in folder `path`) is the template.
std::shared_ptr<Application> MakeTemplate(const std::string& path);

namespace layout {
/// Workbook settings: credit text, home-page address, NC code page.
void Settings(Workbook& book);
/// The menu and job-list sheets visible with the menu active, and the credit footers of the
/// hob generation, thickness conversion, hob rack design and gear data conversion sheets
/// (texts from the settings: run after Settings).
void FrameSheets(Workbook& book);
/// The hob generation sheet's gear inputs C5:C12 with their labels, unlocked on the protected
/// sheet, holding a sample helical gear (workbench/template/HobSheet.h has the stock-allowance
/// form the sheet opens).
void HobSheetInputs(Workbook& book);
/// The definitions of every form of the workbook, for the forms package that serves it
/// (HostOptions::forms): today the stock-allowance form of the hob sheet.
std::vector<FormDefinition> Forms();
}  // namespace layout

}  // namespace krv::workbench
