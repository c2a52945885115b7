// host/SheetControl.h: controls placed on a worksheet (OLE objects).
//
// Worksheet::OLEObjects(name) gives the placement (Name, OLEType, Visible); Object() gives the
// control itself (Value, Caption, BackColor). A sheet control's click and change events run on
// changes made by code too, whatever Application.EnableEvents says.
#pragma once

#include <cstdint>
#include <string>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class OLEObject : public krv::Object {
 public:
  virtual std::string Name() = 0;
  /// xlOLEControl (2) for the sheet's controls.
  virtual int32_t OLEType() = 0;
  virtual bool Visible() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual ControlRef Object() = 0;
  virtual WorksheetRef Parent() = 0;
};

}  // namespace krv::host
