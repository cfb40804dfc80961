/*
 * Decides which hero slide is current and when the pager should move. Model signals, key pages,
 * pointer holds and the autoplay timer all end in setCurrentIndex, which publishes the index and
 * re-reads the current row, while pageRequested tells the pager what to animate. Anything that
 * affects automatic advance passes through reconsider, which starts or stops a single timer. On a
 * list change the old slide keys must still be in m_slides when the new index is worked out, so
 * setSlides replaces them only afterwards.
 */
#include "widgets/hero/HeroCarouselState.h"

#include <algorithm>

namespace tarvo::ui {

std::optional<int> heroReanchor(const QList<HeroSlideKey>& oldSlides, int index, const QList<HeroSlideKey>& newSlides) {
    // Equal titles in equal order count as the same list even when ids differ, so a rebuild that
    // only renews ids moves nothing.
    if (oldSlides.size() == newSlides.size()) {
        bool sameTitles = true;
        for (qsizetype i = 0; i < oldSlides.size() && sameTitles; ++i)
            sameTitles = oldSlides.at(i).title == newSlides.at(i).title;
        if (sameTitles) return std::nullopt;
    }
    int next = 0;
    if (index >= 0 && index < oldSlides.size()) {
        const HeroSlideKey& was = oldSlides.at(index);
        int found = -1;
        // An empty id identifies nothing, so such a slide goes straight to the title search. With
        // slides A, B, C at index 1 and a new list X, A, B, C, the result is 2; a slide found
        // neither way gives 0.
        if (!was.id.isEmpty()) {
            for (qsizetype i = 0; i < newSlides.size() && found < 0; ++i) {
                if (newSlides.at(i).id == was.id) found = static_cast<int>(i);
            }
        }
        for (qsizetype i = 0; i < newSlides.size() && found < 0; ++i) {
            if (newSlides.at(i).title == was.title) found = static_cast<int>(i);
        }
        next = std::max(found, 0);
    }
    if (next == index) return std::nullopt;
    return next;
}

HeroCarouselState::HeroCarouselState(QObject* parent) : QObject(parent) {}

HeroCarouselState::~HeroCarouselState() {
    auto& clock = Clock::instance();
    for (Clock::TimerId id : {m_tick, m_keyAnim, m_jump}) {
        // An id of 0 means no timer is pending: each callback zeroes its own id as it fires, so a
        // spent id is not cancelled here.
        if (id) clock.cancel(id);
    }
}

int HeroCarouselState::currentIndex() const {
    if (m_count <= 0) return 0;
    return std::clamp(m_index, 0, m_count - 1);
}

int HeroCarouselState::wrapped(int index) const {
    if (m_count <= 0) return 0;
    // The remainder of a negative number is negative in C++, hence the added count: with 5 slides,
    // -1 gives -1 + 5 = 4, and 5 gives 0.
    return ((index % m_count) + m_count) % m_count;
}

void HeroCarouselState::setCount(int count) {
    count = std::max(0, count);
    if (count == m_count) return;
    m_count = count;
    Q_EMIT countChanged();
    reconsider();
}

void HeroCarouselState::setCurrentIndex(int index) {
    if (index == m_index) return;
    // The index is stored as given and clamped only on reading: 7 with 5 slides reads back as 4.
    // Setting it does not request a page, so the pager can report its position here without being
    // sent back to it.
    m_index = index;
    Q_EMIT currentIndexChanged();
    readCurrent();
}

void HeroCarouselState::setPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    Q_EMIT pausedChanged();
    reconsider();
}

void HeroCarouselState::setHoldsAutoplay(bool holds) {
    if (holds == m_holds) return;
    m_holds = holds;
    Q_EMIT holdsAutoplayChanged();
    reconsider();
}

void HeroCarouselState::setCovered(bool covered) {
    if (covered == m_covered) return;
    // No reconsider is needed, since covering does not enter into autoplayActive; tick looks at
    // the flag when it fires.
    m_covered = covered;
    Q_EMIT coveredChanged();
}

bool HeroCarouselState::autoplayActive() const { return m_count >= 2 && !m_paused && !m_holds; }

void HeroCarouselState::reconsider() {
    // The timer also rests while a finger holds the pager or a key page animates; those
    // restart the count when they end rather than switching automatic advance off.
    const bool shouldCount = autoplayActive() && !m_pointerHeld && !m_keyAnimating;
    // Only a change of state touches the timer, so going from 3 slides to 5 leaves a running count
    // where it was.
    if (shouldCount && !m_counting) startCount();
    else if (!shouldCount && m_counting) stopCount();
    // The property is derived from count, pause and hold, so the last announced value is kept to
    // signal real changes only.
    if (autoplayActive() != m_lastActive) {
        m_lastActive = autoplayActive();
        Q_EMIT autoplayActiveChanged();
    }
}

void HeroCarouselState::startCount() {
    m_counting = true;
    if (m_tick) Clock::instance().cancel(m_tick);
    m_tick = Clock::instance().callLater(kAutoplayMs, this, [this] { tick(); });
}

void HeroCarouselState::stopCount() {
    m_counting = false;
    if (m_tick) {
        Clock::instance().cancel(m_tick);
        m_tick = 0;
    }
}

void HeroCarouselState::tick() {
    // The timer is spent, so its id and the counting flag are cleared before setCurrentIndex,
    // which can reach reconsider through the new row's hold.
    m_tick = 0;
    m_counting = false;
    if (!m_covered) {
        const int next = wrapped(currentIndex() + 1);
        setCurrentIndex(next);
        Q_EMIT pageRequested(next, kAutoplayAnimMs);
    }
    startCount();
}

