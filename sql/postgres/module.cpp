// The extension's shared object: the magic block by which the server checks that the
// module was built for its version.
#include "sql/postgres/server.h"

extern "C" {
PG_MODULE_MAGIC;
}
