#pragma once

// One programme row of the EPG grid, painted in one pass: the blocks with their titles, the
// cursor's outline, the cursor marker over a gap, "no guide data" and the now line. It repaints
// only when the grid says its row changed, so scrolling moves finished textures.

#include "EpgGridState.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::guide {

class EpgRowItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvo::features::guide::EpgGridState* grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY looksChanged)
    // The palette's colours, handed over by the view.
    Q_PROPERTY(QColor liveColor MEMBER m_onAir NOTIFY looksChanged)
    Q_PROPERTY(QColor pastColor MEMBER m_ended NOTIFY looksChanged)
    Q_PROPERTY(QColor comingColor MEMBER m_future NOTIFY looksChanged)
    Q_PROPERTY(QColor dimTextColor MEMBER m_dimText NOTIFY looksChanged)
    Q_PROPERTY(QColor nowLineColor MEMBER m_nowLine NOTIFY looksChanged)
    Q_PROPERTY(QColor ruleColor MEMBER m_rule NOTIFY looksChanged)
    Q_PROPERTY(QString noDataText MEMBER m_noDataText NOTIFY looksChanged)
    // How many times the row was painted (the benchmark reads it).
    Q_PROPERTY(int paints READ paints NOTIFY painted)

public:
    explicit EpgRowItem(QQuickItem* parent = nullptr);

    [[nodiscard]] EpgGridState* grid() const { return m_grid; }
    void setGrid(EpgGridState* grid);
    [[nodiscard]] int row() const { return m_row; }
    void setRow(int row);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont& font);
    [[nodiscard]] int paints() const { return m_paints; }
    [[nodiscard]] const RowPaint& shown() const { return m_paint; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void gridChanged();
    void rowChanged();
    void looksChanged();
    void painted();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    QPointer<EpgGridState> m_grid;
    int m_row{-1};
    RowPaint m_paint;
    QFont m_font;
    QColor m_onAir, m_ended, m_future, m_dimText, m_nowLine, m_rule;
    QString m_noDataText;
    QMetaObject::Connection m_rowConnection;
    int m_paints{0};
};

} // namespace tarvo::features::guide
