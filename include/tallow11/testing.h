/**
 * @file testing.h
 * @brief Arranging host and memory failures, and resetting the string store, for tests of
 * programs and of the library.
 *
 * An arrangement makes the nth call of one service, counted from now and made by an
 * export on the calling thread, fail the way the real service would: a test reaches every
 * failure path of a function and checks that it returns what it says and leaks nothing
 * (tallow_str_count() is unchanged). The program's own tallow_* calls are never counted
 * and never fail by arrangement. Arrangements belong to the thread that made them.
 */
#ifndef TALLOW11_TESTING_H
#define TALLOW11_TESTING_H

#include "tallow11.h"

#ifdef __cplusplus
extern "C" {
#endif

/** A service whose failure a test arranges. */
enum TallowFault {
    TALLOW_FAULT_MEM_ALLOC  = 1,   /**< a global memory block cannot be allocated */
    TALLOW_FAULT_MEM_LOCK   = 2,   /**< a global memory block cannot be locked */
    TALLOW_FAULT_STR_NEW    = 20,  /**< host_str_new gives the null handle */
    TALLOW_FAULT_STR_ASSIGN = 21,  /**< host_str_assign gives a non-zero status */
    TALLOW_FAULT_STR_TEMP   = 79   /**< host_str_temp gives the null handle */
};

/** Arranges that the nth call from now of `service`, made by an export on this thread,
 *  fails. Each service has its own arrangement; a new one replaces the service's last.
 *  @param service the service.
 *  @param nth 1 for the next call, 2 for the one after, ...; 0 disarms the service. */
TALLOW_API void tallow_fail_call(enum TallowFault service, unsigned nth);
/** Disarms every arrangement on this thread. */
TALLOW_API void tallow_fail_clear(void);
/** Puts the embedded host's string store back as it was at start (no page made, the same
 *  handles issued again in the same order), so that a test or fuzz input does not depend
 *  on the strings made before it. Call it only while no other thread uses the store.
 *  @return 0; non-zero, with nothing changed, while a string is alive. */
TALLOW_API int  tallow_store_reset(void);

#ifdef __cplusplus
}
#endif

#endif /* TALLOW11_TESTING_H */
