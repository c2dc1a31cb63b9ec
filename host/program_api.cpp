// The embedded host's functions for programs: string variables and runs of them, and the
// store's reset for tests. These calls are the program's own, so failure arrangements
// never count or fail them.
#include "host/string_store.h"
#include "tallow11/tallow11.h"
#include "tallow11/testing.h"

using namespace tallow::host;

extern "C" HostString tallow_str_new(const void *bytes, size_t len) {
    return store_new(bytes, len, Kind::Variable);
}

extern "C" int tallow_str_assign(HostString h, const void *bytes, size_t len) {
    return store_assign(h, bytes, len) ? 0 : 1;  // NULL bytes give len zero bytes, as in tallow_str_new
}

extern "C" HostString tallow_str_run(uint16_t count) { return store_run(count); }

extern "C" void tallow_str_free(HostString h) { store_end(h); }

extern "C" uint16_t tallow_str_len(HostString h) { return store_len(h); }

extern "C" const char *tallow_str_data(HostString h) {
    return reinterpret_cast<const char *>(store_data(h));
}

extern "C" size_t tallow_str_count(void) { return store_live_count(); }

extern "C" int tallow_store_reset(void) { return store_reset() ? 0 : 1; }
