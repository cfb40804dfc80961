/*
 * Works out which shared list the narrow live screen shows and turns channel-to-names maps into
 * attribution lines. Setters store an input and announce it when it differs; the getters compute
 * from those inputs on each read, so no derived value is cached or needs a refresh.
 */
#include "features/live/LiveNarrowModel.h"

#include "features/live/LiveChipStripModel.h"

#include "core/i18n/AppStrings.h"

namespace tarvo::ui {

QString sharedAttribution(const QString& templateText, const QStringList& names) {
    return i18n::fillPlaceholder(templateText, u"%s", names.join(QStringLiteral(", ")));
}

QVariantMap sharedAttributions(const QString& templateText, const QVariantMap& namesById) {
    QVariantMap out;
    for (auto it = namesById.constBegin(); it != namesById.constEnd(); ++it) {
        // toStringList gives an empty list for a value it cannot convert, so such a channel is
        // skipped as well.
        const QStringList names = it.value().toStringList();
        if (names.isEmpty()) continue;
        out.insert(it.key(), sharedAttribution(templateText, names));
    }
    return out;
}

// A sentView left on has no effect on a TV device: (false, true, true) gives {false, true}, the
// received list with the toggle.
LiveSharedBody liveSharedBody(bool sharedByMe, bool tvDevice, bool sentView) {
    if (sharedByMe) return {true, !tvDevice};
    return {!tvDevice && sentView, true};
}

namespace {
// One changed signal serves all the properties, so a binding that writes an equal value back must
// stop here instead of making every reader recompute.
template <typename T>
bool narrowSetIfChanged(T& member, const T& value) {
    if (member == value) return false;
    member = value;
    return true;
}
} // namespace

void LiveNarrowModel::setSharedByMe(bool value) {
    if (narrowSetIfChanged(m_sharedByMe, value)) Q_EMIT changed();
}
void LiveNarrowModel::setTvDevice(bool value) {
    if (narrowSetIfChanged(m_tvDevice, value)) Q_EMIT changed();
}
void LiveNarrowModel::setSentView(bool value) {
    if (narrowSetIfChanged(m_sentView, value)) Q_EMIT changed();
}
void LiveNarrowModel::setSenders(const QVariantMap& value) {
    if (narrowSetIfChanged(m_senders, value)) Q_EMIT changed();
}
void LiveNarrowModel::setRecipients(const QVariantMap& value) {
    if (narrowSetIfChanged(m_recipients, value)) Q_EMIT changed();
}
void LiveNarrowModel::setSendersTemplate(const QString& value) {
    if (narrowSetIfChanged(m_sendersTemplate, value)) Q_EMIT changed();
}
void LiveNarrowModel::setRecipientsTemplate(const QString& value) {
    if (narrowSetIfChanged(m_recipientsTemplate, value)) Q_EMIT changed();
}
void LiveNarrowModel::setSelection(const QString& value) {
    if (narrowSetIfChanged(m_selection, value)) Q_EMIT changed();
}

// This id, the title key and the list attributions branch on the same sentList(), which keeps them
// describing one list.
QString LiveNarrowModel::listSelection() const { return sentList() ? kLiveSelSharedByMe : kLiveSelSharedWithMe; }

QString LiveNarrowModel::listTitleKey() const {
    return sentList() ? QStringLiteral("shared_by_me") : QStringLiteral("shared_with_me");
}

QVariantMap LiveNarrowModel::listAttributions() const {
    return sentList() ? sharedAttributions(m_recipientsTemplate, m_recipients)
                      : sharedAttributions(m_sendersTemplate, m_senders);
}

QVariantMap LiveNarrowModel::portraitAttributions() const {
    if (m_selection != kLiveSelSharedWithMe) return {};
    return sharedAttributions(m_sendersTemplate, m_senders);
}

} // namespace tarvo::ui
