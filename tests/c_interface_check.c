/* Calls the library from C through the shared library, as a C program would. Exits 0
   when every check holds, and prints the first that fails. */
#include <stdio.h>
#include <string.h>

#include "tallow11/tallow11.h"
#include "tallow11/testing.h"

/* Calls a handful of exports from main on fixed strings. Each check that fails adds to the shared
   counter and prints its text, and the run carries on to the next. The counter decides the exit
   status, and the string count taken first must be reached again once everything made here is
   freed. */
static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

static int holds(HostString h, const char *text) {
    size_t n = strlen(text);
    /* Lengths are compared first, so memcmp reads only bytes the string has, and an empty text
       needs no data pointer. */
    return tallow_str_len(h) == n && (n == 0 || memcmp(tallow_str_data(h), text, n) == 0);
}

int main(void) {
    size_t before = tallow_str_count();
    HostString source = tallow_str_new("red,green,blue", 14);
    HostString comma = tallow_str_new(",", 1);
    int16_t two = 2;
    int32_t position = 4;
    HostString field;

    check(WEP(0) == 1, "WEP returns 1");
    check(___EXPORTEDSTUB() == 0, "the stub returns 0");
    check(DS_COUNTFIELDS(source, comma) == 3, "three fields");
    check(DS_COUNTDLMS(source, comma) == 2, "two delimiters");
    /* Positions count from 1: "red," fills 1 to 4 and "green," 5 to 10. */
    check(DS_FINDDLM(source, comma, &two) == 10, "second comma at 10");
    check(DS_TELLFIELD(source, comma, &position) == -1, "position 4 is the first comma");
    field = DS_GETFIELD(source, comma, &two);
    check(holds(field, "green"), "field 2 is green");
    tallow_str_free(field);

    tallow_fail_call(TALLOW_FAULT_STR_TEMP, 1);
    check(DS_GETFIELD(source, comma, &two) == 0, "an arranged failure gives the null handle");
    tallow_fail_clear();

    tallow_str_free(source);
    tallow_str_free(comma);
    check(tallow_str_count() == before, "nothing leaks");
    if (failures == 0) printf("c interface: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
