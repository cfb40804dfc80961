#pragma once

#include <simdjson.h>

#include <memory>
#include <string_view>

namespace tarvo::test {

// A decoded JSON text that owns its parser, so values taken from it stay valid for the test.
class JsonDoc {
public:
    explicit JsonDoc(std::string_view text) : m_parser(std::make_unique<simdjson::dom::parser>()) {
        m_root = m_parser->parse(simdjson::padded_string(text)).value();
    }
    [[nodiscard]] simdjson::dom::element root() const { return m_root; }
    [[nodiscard]] simdjson::dom::element operator[](std::string_view key) const { return m_root[key].value(); }

private:
    std::unique_ptr<simdjson::dom::parser> m_parser;
    simdjson::dom::element m_root;
};

} // namespace tarvo::test
