// An uploaded company list, as the server reads it: decoding ("auto" and a named encoding), CSV
// records, named rows. Also checks that the writer and the reader agree: every record read
// comes back unchanged after being written out and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/errors/api_error.hpp"
#include "app/jobs/csv_upload.hpp"
#include "leadgen/csv/csv.hpp"

namespace {

void check_round_trip(const std::vector<leadgen::CsvRecord>& records) {
    std::string written;
    std::vector<leadgen::CsvRecord> expected;
    for (const auto& record : records) {
        // A record of one empty field is written as an empty line, which readers skip.
        if (record.size() == 1 && record.front().empty()) continue;
        written += leadgen::csv_row(record);
        expected.push_back(record);
    }
    if (leadgen::parse_csv(written) != expected) std::abort();
}

void read_upload(std::string_view bytes, const std::string& encoding) {
    try {
        const std::string text = kovanta::decode_upload(bytes, encoding);
        kovanta::named_rows(text);
    } catch (const kovanta::ApiError&) {
        // refused with 400: the answer the user sees
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    read_upload(bytes, "auto");
    read_upload(bytes, "euc-jp");
    try {
        check_round_trip(leadgen::parse_csv(bytes));
    } catch (const leadgen::CsvError&) {
    }
    return 0;
}
