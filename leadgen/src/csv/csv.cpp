/*
 * Writes and reads CSV text. Writing goes from the row to its fields, quoting only those that need
 * it, and a second row writer first defuses cells that a spreadsheet would take for formulas.
 * Reading is one pass over the bytes with a few flags; two small closures finish a field or a
 * record, and the record list is returned at the end.
 */
#include "leadgen/csv/csv.hpp"

namespace leadgen {

std::string csv_field(std::string_view value) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string csv_row(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += csv_field(fields[i]);
    }
    out += "\r\n";
    return out;
}

std::string defused_cell(std::string_view value) {
    if (!value.empty() &&
        std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos) {
        return "'" + std::string(value);
    }
    return std::string(value);
}

// Defusing comes before quoting, so the apostrophe lands inside the quotes: =A1,B1 is written as
// "'=A1,B1".
std::string defused_csv_row(const std::vector<std::string>& fields) {
    std::vector<std::string> defused;
    defused.reserve(fields.size());
    for (const auto& field : fields) defused.push_back(defused_cell(field));
    return csv_row(defused);
}

std::vector<CsvRecord> parse_csv(std::string_view text) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool in_quotes = false;
    bool at_field_start = true;
    bool line_has_content = false;  // tells an empty line from a line holding one empty field
    std::size_t line = 1;
    std::size_t quote_line = 0;

    auto end_field = [&] {
        record.push_back(std::move(field));
        field.clear();
        at_field_start = true;
    };
    auto end_record = [&] {
        // An empty line adds no record. A line holding just "" does add one with a single empty
        // field, because its quote has set line_has_content.
        if (line_has_content) {
            end_field();
            records.push_back(std::move(record));
        }
        record.clear();
        field.clear();
        at_field_start = true;
        line_has_content = false;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_quotes) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                in_quotes = false;
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        // A CR is dropped before LF or at the end of the text; elsewhere it is kept as data. The
        // test runs before line_has_content is set, so a bare CR LF still counts as an empty line.
        if (c == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) continue;
        if (c == '\n') {
            end_record();
            ++line;
            continue;
        }
        line_has_content = true;
        if (c == ',') {
            end_field();
        } else if (c == '"' && at_field_start) {
            in_quotes = true;
            at_field_start = false;
            quote_line = line;
        } else {
            at_field_start = false;
            field += c;
        }
    }
    if (in_quotes) {
        throw CsvError("CSVの " + std::to_string(quote_line) +
                       " 行目で始まる引用符が閉じられていません");
    }
    // The last record may lack a line break; after a final one, this call adds nothing.
    end_record();
    return records;
}

}  // namespace leadgen
