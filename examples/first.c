/*
 * Fetches one field of a delimited string and counts its fields through the C interface.
 */
#include <stdio.h>
#include <tallow11/tallow11.h>

int main(void) {
    HostString row = tallow_str_new("red,green,blue", 14);
    HostString comma = tallow_str_new(",", 1);
    /* Fields are numbered from 1, so 2 gives green. */
    int16_t n = 2;
    HostString field = DS_GETFIELD(row, comma, &n);   /* a new string, the program's */

    printf("%.*s of %d\n", tallow_str_len(field), tallow_str_data(field),
           DS_COUNTFIELDS(row, comma));
    tallow_str_free(field);
    tallow_str_free(row);
    tallow_str_free(comma);
    return 0;
}
