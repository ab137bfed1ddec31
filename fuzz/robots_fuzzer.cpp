// robots.txt: the first line of the input is a URL to decide on, the rest is the file. Besides
// not failing, "/robots.txt" itself must always be allowed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "leadgen/scrape/robots.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto line_end = input.find('\n');
    const std::string_view url = input.substr(0, line_end);
    const std::string_view body =
        line_end == std::string_view::npos ? input : input.substr(line_end + 1);

    const auto rules = leadgen::RobotsRules::parse(body);
    const std::string token = leadgen::robots_product_token(url);
    leadgen::is_valid_product_token(url);
    leadgen::robots_match_path(url);
    leadgen::normalize_robots_pattern(url);
    for (const std::string_view agent : {std::string_view("FooBot"), std::string_view(token)}) {
        rules.allowed(agent, url);
        if (!rules.allowed(agent, "/robots.txt")) std::abort();
    }
    return 0;
}
