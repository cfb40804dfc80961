#pragma once

#include "core/utils/Clock.h"

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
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
// Given a `model` of slides, it follows it: the slide keys come from its "id" and "title" roles
// and `holdsAutoplay` from the current row's "holdsAutoplay" role; `currentRow` holds the current
// row's roles by name (for the overlay, which outlives the slides' own row objects).
class HeroCarouselState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QVariantMap currentRow READ currentRow NOTIFY currentRowChanged)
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

    [[nodiscard]] QAbstractItemModel* model() const { return m_model; }
    void setModel(QAbstractItemModel* model);
    [[nodiscard]] QVariantMap currentRow() const { return m_currentRow; }
    // The value of role `role` in row `index` of the model (invalid without such a row or role).
    Q_INVOKABLE [[nodiscard]] QVariant valueAt(int index, const QByteArray& role) const;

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

    // Left / Right on the billboard; false when there is nothing to page (one slide).
    Q_INVOKABLE bool page(bool forward, bool isRepeat);
    // Left, Right, Up and select keys of the billboard; true when consumed.
    Q_INVOKABLE bool handleBillboardKey(int qtKey, bool isRepeat);
    Q_INVOKABLE void pointerPressed();
    Q_INVOKABLE void pointerReleased();

Q_SIGNALS:
    void modelChanged();
    void currentRowChanged();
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
    void readModel();
    void readCurrent();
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
    QPointer<QAbstractItemModel> m_model;
    // The current slide as a model change began: the pager moves its own index while the
    // change is applied, and the slide to keep is the one current before it.
    std::optional<int> m_anchor;
    QVariantMap m_currentRow;
    QList<QMetaObject::Connection> m_modelConns;
    Clock::TimerId m_tick{0};
    Clock::TimerId m_keyAnim{0};
    Clock::TimerId m_jump{0};
};

} // namespace tarvo::ui
