#pragma once
// Comma-separated values as RFC 4180 writes them: fields are quoted only when they hold a comma,
// a double quote or a line break, quotes inside are doubled, rows end with CR LF. Text is passed
// through as bytes; the caller decides the encoding (and any byte-order mark).
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace leadgen {

using CsvRecord = std::vector<std::string>;

// Thrown by `parse_csv` for text that is not CSV; the message is Japanese and names the line.
class CsvError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One field, quoted when needed.
std::string csv_field(std::string_view value);

// One row with its CR LF line end.
std::string csv_row(const std::vector<std::string>& fields);

// A data cell that a spreadsheet would run as a formula, made harmless: text that begins with
// "=", "+", "-", "@", a tab or a carriage return gets an apostrophe in front, which Excel and
// its kin show as text and hide. Other text is returned unchanged.
std::string defused_cell(std::string_view value);

// One data row of a file meant for spreadsheets: every field defused, then csv_row. Header rows,
// which the program writes itself, go through csv_row.
std::string defused_csv_row(const std::vector<std::string>& fields);

// All records of `text`. Line ends may be CR LF or LF; a line break inside a quoted field is kept
// as written; empty lines are skipped; a stray quote inside an unquoted field is taken as text.
// Throws CsvError when a quoted field is not closed before the end of the text.
std::vector<CsvRecord> parse_csv(std::string_view text);

}  // namespace leadgen
