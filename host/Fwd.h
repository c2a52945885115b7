// host/Fwd.h: the host's object types and their counted references.
//
// Every host object derives from krv::Object, so that a krv::Value can hold it; a reference
// is a std::shared_ptr and Nothing is an empty one. Identity (`Is`) is pointer identity: the
// host hands out the same object for the same sheet, chart or control, but a Range is a new
// object for every call (compare ranges by sheet and address, as the host does).
#pragma once

#include <memory>

#include "runtime/Value.h"

namespace krv::host {

class Application;
class Window;
class WorksheetFunction;
class Workbook;
class VBComponent;
class Worksheet;
class Range;
class Font;
class Interior;
class Border;
class Hyperlinks;
class ChartObject;
class Chart;
class Axis;
class Series;
class PlotArea;
class ListObject;
class Sort;
class SortFields;
class OLEObject;
class Form;
class Control;
class Page;
class MessageBoxResponder;
class FileDialog;
class ShellApplication;
class Folder;
class FolderItems;
class FolderItem;
class Dictionary;
class FileSystem;
class TextFile;
class Callback;
class Connection;
class Recordset;
class Field;
class Catalog;
class Table;

using ApplicationRef = std::shared_ptr<Application>;
using WindowRef = std::shared_ptr<Window>;
using WorksheetFunctionRef = std::shared_ptr<WorksheetFunction>;
using WorkbookRef = std::shared_ptr<Workbook>;
using VBComponentRef = std::shared_ptr<VBComponent>;
using WorksheetRef = std::shared_ptr<Worksheet>;
using RangeRef = std::shared_ptr<Range>;
using FontRef = std::shared_ptr<Font>;
using InteriorRef = std::shared_ptr<Interior>;
using BorderRef = std::shared_ptr<Border>;
using HyperlinksRef = std::shared_ptr<Hyperlinks>;
using ChartObjectRef = std::shared_ptr<ChartObject>;
using ChartRef = std::shared_ptr<Chart>;
using AxisRef = std::shared_ptr<Axis>;
using SeriesRef = std::shared_ptr<Series>;
using PlotAreaRef = std::shared_ptr<PlotArea>;
using ListObjectRef = std::shared_ptr<ListObject>;
using SortRef = std::shared_ptr<Sort>;
using SortFieldsRef = std::shared_ptr<SortFields>;
using OLEObjectRef = std::shared_ptr<OLEObject>;
using FormRef = std::shared_ptr<Form>;
using ControlRef = std::shared_ptr<Control>;
using PageRef = std::shared_ptr<Page>;
using MessageBoxResponderRef = std::shared_ptr<MessageBoxResponder>;
using FileDialogRef = std::shared_ptr<FileDialog>;
using ShellApplicationRef = std::shared_ptr<ShellApplication>;
using FolderRef = std::shared_ptr<Folder>;
using FolderItemsRef = std::shared_ptr<FolderItems>;
using FolderItemRef = std::shared_ptr<FolderItem>;
using DictionaryRef = std::shared_ptr<Dictionary>;
using FileSystemRef = std::shared_ptr<FileSystem>;
using TextFileRef = std::shared_ptr<TextFile>;
using CallbackRef = std::shared_ptr<Callback>;
using ConnectionRef = std::shared_ptr<Connection>;
using RecordsetRef = std::shared_ptr<Recordset>;
using FieldRef = std::shared_ptr<Field>;
using CatalogRef = std::shared_ptr<Catalog>;
using TableRef = std::shared_ptr<Table>;

}  // namespace krv::host
