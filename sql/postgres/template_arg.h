// A template argument, read once per query: the parsed template is kept with the
// function's call site (its FmgrInfo), so a constant template over many rows is read only
// once, and again only when the argument changes.
#pragma once

#include "sql/postgres/server.h"
#include "tallow11/tallow11.hpp"

namespace tallow::pg {

// The template of argument `n`, parsed or from the call site's copy. Valid for the call.
const Template &template_arg(FunctionCallInfo fcinfo, int n);

}  // namespace tallow::pg
