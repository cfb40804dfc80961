/*
 * Builds the texts the two linking pages show and cleans what is typed there. LinkDeviceState
 * takes the device id and the account address from here. LinkedDevicesState sends typed codes
 * through the cleaning, turns a refusal into a text key, and composes its sync message and
 * watching lines. Translated words are looked up at call time, so a message follows the language
 * in force then.
 */
#include "DeviceLinkRules.h"

#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "data/domain/AdultContent.h"
#include "data/domain/TitleMatch.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tarvo::features::devices {

QString formatDeviceId(const QString& id) {
    const QString upper = id.toUpper();
    QStringList pairs;
    // An odd length leaves the last character alone: "abc" gives "AB:C".
    for (qsizetype i = 0; i < upper.size(); i += 2) pairs.append(upper.mid(i, 2));
    return pairs.join(u':');
}

QString accountPageAddress(const QString& baseUrl, const tarvonet::LinkInfo& link, bool plain) {
    QString address = baseUrl + u"/account/"_s;
    if (plain || link.deviceId.isEmpty()) return address;
    // Encoding keeps a "&", "+" or "=" inside the id or key from splitting the query; the result
    // is plain ASCII, so Latin-1 loses nothing.
    const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    return address + u"?device_id="_s + encoded(link.deviceId) + u"&key="_s + encoded(link.deviceKey);
}

QString normaliseLinkInput(const QString& text) {
    static const QRegularExpression outside(u"[^A-Za-z0-9]"_s);
    QString cleaned = text;
    // Removed before the upper-casing: "ß" would otherwise become "SS" and pass as two letters.
    // "ab-12 c" ends as "AB12C".
    cleaned.remove(outside);
    return cleaned.toUpper();
}

QString linkErrorKey(tarvonet::LinkError error) {
    switch (error) {
    case tarvonet::LinkError::invalidCode: return u"link_bad_code"_s;
    case tarvonet::LinkError::tooManyAttempts: return u"link_too_many"_s;
    case tarvonet::LinkError::sameDevice: return u"link_same_device"_s;
    case tarvonet::LinkError::tooManyLinks: return u"link_too_many_devices"_s;
    case tarvonet::LinkError::network: break;
    }
    return u"link_no_connection"_s;
}

QString syncMessage(const state::ManualSyncOutcome& outcome) {
    const int added = outcome.favouritesAdded + outcome.groupsAdded + outcome.membersAdded;
    QStringList parts{i18n::fillPlaceholder(i18n::trKey(u"sync_done"_s), u"{n}", QString::number(added))};
    if (!outcome.playlistsAdded.isEmpty())
        parts.append(i18n::fillPlaceholder(i18n::trKey(u"sync_playlists_added"_s), u"{names}",
                                           outcome.playlistsAdded.join(u", "_s)));
    if (outcome.skipped > 0)
        parts.append(i18n::fillPlaceholder(i18n::trKey(u"sync_skipped"_s), u"{n}", QString::number(outcome.skipped)));
    return parts.join(u"  "_s);
}

bool showsWatching(const QString& title, bool adultVisible) {
    if (title.trimmed().isEmpty()) return false;
    return adultVisible || !isAdultTitleStrict(title);
}

// The set must hold trimmed titles, since only the looked-up side is trimmed here; a channel's
// name is returned untouched.
QString watchingTitle(const QString& title, const QSet<QString>& channelTitles) {
    if (channelTitles.contains(title.trimmed())) return title;
    return displayTitle(title);
}

} // namespace tarvo::features::devices
