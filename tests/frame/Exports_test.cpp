// Each export kind, the registry, the host services and the before-close relay.
#include <array>
#include <map>

#include "frame/Export.h"
#include "frame/Host.h"
#include "frame/Registry.h"
#include "runtime/Checked.h"
#include "tests/frame/BoundFrame.h"
#include "tests/support/Assertions.h"

namespace krv::test {
namespace {

// ---- Procedures of a test module -----------------------------------------------------------

int commands_run = 0;
// These counters are reset in SetUp before each test. events_run shows whether a document event
// reached CountEvent, and after_inner_call shows whether control ever came back after an inner
// export ended the program.
int events_run = 0;
int after_inner_call = 0;

// The call is counted before the division, so the test can see the command ran even though the
// division raises and the export still answers kOk.
void FailingCommand(double divisor) {
  ++commands_run;
  (void)krv::Div(1.0, divisor);  // 11 for a zero divisor
}
// This is exported as a worksheet function, so a raised error reaches the caller as the error
// value 2015 rather than as a status.
double Reciprocal(double x) { return krv::Div(1.0, x); }
// x is taken by reference, so the export writes the scaled value back into the caller's argument
// array: 1.5 with factor 4 leaves 6.0 in args[0].
void ScaleInPlace(double& x, int16_t factor) { x *= factor; }
void CountEvent() { ++events_run; }
// The counter is set to 9 just before the end of the program, so a test can see that the end
// resets module state written moments earlier.
void EndsTheProgram() {
  module_2.counter = 9;
  frame::EndProgram();
}

}  // namespace
}  // namespace krv::test

// Each KRV_EXPORT line yields an entry point with the given name and adds a row of that kind to
// the manifest that KrvManifest returns. The entry point is called here as (argument array,
// argument count, result pointer) and answers a frame status.
KRV_EXPORT(Command, TestModule_FailingCommand, krv::test::FailingCommand)
KRV_EXPORT(WorksheetFunction, TestModule_Reciprocal, krv::test::Reciprocal)
KRV_EXPORT(Command, TestModule_ScaleInPlace, krv::test::ScaleInPlace)
KRV_EXPORT(DocumentEvent, wsTest_Worksheet_Change, krv::test::CountEvent)
KRV_EXPORT(Command, TestModule_EndsTheProgram, krv::test::EndsTheProgram)

namespace krv::test {
namespace {
// One export calls another, to show that ending the program in the inner export unwinds past this
// frame to the outer export instead of returning here.
void CallsInnerExport() {
  krv::Value none;
  // The inner export gets no arguments and a result slot that it never fills.
  TestModule_EndsTheProgram(nullptr, 0, &none);
  ++after_inner_call;  // never reached: the end of the program unwinds through here
}

// The workbook's before-close handler: Cancel (2) keeps the workbook open.
void BeforeClose(int16_t& cancel) {
  // Only an answer of 2 touches cancel, setting it to -1. Any other answer leaves the value the
  // relay passed in, which the relay test reads as a close.
  if (frame::MsgBox("データベースにも現在のデータを保存しますか？", 35, "確認") == 2) cancel = -1;
}

// ---- A test form and a test class ----------------------------------------------------------

struct TestForm : rt::InstanceFields {
  // The registry number ties these fields to the form, so Fields<TestForm> on that form's object
  // reaches caption.
  static constexpr int32_t kRegistryNumber = frame::kRackProfileForm;
  std::string caption;
};
// The host fake's new-instance callback raises this for a form, so a freshly created default
// instance already has its caption set.
void TestFormInitialize(TestForm& self) { self.caption = "initialised"; }

struct TestClass : rt::InstanceFields {
  // kGearGeometry is a class number, so the host fake gives its objects a deleter that raises the
  // release export.
  static constexpr int32_t kRegistryNumber = frame::kGearGeometry;
  // z starts at 0, so on a fresh instance TestClassReciprocal divides by zero.
  double z = 0;
  std::string kind;
};
// This counts runs of the release export; the factory-to-release test expects exactly one after
// the last reference goes.
int class_terminations = 0;
void TestClassTerminate(TestClass& /*self*/) { ++class_terminations; }
double TestClassReciprocal(TestClass& self) { return krv::Div(1.0, self.z); }

}  // namespace
}  // namespace krv::test

