// One page of the corporate-number registry's XML reply.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "leadgen/sources/corporation_xml.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        leadgen::parse_corporations(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const leadgen::XmlParseError&) {
    }
    return 0;
}
