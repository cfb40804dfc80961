// Any bytes through the M3U parser, both the UTF-8 and the UTF-16 road. Besides not crashing,
// the two roads must agree, every entry must have a name and an address, and the up-front count
// must equal the number of entries. The catalogue road must give the same names and addresses.
// A download's bytes made UTF-8 by the charset rules must be valid UTF-8 whatever they were.

#include "data/m3u/M3uParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto narrow = tarvo::M3uParser::parseUtf8(bytes);
    const QString text = QString::fromUtf8(bytes);
    const auto wide = tarvo::M3uParser::parse(QStringView(text));
    if (narrow.size() != wide.size() || narrow.size() != tarvo::M3uParser::countEntriesUtf8(bytes)) std::abort();
    const auto catalogue = tarvo::M3uParser::parseCatalogueUtf8(bytes);
    if (catalogue.channels.size() != narrow.size()) std::abort();
    const QByteArray body(bytes.data(), bytes.size());
    const QByteArray undeclared = tarvo::m3uBodyAsUtf8(body, "audio/x-mpegurl");
    if (!undeclared.isValidUtf8() || (body.isValidUtf8() && undeclared != body)) std::abort();
    const QByteArray latin1 = tarvo::m3uBodyAsUtf8(body, "text/plain; charset=ISO-8859-1");
    if (!latin1.isValidUtf8() || QString::fromUtf8(latin1).size() != body.size()) std::abort();
    if (tarvo::M3uParser::parseCatalogueUtf8(undeclared).channels.size() !=
        tarvo::M3uParser::countEntriesUtf8(undeclared))
        std::abort();
    for (qsizetype i = 0; i < narrow.size(); ++i) {
        if (narrow[i].name().isEmpty() || narrow[i].url().isEmpty()) std::abort();
        if (catalogue.channels[i].name() != narrow[i].name() || catalogue.channels[i].streamUrl() != narrow[i].url())
            std::abort();
        if (narrow[i].url() != wide[i].url() || narrow[i].name() != wide[i].name()) std::abort();
    }
    return 0;
}