// The factory export uses NoStep, so no code of this file runs on creation. The get and let pair
// read and write z through the member pointer, and their manifest rows carry the argument kinds
// checked below.
KRV_EXPORT(Command, TestModule_CallsInnerExport, krv::test::CallsInnerExport)
KRV_EXPORT(DocumentEvent, Workbook_BeforeClose, krv::test::BeforeClose)
KRV_EXPORT(FormInit, TestForm_Initialize, krv::test::TestFormInitialize)
KRV_EXPORT(Factory, TestClass_Initialize, krv::frame::NoStep<krv::test::TestClass>)
KRV_EXPORT(Release, TestClass_Terminate, krv::test::TestClassTerminate)
KRV_EXPORT(Property, TestClass_Get_z, krv::frame::PropertyGet<&krv::test::TestClass::z>)
KRV_EXPORT(Property, TestClass_Let_z, krv::frame::PropertyLet<&krv::test::TestClass::z>)
KRV_EXPORT(ClassMember, TestClass_Reciprocal, krv::test::TestClassReciprocal)

namespace krv::test {
namespace {

/// The host's object for a registry number.
struct HostInstance : krv::Object {
  explicit HostInstance(int32_t n) : number(n) {}
  int32_t number;
};

// The aliasing constructor is used with an empty owner. The Value built from it points at the
// object without holding a reference, so the deleter can pass the dying object to the release
// export without keeping it alive or deleting it twice.
krv::ObjectRef NonOwning(krv::Object* p) { return krv::ObjectRef(krv::ObjectRef(), p); }

/// A host that creates forms and classes as a real one does: callback 6 creates the object
/// and raises its initialisation export; a class object raises its release export when its
/// last reference goes.
class Exports : public BoundFrame {
 protected:
  void SetUp() override {
    BoundFrame::SetUp();
    // These counters are file-scope, so without this reset counts would carry over from one test
    // to the next.
    commands_run = events_run = after_inner_call = class_terminations = 0;
    // A successful bind answers 1, as the lifecycle tests also expect.
    ASSERT_EQ(Bind(), 1);
    Register(host::kCallbackNewInstance, [this](std::span<krv::Value> a) {
      // a[0] holds the registry number. created counts requests per number, so a test can check
      // that a default instance is made only once.
      const int32_t n = krv::CLng(a[0]);
      ++created[n];
      // A class object gets a custom deleter, so dropping its last reference raises the release
      // export. The factory export runs on the new object before it is returned.
      if (frame::IsClass(n)) {
        krv::ObjectRef object(new HostInstance(n), [](HostInstance* p) {
          // The release export gets a non-owning reference, so handing it the object adds no
          // reference to an object that is already being destroyed.
          krv::Value self(NonOwning(p));
          TestClass_Terminate(&self, 1, nullptr);
          delete p;
        });
        krv::Value self(object);
        TestClass_Initialize(&self, 1, nullptr);
        return krv::Value(object);
      }
      // Every other number gets a plain shared object, and only forms among them raise their
      // initialisation export.
      krv::ObjectRef object = std::make_shared<HostInstance>(n);
      if (frame::IsForm(n)) {
        krv::Value self(object);
        TestForm_Initialize(&self, 1, nullptr);
      }
      return krv::Value(object);
    });
    // This only counts the host's unload requests, so the tests can check the runtime asks once
    // per form.
    Register(host::kCallbackUnloadForm, [this](std::span<krv::Value>) {
      ++unloads;
      return krv::Value();
    });
    // Each line arrives as the text the frame already formatted, so 2.5 arrives as "2.5".
    Register(host::kCallbackDebugPrint, [this](std::span<krv::Value> a) {
      debug_lines.push_back(a[0].AsString());
      return krv::Value();
    });
  }
  // fn is wrapped in a callback object and handed to the library under number n, which answers n
  // on success. Registering the same n again replaces the earlier callback, and RegistryErrors and
  // HostServices depend on that.
  void Register(int32_t n, std::function<krv::Value(std::span<krv::Value>)> fn) {
    const krv::ObjectRef callback = std::make_shared<FakeCallback>(std::move(fn));
    EXPECT_EQ(SetHostCallback(n, &callback), n);
  }

