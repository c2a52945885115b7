// The demo's step on the generation sheets: the finishing column of the zero-E sheet launched
// as its button does, and the rows it wrote.
#pragma once

#include <vector>

#include "workbench/Demo.h"

namespace krv::workbench {
class Host;

void AppendGenerationSheetsDemo(Host& host, std::vector<DemoLine>& lines);

}  // namespace krv::workbench
