// The server's headers as the module sees them: PostgreSQL's C declarations, with the
// module's SQL-callable functions made visible outside the shared object (everything
// else in it stays hidden). Every file of the extension includes this header instead of
// postgres.h.
#pragma once

#ifndef PGDLLEXPORT
#define PGDLLEXPORT __attribute__((visibility("default")))
#endif

extern "C" {
#include "postgres.h"

#include "fmgr.h"
#include "funcapi.h"
#include "mb/pg_wchar.h"
#include "utils/builtins.h"
#include "utils/jsonb.h"
#include "utils/memutils.h"
#include "utils/numeric.h"
}
