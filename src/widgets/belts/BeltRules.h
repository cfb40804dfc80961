#pragma once

#include "core/utils/Clock.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <optional>

namespace tarvo::ui {

enum class BeltKey { Left, Right, Other };

// A row never lets Left leave its first item nor Right its last one.
[[nodiscard]] bool beltEdgeStopConsumes(int index, int total, BeltKey key);
[[nodiscard]] int beltSlotCount(int itemCount, bool hasViewAll);
[[nodiscard]] bool beltIsViewAllSlot(int index, int itemCount, bool hasViewAll);
// Page-storage key of a belt's scroll offset.
[[nodiscard]] QString beltStorageKey(const std::optional<QString>& title);
// The item focus should enter on: the laid-out one with the smallest left edge (first wins
// ties); when none is laid out, the first one; -1 for an empty row.
[[nodiscard]] int beltLeftmostIndex(const QList<QRectF>& globalRects);

// Remembers for a short while that the page above was just closed, so that the focus coming
// back into the belt does not rewind a row the user had scrolled.
class BeltReturnGuard : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kWindowMs = 700;

    explicit BeltReturnGuard(QObject* parent = nullptr);
    ~BeltReturnGuard() override;

    void markReturning();
    // Reads and clears the flag (focus entering the belt).
    [[nodiscard]] bool takeReturning();
    [[nodiscard]] bool returning() const { return m_returning; }

private:
    bool m_returning{false};
    Clock::TimerId m_timer{0};
};

} // namespace tarvo::ui
