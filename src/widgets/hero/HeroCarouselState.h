#pragma once

#include "core/utils/Clock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::ui {

// Identity of a slide for keeping the current one when the home page rebuilds the list.
struct HeroSlideKey {
    QString id;
    QString title;
    friend bool operator==(const HeroSlideKey&, const HeroSlideKey&) = default;
};

// The new current index after a list change, or nothing when it stays as it is.
[[nodiscard]] std::optional<int> heroReanchor(const QList<HeroSlideKey>& oldSlides, int index,
                                              const QList<HeroSlideKey>& newSlides);

// The carousel's mechanics without its looks: the current slide, automatic advance on the
// process clock, key paging with its hold limit, and re-anchoring. The pager view animates
// what `pageRequested` asks for and reports the page it settled on through `currentIndex`.
class HeroCarouselState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool holdsAutoplay READ holdsAutoplay WRITE setHoldsAutoplay NOTIFY holdsAutoplayChanged)
    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged)
    Q_PROPERTY(bool autoplayActive READ autoplayActive NOTIFY autoplayActiveChanged)
    Q_PROPERTY(bool showsDots READ showsDots NOTIFY countChanged)
public:
    static constexpr qint64 kAutoplayMs = 18'000;
    static constexpr int kAutoplayAnimMs = 600;
    static constexpr int kKeyPageAnimMs = 350;
    static constexpr qint64 kHeldPageMinMs = 350;

    explicit HeroCarouselState(QObject* parent = nullptr);
    ~HeroCarouselState() override;

    [[nodiscard]] int count() const { return m_count; }
    void setCount(int count);
    [[nodiscard]] int currentIndex() const;
    void setCurrentIndex(int index);
    [[nodiscard]] bool paused() const { return m_paused; }
    void setPaused(bool paused);
    [[nodiscard]] bool holdsAutoplay() const { return m_holds; }
    void setHoldsAutoplay(bool holds);
    // The carousel's page is under another page: ticks are skipped, the count goes on.
    [[nodiscard]] bool covered() const { return m_covered; }
    void setCovered(bool covered);
    [[nodiscard]] bool autoplayActive() const;
    [[nodiscard]] bool showsDots() const { return m_count >= 2; }

    // Replaces the slide list, keeping the current slide by id, then title.
    void setSlides(const QList<HeroSlideKey>& slides);
    Q_INVOKABLE void setSlideKeys(const QStringList& ids, const QStringList& titles);

    // Left / Right on the billboard; false when there is nothing to page (one slide).
    Q_INVOKABLE bool page(bool forward, bool isRepeat);
    // Left, Right, Up and select keys of the billboard; true when consumed.
    Q_INVOKABLE bool handleBillboardKey(int qtKey, bool isRepeat);
    Q_INVOKABLE void pointerPressed();
    Q_INVOKABLE void pointerReleased();

Q_SIGNALS:
    void countChanged();
    void currentIndexChanged();
    void pausedChanged();
    void holdsAutoplayChanged();
    void coveredChanged();
    void autoplayActiveChanged();
    // Animate to `index` over `durationMs`; 0 means jump.
    void pageRequested(int index, int durationMs);
    void watchRequested(int index);
    void upRequested();

private:
    void reconsider();
    void startCount();
    void stopCount();
    void tick();
    [[nodiscard]] int wrapped(int index) const;

    int m_count{0};
    int m_index{0};
    bool m_paused{false};
    bool m_holds{false};
    bool m_covered{false};
    bool m_pointerHeld{false};
    bool m_keyAnimating{false};
    bool m_counting{false};
    bool m_lastActive{false};
    std::optional<qint64> m_lastPageAt;
    QList<HeroSlideKey> m_slides;
    Clock::TimerId m_tick{0};
    Clock::TimerId m_keyAnim{0};
    Clock::TimerId m_jump{0};
};

} // namespace tarvo::ui
