/* testing.h - arranging host and memory failures, and resetting the string store, for
 * tests of programs and of the library.
 *
 * An arrangement makes the nth call of one service, counted from now and made by an
 * export on the calling thread, fail the way the real service would. The program's own
 * tallow_* calls are never counted and never fail by arrangement.
 */
#ifndef TALLOW11_TESTING_H
#define TALLOW11_TESTING_H

#include "tallow11.h"

#ifdef __cplusplus
extern "C" {
#endif

enum TallowFault {                 /* a service whose failure a test arranges */
    TALLOW_FAULT_MEM_ALLOC  = 1,   /* a global memory block cannot be allocated */
    TALLOW_FAULT_MEM_LOCK   = 2,   /* a global memory block cannot be locked */
    TALLOW_FAULT_STR_NEW    = 20,  /* host_str_new gives the null handle */
    TALLOW_FAULT_STR_ASSIGN = 21,  /* host_str_assign gives a non-zero status */
    TALLOW_FAULT_STR_TEMP   = 79   /* host_str_temp gives the null handle */
};

/* The nth call from now (1 = the next) of service made by an export on this thread fails;
   0 disarms that service. Each service has its own arrangement. */
TALLOW_API void tallow_fail_call(enum TallowFault service, unsigned nth);
/* Disarms every arrangement on this thread. */
TALLOW_API void tallow_fail_clear(void);
/* Puts the embedded host's string store back as it was at start (no page made, the same
   handles issued again in the same order), so that a test or fuzz input does not depend
   on the strings made before it: 0, or non-zero with nothing changed while a string is
   alive. Call it only while no other thread uses the store. */
TALLOW_API int  tallow_store_reset(void);

#ifdef __cplusplus
}
#endif

#endif /* TALLOW11_TESTING_H */
