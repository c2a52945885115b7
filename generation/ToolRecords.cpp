#include "generation/ToolRecords.h"

#include "runtime/Convert.h"

namespace krv::generation {

// The sheet's check box gives Boolean True; the number −1 is the macro language's True.
bool DiskToolSpec::DrawsShape() const {
  const krv::Value& v = DrawShapeGeneration;
  if (v.kind() == krv::Kind::Boolean) return v.AsBoolean();
  if (v.IsNumber()) return krv::ToDouble(v) == -1;
  return false;
}

}  // namespace krv::generation
