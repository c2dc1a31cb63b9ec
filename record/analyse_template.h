// The template analyser as the template queries call it: on a template host string,
// under the data-segment lock.
#pragma once

#include <cstdint>

#include "record/kernels/template_analysis.h"
#include "tallow11/tallow11.h"

namespace tallow::record {

// The analyser's answer (analyse_template on bytes) for the template `tmpl` and the
// number that `number` points to (read as unsigned; 0 when nullptr). Holds the
// data-segment lock for the call; owns nothing afterwards.
std::int16_t analyse_template(HostString tmpl, Query query, const std::int16_t *number, char *text) noexcept;

}  // namespace tallow::record
