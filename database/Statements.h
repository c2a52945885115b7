// database/Statements.h: what the program's database code builds around a statement: the
// connection text of a database file, the display form of a statement for the debug output,
// and the whitelist of the program's tables and columns, the only identifiers a statement may
// take from an argument.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "host/Database.h"

namespace krv::database {

/// The connection text of a database file, the path quoted so that ";" or "=" in it stay
/// part of the path: ConnectionText("/data/db;1.sqlite") is
/// `Provider=Microsoft.ACE.OLEDB.12.0;Data Source="/data/db;1.sqlite";`. A quote in the path
/// is doubled.
std::string ConnectionText(std::string_view path);

/// The statement as the program prints it: each placeholder outside quotes, brackets and
/// comments replaced by its value: texts and dates between apostrophes (apostrophes inside
/// doubled), numbers as CStr writes them, Booleans TRUE/FALSE, Null as Null. Never raises.
/// Example: {"UPDATE ENDMIL SET maker = ? WHERE model = ?;", {"O'Brien", 4.5}} displays as
/// UPDATE ENDMIL SET maker = 'O''Brien' WHERE model = 4.5;
std::string DisplayText(const host::Statement& s);
/// One value as the program writes it into a statement's text: 'O''Brien', 0.5, TRUE, Null.
std::string DisplayValue(const krv::Value& v);

// The program's tables and their columns, in table order.
inline constexpr std::array<std::string_view, 31> kAllDataKrvEColumns = {
    "ID", "createdDate", "updateTime", "productionNum", "customerName", "partName", "partNum",
    "comment", "Z", "Mn", "Pa", "Beta", "Machine", "HobGeneration", "disk1", "disk2", "disk3",
    "disk1C", "disk2C", "disk3C", "gearJudgeRange", "profileAdjust", "biasAdjust",
    "makeProgram", "programInfo", "process", "coordProg", "toolN", "offsetN", "rotation",
    "feed"};
inline constexpr std::array<std::string_view, 37> kPostProgramKrvEColumns = {
    "POST_NAME", "BEGINING_OF_PROGRAM", "BEGINING_OF_PROCESSING", "END_OF_PROCESSING",
    "END_OF_PROGRAM", "PRECALCULATION", "TOOTH_PROCESS_SEQUENCE_DECISION", "coordP_ROUGH2",
    "coordP_ROUGH1", "coordP_FINISH_L", "coordP_FINISH_R", "tool_ROUGH2_1", "tool_ROUGH1_1",
    "tool_FINISH_1", "offset_ROUGH2_1", "offset_ROUGH1_1", "offset_FINISH_1", "tool_ROUGH2_2",
    "tool_ROUGH1_2", "tool_FINISH_2", "offset_ROUGH2_2", "offset_ROUGH1_2", "offset_FINISH_2",
    "mainPNum", "processPNum2LH", "processPNum2RH", "processPNum1LHL", "processPNum1LHR",
    "processPNum1RHL", "processPNum1RHR", "PHeadPercent", "PEndPercent", "outputfileO",
    "MPextension", "SPextension", "NCdevice", "Macro_V"};
inline constexpr std::array<std::string_view, 11> kEndmilColumns = {
    "model", "type", "maker", "noseR", "topland", "taperAng", "cutLength", "shoulderAng",
    "shankDia", "rotation", "feed"};
/// The sibling product's job table, read only; the columns the program reads.
inline constexpr std::array<std::string_view, 14> kAllDataColumns = {
    "id", "createdDate", "updateTime", "productionNum", "customerName", "partName", "partNum",
    "comment", "z", "mn", "pa", "beta", "machine", "hobGeneration"};

/// The columns of one of the program's tables (named exactly); empty for any other name.
std::span<const std::string_view> ColumnsOf(std::string_view table);
/// A table of the program, named exactly as the program spells it (the names a statement
/// takes from an argument; whether a table exists in a file is TableExists' question).
bool IsKnownTable(std::string_view table);
/// A column of that table; column names compare without regard to ASCII case, as the
/// database matches them ("z" is ALL_DATA_KRV_E's "Z").
bool IsKnownColumn(std::string_view table, std::string_view column);
/// Raise 5 (invalid argument) for a name that is not one of the program's tables / columns,
/// before any statement is built with it.
void CheckTable(std::string_view table);
void CheckColumn(std::string_view table, std::string_view column);

}  // namespace krv::database
