// Every host interface stands alone, is abstract, and can travel in a krv::Value.
#include "host/Application.h"
#include "host/Callbacks.h"
#include "host/Chart.h"
#include "host/Constants.h"
#include "host/Dialogs.h"
#include "host/Dictionary.h"
#include "host/FileSystem.h"
#include "host/Form.h"
#include "host/ListObject.h"
#include "host/MessageBox.h"
#include "host/Range.h"
#include "host/SheetControl.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"

#include <type_traits>

#include <gtest/gtest.h>

namespace krv::host {
namespace {

// The fold expression is true only when every listed type is abstract and derives from
// krv::Object; a single type failing either check makes the whole conjunction false.
template <class... T>
constexpr bool kAllHostObjects =
    ((std::is_abstract_v<T> && std::is_base_of_v<krv::Object, T>) && ...);

// Checked at compile time, so an interface that stops being abstract or loses its krv::Object base
// breaks the build instead of failing a test run.
static_assert(kAllHostObjects<Application, Window, WorksheetFunction, Workbook, VBComponent,
                              Worksheet, Hyperlinks, Range, Font, Interior, Border, ChartObject,
                              Chart, Axis, Series, PlotArea, ListObject, Sort, SortFields,
                              OLEObject, Form, Control, Page, MessageBoxResponder, FileDialog,
                              ShellApplication, Folder, FolderItems, FolderItem, Dictionary,
                              FileSystem, TextFile, Callback>);

// Sheet protection without options grants nothing.
static_assert(ProtectionOptions{} == ProtectionOptions{false, false, false, false});

// Counts Select calls so the test can prove that a call through a reference taken back out of a
// Value lands on this very object.
class SelectCounter final : public PlotArea {
 public:
  void Select() override { ++selects; }
  int selects = 0;
};

TEST(HostInterfaces, TravelInValuesAndKeepIdentity) {
  auto plot = std::make_shared<SelectCounter>();
  const krv::Value held(plot);
  ASSERT_TRUE(held.IsObject());
  const PlotAreaRef back = held.As<PlotArea>();
  // Comparing the shared pointers checks that the same object comes back out of the Value, not a
  // copy.
  ASSERT_EQ(back, plot);
  back->Select();
  EXPECT_EQ(plot->selects, 1);
  EXPECT_EQ(held.As<Range>(), nullptr);  // not a range: the cast answers Nothing
  // Identity holds across separate Values: a fresh Value wrapping the same pointer is the same
  // object to krv::Is.
  EXPECT_TRUE(krv::Is(held, krv::Value(PlotAreaRef(plot))));
}

}  // namespace
}  // namespace krv::host
