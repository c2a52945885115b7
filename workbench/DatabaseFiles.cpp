/*
 * Makes database files through the provider for the demo and the tests. FreshDatabaseFile holds
 * the path's folder by the link rule and hands its descriptor to FreshDatabaseFileIn, which
 * unlinks the old entry and has the provider create an empty database. ConnectDatabase builds a
 * quoted connection text and opens it, and the table builders each connect through it, run CREATE
 * TABLE and insert their rows as bound parameters.
 */
#include "workbench/DatabaseFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/Database.h"
#include "provider/Provider.h"
#include "runtime/Errors.h"
#include "runtime/LinkRule.h"

namespace krv::workbench {
namespace {

// N, T and kNull keep the sample table short: a Double, a text and a Null value.
krv::Value N(double d) { return krv::Value(d); }
krv::Value T(const char* s) { return krv::Value(std::string(s)); }
const krv::Value kNull = krv::Value::Null();

}  // namespace

void FreshDatabaseFile(const std::string& path) {
  const std::filesystem::path p(path);
  // A bare file name has no parent path, so its folder is the current directory: "x.db" gives ".".
  const std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
  const HeldFolder held = OpenFolderByRule(folder);
  // A refusal by the link rule and a failure to open the folder are told apart: refused carries
  // the rule's reason, and otherwise an empty fd carries the errno in held.error.
  if (held.refused) {
    throw RuntimeError(host::dberr::kProvider,
                       path + ": " + RefusedLinkText(*held.refused, LinkUse::Write));
  }
  if (!held.fd)
    throw RuntimeError(host::dberr::kProvider, path + ": " + std::strerror(held.error));
  FreshDatabaseFileIn(held.fd.get(), held.path, p.filename().string());
}

void FreshDatabaseFileIn(int folder, const std::string& folder_path, const std::string& name) {
  // What stands at the name goes, by its name in the folder held: a link is removed itself.
  if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
    // ENOENT only means nothing stood at the name. Any other failure, such as a folder at the
    // name, names the full path, without a doubled slash at the root: "/" and "x.db" give "/x.db".
    const std::string path = (folder_path == "/" ? "/" : folder_path + "/") + name;
    throw RuntimeError(host::dberr::kProvider,
                       "cannot remove " + path + " to make it anew: " + std::strerror(errno));
  }
  // Reached only once the old entry is gone or never existed.
  provider::CreateEmptyDatabaseIn(folder, folder_path, name);
}

host::ConnectionRef ConnectDatabase(const std::string& path) {
  // The connection text as the program writes it: the path quoted, a quote in it doubled.
  std::string text = "Provider=" + std::string(host::kProviderName) + ";Data Source=\"";
  // Each quote is doubled inside the quoted value: a"b.db gives Data Source="a""b.db";.
  for (const char c : path) {
    if (c == '"') text += '"';
    text += c;
  }
  text += "\";";
  host::ConnectionRef c = provider::NewConnection();
  c->Open(text);
  return c;
}

const std::vector<EndmillRow>& EndmillSampleRows() {
  // The rows are built once, on the first call, and the returned reference stays valid for the
  // rest of the program.
  static const std::vector<EndmillRow> rows = {
      {T("SQ-6"), T("スクエア"), T("メーカーA"),
       {N(0), N(0.2), N(0), N(12), N(90), N(6), N(8000), N(300)}},
      {T("RD-6"), T("ラジアス"), T("メーカーA"),
       {N(0.5), N(0.3), N(2), N(12), N(85), N(6), N(7000), N(280)}},
      {T("BL-4"), T("ボール"), T("メーカーB"),
       {N(2), N(0), N(0), N(8), N(90), N(4), N(9000), N(150)}},
      {T("SQ-8"), T("スクエア"), T("メーカーB"),
       {N(0.5), N(0.2), N(1), N(16), N(90), N(8), N(6000), N(250)}},
      {T("RD-10"), T("ラジアス"), T("O'Brien Tools"),
       {N(1), N(0.2), N(2), N(20), N(85), N(10), N(5000), N(200)}},
      {T("sq-6"), T("スクエア"), T("メーカーC"),
       {N(0.25), N(0.1), N(0), N(10), N(90), N(6), N(8500), N(320)}},
      {T("NUL-1"), T("ラジアス"), kNull,
       {kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull}},
  };
  return rows;
}

void CreateEndmillTable(const std::string& path, bool with_rows) {
  const host::ConnectionRef c = ConnectDatabase(path);
  c->Execute(
      "CREATE TABLE ENDMIL(model TEXT(254), type TEXT(254), maker TEXT(254), noseR DOUBLE, "
      "topland DOUBLE, taperAng DOUBLE, cutLength DOUBLE, shoulderAng DOUBLE, "
      "shankDia DOUBLE, rotation DOUBLE, feed DOUBLE);");
  if (!with_rows) return;
  // All inserts share one transaction that is committed after the last row; a throwing Execute
  // leaves CommitTrans unreached.
  c->BeginTrans();
  for (const EndmillRow& r : EndmillSampleRows()) {
    host::Statement s(
        "INSERT INTO ENDMIL(model, type, maker, noseR, topland, taperAng, cutLength, "
        "shoulderAng, shankDia, rotation, feed) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        {r.model, r.type, r.maker});
    // The eight numbers follow the three texts, so the eleven values match the eleven placeholders
    // in column order.
    s.params.insert(s.params.end(), r.numbers.begin(), r.numbers.end());
    c->Execute(s);
  }
  c->CommitTrans();
}

void CreateSiblingJobTable(const std::string& path, const SiblingJob& job) {
  const host::ConnectionRef c = ConnectDatabase(path);
  c->Execute(
      "CREATE TABLE ALL_DATA(id COUNTER PRIMARY KEY, createdDate DATETIME, updateTime DATETIME, "
      "productionNum TEXT(254), customerName TEXT(254), partName TEXT(254), partNum TEXT(254), "
      "comment TEXT(254), z DOUBLE, mn DOUBLE, pa DOUBLE, beta DOUBLE, machine TEXT(254), "
      "hobGeneration TEXT);");
  // The id is bound although the column is COUNTER, so the row keeps the job's own id.
  c->Execute(host::Statement(
      "INSERT INTO ALL_DATA(id, createdDate, updateTime, productionNum, customerName, partName, "
      "partNum, comment, z, mn, pa, beta, machine, hobGeneration) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
      {krv::Value(job.id), krv::Value::Date(job.created), krv::Value::Date(job.updated),
       krv::Value(job.production_num), krv::Value(job.customer), krv::Value(job.part_name),
       krv::Value(job.part_num), krv::Value(job.comment), N(job.z), N(job.mn), N(job.pa),
       N(job.beta), krv::Value(job.machine), krv::Value(job.hob_generation)}));
  // Unlike CreateEndmillTable, this closes its connection explicitly.
  c->Close();
}

}  // namespace krv::workbench
