// Reading the 55 delivery reports of the conformance corpus: parse_bounce per report beside
// GMime's parse of the same bytes alone.
#include <gmime/gmime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/services/bounces/bounce_parser.hpp"

namespace {

// Loads the whole corpus into memory first, so no file access falls into the timings. The files
// are opened as binary to keep their line endings as they are.
std::vector<std::string> reports() {
    std::vector<std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(KOVANTA_BOUNCE_REPORTS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        all.push_back(bytes.str());
    }
    return all;
}

void gmime_parse(const std::string& bytes) {
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    // A file that starts with "From " carries an mbox envelope line, which GMime has to be told
    // about; otherwise it would be read as a broken header. rfind with position 0 looks at the
    // start only.
    if (bytes.rfind("From ", 0) == 0) g_mime_parser_set_format(parser, GMIME_FORMAT_MBOX);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (message) g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
}

// Times a pass over the whole corpus and divides by its size, since one report is too short to
// time well: 5500 us over 55 reports gives 100 us. Needs at least one run and one report.
template <typename F>
double median_us_per_report(const std::vector<std::string>& all, int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& bytes : all) f(bytes);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count() /
            static_cast<double>(all.size()));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 51;
    const auto all = reports();
    size_t found = 0;
    // This untimed pass counts the bounces for the printed line and also warms up the parser
    // before the first measurement.
    for (const auto& bytes : all) found += kovanta::bounces::parse_bounce_bytes(bytes).size();
    const double parse = median_us_per_report(
        all, runs, [](const std::string& bytes) { kovanta::bounces::parse_bounce_bytes(bytes); });
    const double floor = median_us_per_report(all, runs, gmime_parse);
    std::printf("parse_bounce over %zu reports (%zu bounces): %.1f us per report\n", all.size(),
                found, parse);
    std::printf("GMime parse alone: %.1f us per report; ratio %.2f\n", floor, parse / floor);
}
