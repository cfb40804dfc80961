/*
 * Looks shows up in a map under the mutex the setters share; an override, once set, comes before
 * the map.
 */
#include "fakes/FakeShowInfoService.h"

namespace tarvo::test {

FakeShowInfoService::FakeShowInfoService() {
    m_server.route("/api/tvmaze.php", [this](const RecordedRequest& req) {
        std::lock_guard lock(m_mutex);
        if (m_override) return *m_override;
        const auto it = m_shows.find(req.param("q"));
        const std::string year = req.param("year");
        // The year excludes a show only when both sides give one: a show stored with 2008 answers
        // 2008 or no year, not 2010.
        if (it == m_shows.end() || (it->second.year && !year.empty() && *it->second.year != year))
            return FakeResponse::json(R"({"found":false})");
        const std::string& fields = it->second.fields;
        // The fields are bare JSON members without braces; the comma is added only when there are
        // some.
        return FakeResponse::json(fields.empty() ? R"({"found":true})" : R"({"found":true,)" + fields + "}");
    });
}

void FakeShowInfoService::addShow(const std::string& name, std::string answerFields, std::optional<std::string> year) {
    std::lock_guard lock(m_mutex);
    m_shows[name] = Show{std::move(answerFields), std::move(year)};
}

void FakeShowInfoService::answerAll(FakeResponse response) {
    std::lock_guard lock(m_mutex);
    m_override = std::move(response);
}

} // namespace tarvo::test