bool HeroCarouselState::page(bool forward, bool isRepeat) {
    if (m_count <= 1) return false;
    const qint64 now = Clock::instance().monotonicMs();
    // A repeat that comes too soon is consumed but leaves m_lastPageAt alone, so a held key still
    // pages: with repeats every 100 ms, those at 100, 200 and 300 are dropped and the one at 400
    // pages. A fresh press is not limited.
    if (isRepeat && m_lastPageAt && now - *m_lastPageAt < kHeldPageMinMs) return true;
    m_lastPageAt = now;
    const int next = wrapped(currentIndex() + (forward ? 1 : -1));
    setCurrentIndex(next);
    Q_EMIT pageRequested(next, kKeyPageAnimMs);
    // The next automatic advance comes a full count after the manual one settles.
    m_keyAnimating = true;
    // Without this, the end of an earlier page's animation would clear m_keyAnimating while the
    // newer one still runs.
    if (m_keyAnim) Clock::instance().cancel(m_keyAnim);
    reconsider();
    m_keyAnim = Clock::instance().callLater(kKeyPageAnimMs, this, [this] {
        m_keyAnim = 0;
        m_keyAnimating = false;
        reconsider();
    });
    return true;
}

bool HeroCarouselState::handleBillboardKey(int qtKey, bool isRepeat) {
    switch (qtKey) {
    case Qt::Key_Right:
    case Qt::Key_Left:
        if (m_count < 2) return false;
        page(qtKey == Qt::Key_Right, isRepeat);
        return true;
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held select starts the slide's action once.
        if (!isRepeat && m_count > 0) Q_EMIT watchRequested(currentIndex());
        // Held repeats and a select on an empty carousel are consumed too, without any effect.
        return true;
    case Qt::Key_Up: Q_EMIT upRequested(); return true;
    default: return false;
    }
}

void HeroCarouselState::pointerPressed() {
    m_pointerHeld = true;
    reconsider();
}

void HeroCarouselState::pointerReleased() {
    m_pointerHeld = false;
    reconsider();
}

void HeroCarouselState::setSlides(const QList<HeroSlideKey>& slides) {
    const int was = m_anchor.value_or(m_index);
    m_anchor.reset();
    // Undoes what the pager did to the index during the model change, so that the search below
    // starts from the slide that was current in the old list.
    if (was != m_index) setCurrentIndex(was);
    const std::optional<int> next = heroReanchor(m_slides, was, slides);
    m_slides = slides;
    setCount(static_cast<int>(slides.size()));
    if (!next) return;
    setCurrentIndex(*next);
    if (m_jump) Clock::instance().cancel(m_jump);
    // The jump reads the index when it fires rather than capturing it, so a move made in between
    // is respected; cancelling the earlier one leaves at most one pending.
    m_jump = Clock::instance().callLater(0, this, [this] {
        m_jump = 0;
        if (m_count >= 2) Q_EMIT pageRequested(currentIndex(), 0);
    });
}

void HeroCarouselState::setModel(QAbstractItemModel* model) {
    if (model == m_model) return;
    // The old model's destroyed signal is among these; left connected, deleting that model later
    // would clear the new one.
    for (const auto& c : m_modelConns) disconnect(c);
    m_modelConns.clear();
    m_model = model;
    if (model) {
        const auto reread = [this] { readModel(); };
        const auto anchor = [this] {
            // The first signal of a change wins, so a later one cannot overwrite the anchor with
            // an index the pager has already moved. setSlides clears it.
            if (!m_anchor) m_anchor = currentIndex();
        };
        m_modelConns = {connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, anchor),
                        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, anchor),
                        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, anchor),
                        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, anchor),
                        connect(model, &QAbstractItemModel::rowsInserted, this, reread),
                        connect(model, &QAbstractItemModel::rowsRemoved, this, reread),
                        connect(model, &QAbstractItemModel::rowsMoved, this, reread),
                        connect(model, &QAbstractItemModel::modelReset, this, reread),
                        connect(model, &QAbstractItemModel::dataChanged, this, reread),
                        connect(model, &QObject::destroyed, this, [this] {
                            m_model = nullptr;
                            readModel();
                        })};
    }
    readModel();
    Q_EMIT modelChanged();
}

QVariant HeroCarouselState::valueAt(int index, const QByteArray& role) const {
    if (!m_model || index < 0 || index >= m_model->rowCount()) return {};
    // A reverse lookup by name; -1 stands for a role the model does not have.
    const int number = m_model->roleNames().key(role, -1);
    return number < 0 ? QVariant() : m_model->data(m_model->index(index, 0), number);
}

void HeroCarouselState::readModel() {
    QList<HeroSlideKey> slides;
    const int rows = m_model ? m_model->rowCount() : 0;
    slides.reserve(rows);
    for (int i = 0; i < rows; ++i) slides.append({valueAt(i, "id").toString(), valueAt(i, "title").toString()});
    setSlides(slides);
    // Needed even when the index stayed the same, because the current row's contents may have
    // changed under it.
    readCurrent();
}

void HeroCarouselState::readCurrent() {
    // Without a model, the last row and a hold set from outside stay as they are.
    if (!m_model) return;
    QVariantMap row;
    const int current = currentIndex();
    // While a list change is being applied, m_count can still be the old one, so the row is
    // checked against the model itself. Past its end the map stays empty, which also releases the
    // hold.
    if (current < m_model->rowCount()) {
        const QModelIndex at = m_model->index(current, 0);
        const QHash<int, QByteArray> names = m_model->roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            row.insert(QString::fromUtf8(it.value()), m_model->data(at, it.key()));
    }
    if (row != m_currentRow) {
        m_currentRow = row;
        Q_EMIT currentRowChanged();
    }
    setHoldsAutoplay(row.value(QStringLiteral("holdsAutoplay")).toBool());
}

} // namespace tarvo::ui
