// Reading one ~200 KB company page as the scraper reads every page it fetches (parse, title and
// description, further links, tel: links, e-mails in markup and text, forms, page text, phones
// and faxes, sales-refusal notice), beside libxml2 alone parsing the same bytes.
//
//   bench_scrape_page [--benchmark_format=json]   (bench/run_scrape_page.sh adds the reference)
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <fstream>
#include <sstream>
#include <string>

#include "leadgen/scrape/html_document.hpp"
#include "leadgen/scrape/links.hpp"
#include "leadgen/scrape/page_reader.hpp"

namespace {

constexpr const char* kPageUrl = "https://www.naniwa-valve.example/";

const std::string& page_bytes() {
    static const std::string bytes = [] {
        std::ifstream in(KOVANTA_BENCH_PAGE, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }();
    return bytes;
}

void BM_ScrapePage(benchmark::State& state) {
    const std::string& html = page_bytes();
    for (auto _ : state) {
        const auto page = leadgen::HtmlDocument::parse(html);
        auto title = leadgen::page_title(page);
        auto description = leadgen::page_description(page);
        auto links = leadgen::candidate_links(page, kPageUrl, 3);
        auto findings = leadgen::read_page(page, kPageUrl, true);
        benchmark::DoNotOptimize(title);
        benchmark::DoNotOptimize(description);
        benchmark::DoNotOptimize(links);
        benchmark::DoNotOptimize(findings);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}

// The floor: the same parse with the same options, nothing read from the tree.
void BM_LibxmlParseOnly(benchmark::State& state) {
    const std::string& html = page_bytes();
    for (auto _ : state) {
        htmlDocPtr doc =
            htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                           HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                               HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC | HTML_PARSE_COMPACT);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}

BENCHMARK(BM_ScrapePage)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LibxmlParseOnly)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
