/*
 * Derives the status text, button tones and enabled flags of a selection bar from the selected
 * count, the busy flag, a label key and the set of given actions. Setters ignore unchanged values
 * and otherwise emit changed(). Texts are translated on each read and not stored, so a locale
 * change needs only that same signal. Both actions() and runs() go through action(), so what is
 * drawn as enabled and what may run follow one rule.
 */
#include "PosterSelectBarState.h"

#include "core/i18n/LocaleController.h"

#include <QVariantMap>

namespace tarvo::features::films {

namespace {

QString toneName(PosterSelectBarState::Tone tone) {
    switch (tone) {
    case PosterSelectBarState::Tone::danger: return QStringLiteral("danger");
    case PosterSelectBarState::Tone::idle: return QStringLiteral("idle");
    case PosterSelectBarState::Tone::normal: break;
    }
    return QStringLiteral("normal");
}

} // namespace

PosterSelectBarState::PosterSelectBarState(QObject* parent) : QObject(parent) {
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this,
            &PosterSelectBarState::changed);
}

void PosterSelectBarState::setSelectedCount(int count) {
    if (count == m_selectedCount) return;
    m_selectedCount = count;
    Q_EMIT changed();
}

void PosterSelectBarState::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    Q_EMIT changed();
}

void PosterSelectBarState::setRemoveLabel(const QString& key) {
    if (key == m_removeLabel) return;
    m_removeLabel = key;
    Q_EMIT changed();
}

QVariantList PosterSelectBarState::given() const {
    QVariantList out;
    for (const bool g : m_given) out << g;
    return out;
}

void PosterSelectBarState::setGiven(const QVariantList& given) {
    // Starts as all false, so a short list leaves the remaining actions off and surplus entries
    // are ignored. Comparing after this step means that [true] followed by [true, false] emits
    // nothing.
    bool next[kActionCount]{};
    for (int i = 0; i < kActionCount && i < given.size(); ++i) next[i] = given.at(i).toBool();
    if (std::equal(std::begin(next), std::end(next), std::begin(m_given))) return;
    std::copy(std::begin(next), std::end(next), std::begin(m_given));
    Q_EMIT changed();
}

QString PosterSelectBarState::statusText() const {
    const auto& strings = i18n::LocaleController::instance();
    if (m_busy) return strings.tr(QStringLiteral("please_wait"));
    QString text = strings.tr(QStringLiteral("select_n"));
    // Only the first "{n}" is replaced, 3 being its length; a translation without it is shown
    // unchanged.
    const qsizetype at = text.indexOf(u"{n}");
    if (at >= 0) text.replace(at, 3, QString::number(m_selectedCount));
    return text;
}

// The tone follows the selection and the enabled flag also follows busy: with 2 selected while
// busy, action 0 keeps the danger tone but is disabled. Action 3 needs no selection, only that the
// bar is not busy.
PosterSelectBarState::Action PosterSelectBarState::action(int index) const {
    const auto& strings = i18n::LocaleController::instance();
    const bool some = m_selectedCount > 0;
    const bool free = !m_busy;
    Action a;
    switch (index) {
    case 0:
        a = {QStringLiteral("close"), strings.tr(m_removeLabel), some ? Tone::danger : Tone::idle, some && free};
        break;
    case 1:
        a = {QStringLiteral("favorite"), strings.tr(QStringLiteral("add_to_favourites")),
             some ? Tone::normal : Tone::idle, some && free};
        break;
    case 2:
        a = {QStringLiteral("add"), strings.tr(QStringLiteral("my_list")), some ? Tone::normal : Tone::idle,
             some && free};
        break;
    case 3: a = {QStringLiteral("check"), strings.tr(QStringLiteral("done")), Tone::normal, free}; break;
    // Returning here keeps an index outside 0 to 3 from reaching the m_given lookup below.
    default: return {};
    }
    // An action the tab did not give is drawn and focused like a disabled one.
    a.enabled = a.enabled && m_given[index];
    return a;
}

QVariantList PosterSelectBarState::actions() const {
    QVariantList out;
    for (int i = 0; i < kActionCount; ++i) {
        const Action a = action(i);
        out << QVariantMap{{QStringLiteral("icon"), a.icon},
                           {QStringLiteral("label"), a.label},
                           {QStringLiteral("tone"), toneName(a.tone)},
                           {QStringLiteral("enabled"), a.enabled},
                           {QStringLiteral("dimmed"), a.dimmed()}};
    }
    return out;
}

bool PosterSelectBarState::runs(int index) const { return index >= 0 && index < kActionCount && action(index).enabled; }

// Moves stop at the ends: Left from 0 gives 0, while mirrored Left from 0 gives 1. The result -1
// is kept for another key or a start outside the bar, so a caller can tell it from a move that
// stayed in place.
int PosterSelectBarState::step(int from, int key, bool mirrored) {
    if (from < 0 || from >= kActionCount) return -1;
    const int towardsEnd = mirrored ? Qt::Key_Left : Qt::Key_Right;
    const int towardsStart = mirrored ? Qt::Key_Right : Qt::Key_Left;
    if (key == towardsEnd) return std::min(from + 1, kActionCount - 1);
    if (key == towardsStart) return std::max(from - 1, 0);
    return -1;
}

} // namespace tarvo::features::films
