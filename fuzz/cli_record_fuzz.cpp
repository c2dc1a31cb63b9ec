// Drives the tallow tool's reading of templates and record strings with arbitrary bytes:
// the record walk must account for every byte it passes, the picture must draw any
// record, and a host record laid out by the tool, packed with SS_STOREALL and unpacked
// with SS_FETCHALL, must give back the values it was made from, with no string left over;
// and the record commands' codec over the C++ interface must give the same bytes and values.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "cli/call/bound_call.h"
#include "cli/call/host_record.h"
#include "cli/failure.h"
#include "cli/records/record_codec.h"
#include "cli/records/record_layout.h"
#include "cli/records/record_picture.h"
#include "fuzz_support.h"

namespace {

using namespace tallow::cli;
using tallow::fuzz::require;

void check_walk(const TemplateScan &scan, const std::string &record) {
    RecordWalk walk = walk_record(scan, record);
    std::uint32_t at = 0;
    for (const RecordItem &item : walk.items) {
        require(item.offset == at);
        at += item.size;
    }
    require(walk.end == at && at <= record.size());
    RecordWalk drawn;
    require(!record_picture("t", scan, record, drawn).empty());
}

// The values of a layout taken from the fuzzer's bytes, one per item.
std::vector<std::string> values_for(const HostLayout &layout, FuzzedDataProvider &in) {
    std::vector<std::string> values;
    for (const HostRun &run : layout.runs)
        for (std::uint32_t k = 0; k < run.values(); ++k) {
            if (run.type.numeric()) {
                std::string bytes = in.ConsumeBytesAsString(run.type.size());
                bytes.resize(run.type.size());
                values.push_back(bytes);
            } else {
                values.push_back(in.ConsumeRandomLengthString(run.type.fixed ? run.type.width : 64));
            }
        }
    return values;
}

void round_trip(const std::string &tmpl, FuzzedDataProvider &in) {
    TemplateScan scan = scan_template(tmpl, TemplateEnd::FirstZero);
    HostLayout layout;
    try {
        layout = lay_out_host_record(scan);
    } catch (const Failure &) {
        return;
    }
    if (layout.size > 4096 || layout.values > 512) return;
    std::vector<std::string> values = values_for(layout, in);
    // the record commands' codec, over the C++ interface, packs and unpacks as the exports
    // do through a host record in host memory
    RecordCodec codec(tmpl);
    std::string packed;
    {
        HostRecord host(layout);
        host.store(values);
        OwnedString record = new_variable("");
        int code = store_all(host, tmpl, record.get());
        std::string coded;
        bool refused = false;
        try {
            coded = codec.pack(values);
        } catch (const Failure &) {
            refused = true;
        }
        require(refused == (code != 0));
        if (code != 0) return;
        packed = std::string(record.bytes());
        require(coded == packed);
    }
    check_walk(scan, packed);
    HostRecord host(layout);
    host.prepare_fetch();
    require(fetch_all(packed, tmpl, host) == 0);
    std::vector<std::string> fetched = host.values();
    RecordCodec::Unpacked unpacked = codec.unpack(packed);
    require(unpacked.code == 0 && unpacked.values == fetched);
    std::size_t i = 0;
    for (const HostRun &run : layout.runs)
        for (std::uint32_t k = 0; k < run.values(); ++k, ++i) {
            std::string expected = values[i];
            if (run.type.fixed) expected.resize(run.type.width, ' ');
            require(fetched[i] == expected);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tallow::fuzz::FreshStore fresh;
    FuzzedDataProvider in(data, size);
    std::size_t strings = tallow_str_count();
    std::string tmpl = in.ConsumeRandomLengthString(40);
    std::string record = in.ConsumeRandomLengthString(256);
    check_walk(scan_template(tmpl, TemplateEnd::Length), record);
    if (tallow::frame::find_export("SS_STOREALL") != nullptr && tallow::frame::find_export("SS_FETCHALL") != nullptr)
        round_trip(tmpl, in);
    require(tallow_str_count() == strings);
    return 0;
}
