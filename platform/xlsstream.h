#pragma once

// What the spreadsheet reading program (velmora-xlsread) writes to its standard output, and
// the reader in the programs takes apart. Messages, each a tag byte and its fields (native byte
// order, both ends are the same machine):
//   'F' status (int32): the library refused the file; nothing follows.
//   'D' rows (uint32), columns (uint16): the sheet's extent; the rows follow.
//   'R' row (uint32), then one cell per column: its type (uint8, CellType), for a number a
//       double, for a text, date or time the byte count (uint32) and the UTF-8 bytes.
//   'E' every row was sent.
// One pass over the sheet, no per-cell framing beyond the type: the cells are read once, in
// the order they arrive.

#include <cstdint>

namespace plat::xlsstream {

constexpr char kFailed = 'F';
constexpr char kExtent = 'D';
constexpr char kRow = 'R';
constexpr char kEnd = 'E';

// The types of XlsReader::Cell, in its order.
enum CellType : uint8_t { Empty, Int, Double, Text, Date, DateTime, Time };

// The refusals the reading program reports, as the values of XlsReader::Status.
enum Refusal : int32_t { Unreadable = 3, Damaged = 6, Protected = 7 };

} // namespace plat::xlsstream
