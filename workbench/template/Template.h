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

namespace krv::workbench {

class Application;
class Workbook;

/// A new application whose workbook (in folder `path`) is the template.
std::shared_ptr<Application> MakeTemplate(const std::string& path);

namespace layout {
/// Workbook settings: credit text, home-page address, NC code page.
void Settings(Workbook& book);
}  // namespace layout

}  // namespace krv::workbench
