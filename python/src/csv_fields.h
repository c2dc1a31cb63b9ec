// fields() and count_fields() with csv=True: the lines read as CSV records (quoted
// fields, which may span lines) by the reader the tool uses.
#pragma once

#include <pybind11/pybind11.h>

#include "text_args.h"

namespace tallow::python {

// Field n (from 1; empty when the record has no such field) of each CSV record of
// `lines`: one str or bytes-like buffer, or an iterable of lines, each ended by a newline
// where it has none. ValueError for a malformed record or one longer than 65535 bytes,
// naming it; ValueError for a delimiter that is not one byte other than a quote, CR, LF.
py::list csv_fields(TextCall &call, py::handle lines, py::handle delimiter, int n);

// The number of fields of each CSV record of `lines`, as csv_fields reads them; with
// `one`, of the one record that `lines` (a str or bytes-like) holds, as an int.
py::object csv_count_fields(TextCall &call, py::handle lines, py::handle delimiter, bool one);

}  // namespace tallow::python
