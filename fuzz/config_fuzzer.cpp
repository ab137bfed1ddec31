// config.yaml as the batch run and the server load it. The loader reads a file, so each input is
// written to one file of this process first; no environment file is read and the environment
// is an empty one. Only ConfigError may come out.
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "leadgen/config/load_config.hpp"

namespace {

std::filesystem::path input_path() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("kovanta-fuzz-config-" + std::to_string(getpid()) + ".yaml");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Unknown keys are warned about on every input; the lines would drown libFuzzer's own.
    spdlog::set_level(spdlog::level::off);
    // The path exists before the handler is registered, so it outlives the handler.
    input_path();
    std::atexit([] { std::filesystem::remove(input_path()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(input_path(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto no_env = [](const std::string&) -> std::optional<std::string> {
        return std::nullopt;
    };
    try {
        leadgen::load_config(input_path(), std::filesystem::path(), no_env);
    } catch (const leadgen::ConfigError&) {
    }
    return 0;
}
