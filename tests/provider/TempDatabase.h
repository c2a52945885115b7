// Test fixture: a temporary folder with empty SQLite database files, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "database/Statements.h"
#include "host/Database.h"
#include "provider/Provider.h"

namespace krv::test {

// The program's table definitions, as it writes them.
inline constexpr const char* kCreateAllDataKrvE =
    "CREATE TABLE ALL_DATA_KRV_E(ID COUNTER PRIMARY KEY, createdDate DATETIME, "
    "updateTime DATETIME, productionNum TEXT(254), customerName TEXT(254), partName TEXT(254), "
    "partNum TEXT(254), comment TEXT(254), Z DOUBLE, Mn DOUBLE, Pa DOUBLE, Beta DOUBLE, "
    "Machine TEXT(254), HobGeneration TEXT, disk1 TEXT, disk2 TEXT, disk3 TEXT, disk1C TEXT, "
    "disk2C TEXT, disk3C TEXT, gearJudgeRange TEXT, profileAdjust TEXT, biasAdjust TEXT, "
    "makeProgram TEXT, programInfo TEXT, process TEXT, coordProg TEXT, toolN TEXT, "
    "offsetN TEXT, rotation TEXT, feed TEXT);";

// No key column: the tests find rows by POST_NAME.
inline constexpr const char* kCreatePostProgramKrvE =
    "CREATE TABLE POST_PROGRAM_KRV_E(POST_NAME TEXT(254), BEGINING_OF_PROGRAM TEXT(254), "
    "BEGINING_OF_PROCESSING TEXT(254), END_OF_PROCESSING TEXT(254), END_OF_PROGRAM TEXT(254), "
    "PRECALCULATION TEXT(254), TOOTH_PROCESS_SEQUENCE_DECISION TEXT(254), "
    "coordP_ROUGH2 TEXT(254), coordP_ROUGH1 TEXT(254), coordP_FINISH_L TEXT(254), "
    "coordP_FINISH_R TEXT(254), tool_ROUGH2_1 TEXT(254), tool_ROUGH1_1 TEXT(254), "
    "tool_FINISH_1 TEXT(254), offset_ROUGH2_1 TEXT(254), offset_ROUGH1_1 TEXT(254), "
    "offset_FINISH_1 TEXT(254), tool_ROUGH2_2 TEXT(254), tool_ROUGH1_2 TEXT(254), "
    "tool_FINISH_2 TEXT(254), offset_ROUGH2_2 TEXT(254), offset_ROUGH1_2 TEXT(254), "
    "offset_FINISH_2 TEXT(254), mainPNum TEXT(254), processPNum2LH TEXT(254), "
    "processPNum2RH TEXT(254), processPNum1LHL TEXT(254), processPNum1LHR TEXT(254), "
    "processPNum1RHL TEXT(254), processPNum1RHR TEXT(254), PHeadPercent BIT, PEndPercent BIT, "
    "outputfileO BIT, MPextension TEXT(254), SPextension TEXT(254), NCdevice TEXT(254), "
    "Macro_V TEXT(254));";

// No key column: the tests find rows by model.
inline constexpr const char* kCreateEndmil =
    "CREATE TABLE ENDMIL(model TEXT(254), type TEXT(254), maker TEXT(254), noseR DOUBLE, "
    "topland DOUBLE, taperAng DOUBLE, cutLength DOUBLE, shoulderAng DOUBLE, shankDia DOUBLE, "
    "rotation DOUBLE, feed DOUBLE);";

// The same job columns as ALL_DATA_KRV_E, some with lowercase names (id, z, hobGeneration).
inline constexpr const char* kCreateAllData =
    "CREATE TABLE ALL_DATA(id COUNTER PRIMARY KEY, createdDate DATETIME, updateTime DATETIME, "
    "productionNum TEXT(254), customerName TEXT(254), partName TEXT(254), partNum TEXT(254), "
    "comment TEXT(254), z DOUBLE, mn DOUBLE, pa DOUBLE, beta DOUBLE, machine TEXT(254), "
    "hobGeneration TEXT);";

// Tests derive from this fixture and use dir_ for their own files. Everything they put there is
// removed with the folder.
class TempDatabase : public ::testing::Test {
 protected:
  // The folder name joins the process ID with the suite and test names, so two tests or two
  // concurrent runs never share a folder. Any leftover folder of that name is cleared before it is
  // made again.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("krv-provider-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
            info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = dir_ / "data.db";
    // Each test starts with an empty database at dir_/data.db.
    provider::CreateEmptyDatabase(path_);
  }
  // Removes the whole folder, including links, folders and files the test made in it.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// An open connection on the fixture's database file.
  host::ConnectionRef Connect(const provider::OpenOptions& options = {}) const {
    // A new connection each call, on the same file; `options` goes to NewConnection.
    auto c = provider::NewConnection(options);
    c->Open(krv::database::ConnectionText(path_.string()));
    return c;
  }

  /// The job table in the fixture's database, with one job: ID 1, Z 20.
  void StoreOneJob() const {
    // On the fixture's fresh database the table starts empty, so the one row gets ID 1.
    auto c = Connect();
    c->Execute(kCreateAllDataKrvE);
    c->Execute({"INSERT INTO ALL_DATA_KRV_E(Z, HobGeneration) VALUES(?, ?)",
                {krv::Value(20.0), krv::Value("0,1")}});
  }

  /// The single value of a one-row query.
  static krv::Value Scalar(host::Connection& c, const host::Statement& s) {
    // Only the first field of the first row is read; further rows or fields are not checked.
    const auto rs = c.Execute(s);
    EXPECT_FALSE(rs->Eof()) << s.text;
    return rs->Fields(0)->Value();
  }

  /// The description of the provider's error that `action` raises; "" (and a failure) when
  /// none is raised.
  static std::string Refusal(const std::function<void()>& action) {
    // Only krv::RuntimeError is caught; any other exception leaves this function. A RuntimeError
    // with a different number still returns its description, but fails the test.
    try {
      action();
    } catch (const krv::RuntimeError& e) {
      EXPECT_EQ(e.number(), krv::host::dberr::kProvider) << e.description();
      return e.description();
    }
    ADD_FAILURE() << "no error";
    return {};
  }

  // The whole file as a byte string, for before-and-after comparisons of a file the test must not
  // change.
  static std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The per-test folder named in SetUp.
  std::filesystem::path dir_;
  std::filesystem::path path_;
};

}  // namespace krv::test