  // This holds the creation count per registry number, filled in by the new-instance callback.
  std::map<int32_t, int> created;
  int unloads = 0;
  std::vector<std::string> debug_lines;
};

TEST_F(Exports, CommandEndsQuietlyAndLeavesTheErrorInErr) {
  krv::Value args[] = {krv::Value(0.0)};
  // With a zero divisor the command's error does not escape. The export still answers kOk, the
  // error number stays readable through the runtime, and no message box is shown.
  EXPECT_EQ(TestModule_FailingCommand(args, 1, nullptr), frame::kOk);
  EXPECT_EQ(commands_run, 1);
  EXPECT_EQ(frame::Runtime()->error_number(), 11);
  EXPECT_TRUE(host.app->boxes.empty());
}

TEST_F(Exports, WorksheetFunctionShowsValueErrorThenANormalValueAgain) {
  krv::Value zero[] = {krv::Value(0.0)};
  // result starts at 1.0, so the test can see the export overwrite it with the error value.
  krv::Value result(1.0);
  ASSERT_EQ(TestModule_Reciprocal(zero, 1, &result), frame::kOk);
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.AsError(), 2015);
  krv::Value four[] = {krv::Value("4")};  // text converts as the host reads it
  ASSERT_EQ(TestModule_Reciprocal(four, 1, &result), frame::kOk);
  EXPECT_EQ(result.AsDouble(), 0.25);
  // A wrong argument count is refused with a status and no result is computed.
  EXPECT_EQ(TestModule_Reciprocal(four, 2, &result), frame::kBadArgumentCount);
}

TEST_F(Exports, ByReferenceArgumentsComeBackUpdated) {
  krv::Value args[] = {krv::Value(1.5), krv::Value(int16_t{4})};
  ASSERT_EQ(TestModule_ScaleInPlace(args, 2, nullptr), frame::kOk);
  EXPECT_EQ(args[0].AsDouble(), 6.0);
}

TEST_F(Exports, DocumentEventDoesNothingWhileUnbound) {
  // There are three stages: bound, so the event runs; unbound, so it is skipped; torn down, so it
  // is skipped too. events_run therefore stays at 1 after the first call.
  ASSERT_EQ(wsTest_Worksheet_Change(nullptr, 0, nullptr), frame::kOk);
  EXPECT_EQ(events_run, 1);
  ASSERT_EQ(Unbind(), 0);
  EXPECT_EQ(wsTest_Worksheet_Change(nullptr, 0, nullptr), frame::kOk);
  EXPECT_EQ(events_run, 1);
  ::TearDown();
  EXPECT_EQ(wsTest_Worksheet_Change(nullptr, 0, nullptr), frame::kOk);
  EXPECT_EQ(events_run, 1);
}

TEST_F(Exports, EndOfProgramResetsAndUnwindsToTheOutermostExport) {
  // This counter belongs to a different module from the one that ended the program, so it shows
  // the reset reaches every module.
  module_14.counter = 5;
  ASSERT_EQ(TestModule_CallsInnerExport(nullptr, 0, nullptr), frame::kOk);
  EXPECT_EQ(after_inner_call, 0);
  EXPECT_EQ(module_2.counter, 0);  // set to 9 just before the statement, then reset
  EXPECT_EQ(module_14.counter, 0);
  // The workbook constants survive the end of the program.
  EXPECT_EQ(frame::Constants().PI, 3.14159265358979);
  // The library goes on working afterwards.
  krv::Value two[] = {krv::Value(2.0)};
  krv::Value result;
  // The status is not checked here; the value alone shows the library still serves calls.
  TestModule_Reciprocal(two, 1, &result);
  EXPECT_EQ(result.AsDouble(), 0.5);
}

TEST_F(Exports, ManifestListsEveryExportWithItsKindAndArguments) {
  int32_t count = 0;
  const frame::ManifestEntry* rows = KrvManifest(&count);
  std::map<std::string, const frame::ManifestEntry*> by_name;
  // Rows are indexed by name, so each check finds its export wherever the manifest places it.
  for (int32_t i = 0; i < count; ++i) by_name[rows[i].name] = &rows[i];
  ASSERT_TRUE(by_name.count("TestModule_ScaleInPlace"));
  // arg_kinds holds one letter per parameter: two here for ScaleInPlace's two parameters, and "OD"
  // below for the let property's object and value.
  EXPECT_STREQ(by_name["TestModule_ScaleInPlace"]->arg_kinds, "dI");
  EXPECT_EQ(by_name["TestModule_Reciprocal"]->kind, frame::ExportKind::WorksheetFunction);
  EXPECT_TRUE(by_name["TestModule_Reciprocal"]->has_result);
  EXPECT_EQ(by_name["TestClass_Get_z"]->kind, frame::ExportKind::Property);
  EXPECT_STREQ(by_name["TestClass_Let_z"]->arg_kinds, "OD");
  EXPECT_EQ(by_name["TestForm_Initialize"]->kind, frame::ExportKind::FormInit);
  // fn holds the entry point itself, so a host can call through the manifest row.
  EXPECT_EQ(by_name["TestClass_Initialize"]->fn, &TestClass_Initialize);
}

// ---- Registry --------------------------------------------------------------------------------

TEST_F(Exports, AsNewAccessorTwiceCreatesTheFormOnce) {
  const krv::ObjectRef first = frame::DefaultInstance(frame::kRackProfileForm);
  const krv::ObjectRef second = frame::DefaultInstance(frame::kRackProfileForm);
  // Two requests for the default instance give the same object, and the host creates it only once.
  EXPECT_EQ(first, second);
  EXPECT_EQ(created[frame::kRackProfileForm], 1);
  // The factory made a record for the form. Its controls name holds the Controls literal and
  // second_text stays empty.
  const frame::InstanceRecord* record = frame::RecordOf(first.get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->controls_name, "Controls");
  EXPECT_FALSE(record->second_text.has_value());
  EXPECT_EQ(frame::Fields<TestForm>(first).caption, "initialised");
}

TEST_F(Exports, DestructorClearsTheDefaultInstanceAndRunsOnce) {
  const krv::ObjectRef form = frame::DefaultInstance(frame::kRackProfileForm);
  frame::InstanceRecord* record = frame::RecordOf(form.get());
  // Releasing the record by hand clears the live object, the fields and the controls name, and
  // also drops the default instance.
  frame::ReleaseInstanceRecord(record);
  EXPECT_EQ(record->live, nullptr);
  EXPECT_EQ(record->fields, nullptr);
  EXPECT_FALSE(record->controls_name.has_value());
  EXPECT_EQ(frame::CurrentDefaultInstance(frame::kRackProfileForm), nullptr);
  frame::ReleaseInstanceRecord(record);  // a second run does nothing
  // With its fields released, reaching them through the old object raises 91.
  EXPECT_RUNTIME_ERROR(frame::Fields<TestForm>(form), 91);
  // The next use creates a fresh form.
  EXPECT_NE(frame::DefaultInstance(frame::kRackProfileForm), form);
  EXPECT_EQ(created[frame::kRackProfileForm], 2);
}

TEST_F(Exports, UnloadingAFormEndsItsRecordOnce) {
  const krv::ObjectRef form = frame::DefaultInstance(frame::kRackProfileForm);
  // Unloading asks the host once and drops both the default instance and the record.
  frame::UnloadForm(form);
  EXPECT_EQ(unloads, 1);
  EXPECT_EQ(frame::CurrentDefaultInstance(frame::kRackProfileForm), nullptr);
  EXPECT_EQ(frame::RecordOf(form.get()), nullptr);
  frame::UnloadForm(form);  // the runtime reports it dealt with: the host is not asked again
  EXPECT_EQ(unloads, 1);
}

TEST_F(Exports, ClassInstanceFromFactoryToRelease) {
  // Counts are taken relative to the starting value, so records already alive do not matter.
  const int32_t live_before = Stats().live_records;
  {
    // NewInstance goes through the host callback, which raises the factory export, so one record
    // is added.
    krv::ObjectRef g = frame::NewInstance(frame::kGearGeometry);
    EXPECT_EQ(Stats().live_records, live_before + 1);
    // The object is argument 0 of every class export. The let takes the new value as argument 1,
    // while the get and the member read only argument 0, with a count of 1.
    krv::Value args[] = {krv::Value(g), krv::Value(20.0)};
    ASSERT_EQ(TestClass_Let_z(args, 2, nullptr), frame::kOk);
    krv::Value z;
    ASSERT_EQ(TestClass_Get_z(args, 1, &z), frame::kOk);
    EXPECT_EQ(z.AsDouble(), 20.0);
    krv::Value reciprocal;
    TestClass_Reciprocal(args, 1, &reciprocal);
    // 1 / 20 gives 0.05.
    EXPECT_EQ(reciprocal.AsDouble(), 0.05);
    // A property given what the stub could never pass is refused, the field untouched.
    krv::Value text_args[] = {krv::Value(g), krv::Value("abc")};
    EXPECT_EQ(TestClass_Let_z(text_args, 2, nullptr), frame::kBadArgument);
    EXPECT_EQ(frame::Fields<TestClass>(g).z, 20.0);
    // The block's end drops g, the last reference, so the deleter raises the release export only
    // then.
    EXPECT_EQ(class_terminations, 0);
  }
  // The host let the object go: termination step once, record ended.
  EXPECT_EQ(class_terminations, 1);
  EXPECT_EQ(Stats().live_records, live_before);
}

TEST_F(Exports, ClassMemberWithResultGivesValueErrorOnAnyError) {
  krv::ObjectRef g = frame::NewInstance(frame::kGearGeometry);  // z = 0
  krv::Value args[] = {krv::Value(g)};
  krv::Value result;
  // z is still 0 here, so the member's division error comes back as the value 2015.
  TestClass_Reciprocal(args, 1, &result);
  ASSERT_TRUE(result.IsError());
  EXPECT_EQ(result.AsError(), 2015);
  krv::Value nothing[] = {krv::Value::Nothing()};
  // A Nothing object as argument 0 also gives the member the error value, while the get property
  // answers with the status kBadArgument.
  TestClass_Reciprocal(nothing, 1, &result);
  EXPECT_EQ(result.AsError(), 2015);
  krv::Value z;
  EXPECT_EQ(TestClass_Get_z(nothing, 1, &z), frame::kBadArgument);
}

TEST_F(Exports, RegistryErrors) {
  // Numbers outside the registry, 18 and -1 here, raise 5.
  EXPECT_RUNTIME_ERROR(frame::NewInstance(18), 5);
  EXPECT_RUNTIME_ERROR(frame::NewInstance(-1), 5);
  // A host whose callback answers Empty creates nothing, and NewInstance raises 429.
  Register(host::kCallbackNewInstance, [](std::span<krv::Value>) { return krv::Value(); });
  EXPECT_RUNTIME_ERROR(frame::NewInstance(frame::kGearGeometry), 429);
  // An object the host made without raising its factory has no record.
  Register(host::kCallbackNewInstance, [](std::span<krv::Value>) {
    return krv::Value(krv::ObjectRef(std::make_shared<HostInstance>(10)));
  });
  EXPECT_RUNTIME_ERROR(frame::NewInstance(frame::kGearGeometry), 429);
  // The catalogue object is the host's object itself.
  krv::ObjectRef catalog;
  // AutoInstance returns a reference to the very variable passed in, now filled with the host's
  // object.
  const krv::ObjectRef& got = frame::AutoInstance(catalog, frame::kProviderCatalog);
  EXPECT_NE(got, nullptr);
  EXPECT_EQ(&got, &catalog);
}

// ---- Callbacks and documents ---------------------------------------------------------------

TEST_F(Exports, UnregisteredCallbackRaises91) {
  const krv::ObjectRef none;
  SetHostCallback(2, &none);
  // With no usable callback, each of these services raises 91.
  EXPECT_RUNTIME_ERROR(frame::CreateObjectViaHost("Scripting.Dictionary"), 91);
  EXPECT_RUNTIME_ERROR(frame::NewHostArray(0), 91);
  // Through an export: the command ends quietly, a function shows #VALUE!.
}

TEST_F(Exports, HostServicesGoThroughTheirCallbacks) {
  std::vector<std::string> requests;
  Register(host::kCallbackCreateObject, [&](std::span<krv::Value> a) {
    // The callback gets the program id in a[0] and a second argument in a[1], which is empty here;
    // the joined string shows both.
    requests.push_back(a[0].AsString() + "|" + a[1].AsString());
    return krv::Value(krv::ObjectRef(std::make_shared<HostInstance>(-1)));
  });
  EXPECT_NE(frame::CreateObjectViaHost("Scripting.Dictionary"), nullptr);
  EXPECT_EQ(requests, std::vector<std::string>{"Scripting.Dictionary|"});
  // An Empty answer from the host raises 429.
  Register(host::kCallbackCreateObject, [](std::span<krv::Value>) { return krv::Value(); });
  EXPECT_RUNTIME_ERROR(frame::CreateObjectViaHost("ADODB.Connection"), 429);

  Register(host::kCallbackNewHostArray, [](std::span<krv::Value>) { return krv::Value(); });
  // An Empty answer becomes an array value that is not yet allocated, while a non-array answer
  // such as 1.0 raises 13.
  const krv::Value charts = frame::NewHostArray(0);
  ASSERT_TRUE(charts.IsArray());
  EXPECT_FALSE(charts.AsArray().IsAllocated());
  Register(host::kCallbackNewHostArray, [](std::span<krv::Value>) { return krv::Value(1.0); });
  EXPECT_RUNTIME_ERROR(frame::NewHostArray(0), 13);

  // Each value reaches the print callback already formatted: a number as its digits, Null as the
  // word Null, and text unchanged.
  frame::DebugPrint(krv::Value(2.5));
  frame::DebugPrint(krv::Value::Null());
  frame::DebugPrint("INSERT INTO ENDMIL");
  EXPECT_EQ(debug_lines, (std::vector<std::string>{"2.5", "Null", "INSERT INTO ENDMIL"}));
}

TEST_F(Exports, MessageBoxesReachTheHostWithTitleOrWithout) {
  // The answers are queued in order; once the queue is empty the fake answers 1.
  host.app->answers = {7, 6};
  EXPECT_EQ(frame::MsgBox("a", 36, "確認"), 7);
  EXPECT_EQ(frame::MsgBox("b", 16), 6);
  EXPECT_EQ(frame::MsgBox("c", 0, ""), 1);  // empty queue: OK
  ASSERT_EQ(host.app->boxes.size(), 3u);
  // A title that is given, even an empty one, is passed on; a call without a title leaves it
  // absent.
  EXPECT_EQ(host.app->boxes[0].title, "確認");
  EXPECT_FALSE(host.app->boxes[1].title.has_value());
  EXPECT_EQ(host.app->boxes[2].title, "");
}

TEST_F(Exports, DocumentsAreStoredByNumberAndHeldWeakly) {
  auto sheet = std::make_shared<FakeSheet>("wsHobGeneration", "ホブ創成図");
  krv::ObjectRef ref = sheet;
  // These numbers are accepted, each answering itself, yet the document is not stored under them,
  // as the reads of 4 and 40 raising 91 show.
  for (int32_t ignored : {0, 1, 4, 17, 20, 32, 34, 40}) EXPECT_EQ(SetHostObject(ignored, &ref), ignored);
  EXPECT_RUNTIME_ERROR(frame::Document(4), 91);
  EXPECT_RUNTIME_ERROR(frame::Document(40), 91);
  EXPECT_EQ(SetHostObject(12, &ref), 12);
  EXPECT_EQ(frame::Document(12)->CodeName(), "wsHobGeneration");
  // A number never set raises 91.
  EXPECT_RUNTIME_ERROR(frame::Document(35), 91);
  const krv::ObjectRef book = host.book;
  // Number 2 holds the workbook, which reads back through ThisWorkbook.
  SetHostObject(2, &book);
  EXPECT_EQ(frame::ThisWorkbook(), host.book);
  EXPECT_RUNTIME_ERROR(frame::Document(2), 13);  // the workbook is not a sheet
  // The host removes the sheet: the document reads as gone, never dangles.
  ref.reset();
  sheet.reset();
  // With both strong references gone, only the library's weak one remains, so the read raises
  // 1004.
  EXPECT_RUNTIME_ERROR(frame::Document(12), 1004);
}

// ---- Close and relay -----------------------------------------------------------------------

TEST_F(Exports, BeforeCloseRelayWithTheFlagSetDoesNothing) {
  // cancel is already -1 on entry, so the relay neither asks the user, nor runs the handler, nor
  // closes the workbook.
  int16_t cancel = -1;
  BeforeCloseRelay(&cancel);
  EXPECT_EQ(cancel, -1);
  EXPECT_TRUE(host.app->boxes.empty());
  EXPECT_EQ(Stats().before_close_runs, 0);
  EXPECT_EQ(Stats().workbook_closings, 0);
}

TEST_F(Exports, BeforeCloseRelayAsksOnceAndClosesUnlessCancelled) {
  // The first answer, 2, makes BeforeClose set cancel, so nothing closes. The second answer, 7,
  // leaves cancel at 0, so the relay closes the workbook once.
  host.app->answers = {2};
  int16_t cancel = 0;
  BeforeCloseRelay(&cancel);
  EXPECT_EQ(cancel, -1);
  EXPECT_EQ(Stats().workbook_closings, 0);
  host.app->answers = {7};
  cancel = 0;
  BeforeCloseRelay(&cancel);
  EXPECT_EQ(cancel, 0);
  EXPECT_EQ(Stats().workbook_closings, 1);
  ASSERT_EQ(host.app->boxes.size(), 2u);
  // The box shown is the one BeforeClose builds, with its own style and title.
  EXPECT_EQ(host.app->boxes[0].style, 35);
  EXPECT_EQ(host.app->boxes[0].title, "確認");
}

TEST_F(Exports, RelayToRuntimeForwardsOnlyARealPointer) {
  const krv::Value v(1.0);
  // A null target is not forwarded, so nothing is counted. A real target is forwarded even when
  // one of the values is null.
  EXPECT_EQ(RelayToRuntime(nullptr, &v, &v, &v, 3), 0);
  EXPECT_EQ(Stats().relays, 0);
  int target = 0;
  EXPECT_EQ(RelayToRuntime(&target, &v, nullptr, &v, 3), 0);
  EXPECT_EQ(Stats().relays, 1);
}

TEST_F(Exports, UnboundLibraryRaises91ForHostServices) {
  ::TearDown();
  // After TearDown each host service raises 91, while the relay simply leaves cancel unchanged.
  EXPECT_RUNTIME_ERROR(frame::MsgBox("x"), 91);
  EXPECT_RUNTIME_ERROR(frame::DefaultInstance(frame::kRackProfileForm), 91);
  EXPECT_RUNTIME_ERROR(frame::DebugPrint("x"), 91);
  int16_t cancel = 0;
  BeforeCloseRelay(&cancel);
  EXPECT_EQ(cancel, 0);
}

}  // namespace
}  // namespace krv::test
