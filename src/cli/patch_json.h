#pragma once

#include <nlohmann/json.hpp>

#include "session/views.h"

namespace tessolan::cli {

// One JSON object mirroring the record field by field under the record's own field names; numbers
// as numbers, flags as booleans, texts converted from Windows-1251 to UTF-8.
nlohmann::json PatchToJson(const TPatchRec& record);

}  // namespace tessolan::cli
