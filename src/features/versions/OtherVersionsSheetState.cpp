/*
 * Turns a list of title versions into the sheet's rows and records how the sheet ended. The
 * constructor fills the row model once, in list order, so a row index from QML is also an index
 * into the versions. choose and dismiss share one done flag, and the first of them to take effect
 * ends the sheet.
 */
#include "OtherVersionsSheetState.h"

#include "data/domain/TitleMatch.h"

namespace tarvo::features::versions {

QString versionDescription(const TitleVersion& version, std::optional<int> copyNumber) {
    QStringList parts;
    std::optional<QString> meaning = versionTagMeaning(languageTagOf(version.name));
    if (!meaning && version.highRes) meaning = QStringLiteral("4K Ultra HD");
    if (meaning) parts << *meaning;
    if (version.year) parts << QString::number(*version.year);
    if (version.camCopy) parts << QStringLiteral("Cam copy");
    if (!version.hasArt) parts << QStringLiteral("No artwork");
    if (copyNumber) parts << QStringLiteral("Copy ") + QString::number(*copyNumber);
    return parts.join(QStringLiteral(" · "));
}

std::vector<VersionRow> versionRowsOf(const QList<TitleVersion>& versions) {
    QStringList shown;
    QHash<QString, int> sameName;
    for (const TitleVersion& v : versions) {
        shown << displayTitle(v.name);
        // Counts equal names first, since a row needs to know about duplicates that come after it.
        ++sameName[shown.last().trimmed().toLower()];
    }
    std::vector<VersionRow> rows;
    rows.reserve(static_cast<size_t>(versions.size()));
    for (qsizetype i = 0; i < versions.size(); ++i) {
        const TitleVersion& v = versions[i];
        const bool shared = sameName.value(shown[i].trimmed().toLower()) > 1;
        // Displayed names "Dune", "Heat", "dune" give "Copy 1", no number and "Copy 3": the number
        // is the list position, not a count within the group.
        const std::optional<int> copy = shared ? std::optional(static_cast<int>(i) + 1) : std::nullopt;
        // The prefix keeps a series and a non-series with the same id from sharing a row key.
        rows.push_back({(v.isSeries() ? QStringLiteral("s:") : QStringLiteral("m:")) + v.id, shown[i], v.label,
                        v.highRes, versionDescription(v, copy), v.art.value_or(QString())});
    }
    return rows;
}

OtherVersionsSheetState::OtherVersionsSheetState(QList<TitleVersion> versions, bool tvDevice, QObject* parent)
    : QObject(parent), m_versions(std::move(versions)), m_tvDevice(tvDevice) {
    m_rows.setRows(versionRowsOf(m_versions));
}

void OtherVersionsSheetState::choose(int row) {
    if (m_done || row < 0 || row >= m_versions.size()) return;
    // Set before the signal, because whoever waits on finished reads the pick next.
    m_chosen = m_versions[row];
    m_done = true;
    Q_EMIT finished();
}

void OtherVersionsSheetState::dismiss() {
    if (m_done) return;
    m_done = true;
    Q_EMIT finished();
}

} // namespace tarvo::features::versions
