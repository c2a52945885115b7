// The demo's step on the generation sheets: the finishing column of the zero-E sheet launched
// as its button does, the rows it wrote and how far its generated flank stands off the finished
// involute; then the mating gear's tip trajectory drawn and the lengths of its lists.
#pragma once

#include <vector>

#include "workbench/Demo.h"

namespace krv::workbench {
class Host;

void AppendGenerationSheetsDemo(Host& host, std::vector<DemoLine>& lines);

}  // namespace krv::workbench
