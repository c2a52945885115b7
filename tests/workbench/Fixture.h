// A fresh stand-in workbook per test, reached through the host interfaces.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/Application.h"
#include "host/Constants.h"
#include "host/Range.h"
#include "host/Workbook.h"
#include "host/Worksheet.h"
#include "workbench/Application.h"

namespace krv::workbench::test {

struct BookTest : ::testing::Test {
  std::shared_ptr<workbench::Application> stand_in = workbench::Application::Create("/tmp/jobs");
  host::ApplicationRef app = stand_in;
  host::WorkbookRef book = app->ThisWorkbook();
  host::WorksheetRef ws = book->Worksheets("ホブ創成図");

  host::RangeRef At(const char* address) { return ws->Range(address); }
};

/// A 2-D array with the given bounds, element (r, c) = r * 100 + c as a Double.
inline krv::Array Numbered(int32_t lb1, int32_t ub1, int32_t lb2, int32_t ub2) {
  krv::Array a = krv::Array::Matrix(lb1, ub1, lb2, ub2);
  for (int32_t r = lb1; r <= ub1; ++r) {
    for (int32_t c = lb2; c <= ub2; ++c) a(r, c) = krv::Value(double(r * 100 + c));
  }
  return a;
}

}  // namespace krv::workbench::test
