#pragma once
// Japanese descriptions of system errors, for the texts the page shows as they stand.
#include <string>
#include <system_error>

namespace shell {

// A short Japanese sentence for the common file and process errors; any other error is described
// by the system's own message with its number, so nothing is lost.
std::string describe_error(const std::error_code& error);

// describe_error of errno `number`.
std::string describe_errno(int number);

}  // namespace shell
