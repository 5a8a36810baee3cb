// What trimwell-cli --help prints: the options and the promises a user may
// rely on (what is compacted, what is left alone, the exit statuses).
#pragma once

#include <string>

namespace trimwell::cli {

std::string UsageText();

}  // namespace trimwell::cli
