/* Reads a CSV file line by line and shows what the field readers give for each line:
   the number of fields, where the delimiters stand, and every field. */
#include <stdio.h>
#include <string.h>

#include "tallow11/tallow11.h"

int main(int argc, char **argv) {
    const char *path = argc > 1 ? argv[1] : "examples/planets.csv";
    FILE *in = fopen(path, "rb");
    char line[4096];
    HostString comma, row;
    if (in == NULL) {
        perror(path);
        return 2;
    }
    comma = tallow_str_new(",", 1);
    row = tallow_str_new(NULL, 0);
    while (fgets(line, sizeof line, in) != NULL) {
        size_t len = strcspn(line, "\r\n");
        int16_t count, k;
        tallow_str_assign(row, line, len);
        count = DS_COUNTFIELDS(row, comma);
        printf("%.*s\n  %d fields; delimiters at", (int)len, line, count);
        for (k = 1; k < count; ++k) printf(" %ld", (long)DS_FINDDLM(row, comma, &k));
        printf("\n");
        for (k = 1; k <= count; ++k) {
            HostString field = DS_GETFIELD(row, comma, &k);
            printf("  field %d: \"%.*s\"\n", k, (int)tallow_str_len(field),
                   field ? tallow_str_data(field) : "");
            tallow_str_free(field);
        }
    }
    fclose(in);
    tallow_str_free(row);
    tallow_str_free(comma);
    return 0;
}
