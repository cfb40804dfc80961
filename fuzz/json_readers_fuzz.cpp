// Any JSON (of any shape) through every tolerant reader and model reader: wrong shapes, nulls,
// numbers as text and huge numbers (also those beyond 64 bits, read again as null) must all read without a crash or
// undefined behaviour.

#include "data/models/Catalogue.h"

#include <cstdint>
#include <string>

namespace {

using namespace tarvo;
using namespace tarvo::json;

void readEverything(JsonValue v) {
    (void)parseInt(v);
    (void)parseDouble(v);
    (void)parseBool(v);
    (void)parseString(v);
    (void)parseBackdrop(v);
    (void)parseRuntimeSecs(v);
    (void)parseHmsSecs(v);
    (void)parseFirstString(v, {"a", "name", "stream_id"});
    (void)SubtitleSource::parseList(v);
    (void)LiveChannel::fromJson(v).identity();
    (void)Category::fromJson(v).toJson();
    const auto programme = EpgProgramme::fromShortEpgJson(v);
    (void)programme.archiveStartParam();
    (void)programme.archiveDurationMinutes();
    (void)Movie::fromStream(v);
    (void)Movie::fromInfo(v);
    (void)Series::fromJson(v);
    (void)Series::fromInfo(v, QStringLiteral("1")).seasons();
    (void)Episode::fromJson(v, 1);
    (void)parseList(v, [](simdjson::dom::object o) { return Movie::fromStream(o).name(); });
}

void walk(simdjson::dom::element e, int depth) {
    readEverything(e);
    if (depth > 4) return;
    // Copies, not references into a temporary result, keep the views alive for the loop.
    if (e.type() == simdjson::dom::element_type::ARRAY) {
        const simdjson::dom::array array = e.get_array().value_unsafe();
        for (simdjson::dom::element item : array) walk(item, depth + 1);
    } else if (e.type() == simdjson::dom::element_type::OBJECT) {
        const simdjson::dom::object object = e.get_object().value_unsafe();
        for (const auto field : object) walk(field.value, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static simdjson::dom::parser parser;
    simdjson::dom::element root;
    auto error = parser.parse(reinterpret_cast<const char*>(data), size).get(root);
    std::string mended;
    if (error == simdjson::NUMBER_OUT_OF_RANGE || error == simdjson::NUMBER_ERROR) {
        // The second read the clients make: numbers too big for the decoder become null.
        mended = withOversizedNumbersAsNull({reinterpret_cast<const char*>(data), size});
        error = parser.parse(mended).get(root);
    }
    if (error != simdjson::SUCCESS) return 0;
    walk(root, 0);
    return 0;
}
