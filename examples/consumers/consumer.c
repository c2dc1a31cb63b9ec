/* A C program built against an installed TALLOW11: it finds the headers and the library
   through the CMake package or pkg-config, as any program outside this repository would.
   It packs a row into a record string, reads it back, edits a delimited string, and checks
   each answer; exits 0 and prints "all checks passed" when every one holds. */
#include <stdio.h>
#include <string.h>

#include <tallow11/tallow11.h>

static int failures = 0;

static void check(int ok, const char *what) {
    if (!ok) {
        fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

/* Whether host string h holds exactly the text. */
static int holds(HostString h, const char *text) {
    size_t n = strlen(text);
    return tallow_str_len(h) == n && (n == 0 || memcmp(tallow_str_data(h), text, n) == 0);
}

int main(void) {
    size_t alive = tallow_str_count();
    HostString record = tallow_str_new(NULL, 0);    /* an empty string variable */
    HostString tmpl = tallow_str_new("$%@", 3);     /* a name, a count and a price */
    HostString name = tallow_str_new("Jupiter", 7);
    HostString type_int = tallow_str_new("%", 1);
    HostString type_cur = tallow_str_new("@", 1);
    HostString fetched = tallow_str_new(NULL, 0);
    int16_t item1 = 1, item2 = 2, item3 = 3;
    int16_t moons = 95, moons_back = 0;
    int64_t price = 123456, price_back = 0;         /* currency: 12.3456 in ten-thousandths */

    check(strcmp(tallow_version(), TALLOW11_VERSION_STRING) == 0,
          "the library's version is the header's");

    check(SS_STOREITEM(record, tmpl, &item1, type_int, name) == TALLOW_OK, "store the name");
    check(SS_STOREITEM(record, tmpl, &item2, type_int, (HostValue)&moons) == TALLOW_OK, "store the count");
    check(SS_STOREITEM(record, tmpl, &item3, type_cur, (HostValue)&price) == TALLOW_OK, "store the price");
    check(tallow_str_len(record) == 2 + 7 + 2 + 8, "the record string is 19 bytes");
    check(SS_FETCHITEM(record, tmpl, &item1, type_int, fetched) == TALLOW_OK && holds(fetched, "Jupiter"),
          "fetch the name");
    check(SS_FETCHITEM(record, tmpl, &item2, type_int, (HostValue)&moons_back) == TALLOW_OK && moons_back == 95,
          "fetch the count");
    check(SS_FETCHITEM(record, tmpl, &item3, type_cur, (HostValue)&price_back) == TALLOW_OK && price_back == price,
          "fetch the price");
    check(SS_FETCHITEM(record, tmpl, &item3, type_int, (HostValue)&moons_back) == TALLOW_WRONG_TYPE,
          "a wrong type code is refused");
    check(strcmp(tallow_result_text(TALLOW_WRONG_TYPE), "") != 0, "a result code has a meaning");

    {
        HostString row = tallow_str_new("a,b,c", 5);
        HostString comma = tallow_str_new(",", 1);
        HostString put = DS_PUTFIELD(row, comma, &item2, name);   /* a result: the program's to free */
        HostString field3, justified;
        check(holds(put, "a,Jupiter,c"), "put field 2");
        check(DS_COUNTFIELDS(put, comma) == 3, "three fields");
        field3 = DS_GETFIELD(row, comma, &item3);
        justified = US_LJUSTIFY(field3, &item3, comma);
        check(holds(justified, "c,,"), "justify a field");
        tallow_str_free(field3);
        tallow_str_free(justified);
        tallow_str_free(put);
        tallow_str_free(row);
        tallow_str_free(comma);
    }

    tallow_str_free(record);
    tallow_str_free(tmpl);
    tallow_str_free(name);
    tallow_str_free(type_int);
    tallow_str_free(type_cur);
    tallow_str_free(fetched);
    check(tallow_str_count() == alive, "every string is freed");

    if (failures == 0) printf("c consumer (TALLOW11 %s): all checks passed\n", tallow_version());
    return failures == 0 ? 0 : 1;
}
