#pragma once

// The focus nodes of the Movies and Series tabs: the views register their items under labels
// ("moviesChip0", "catalogSortStop", "moviesRecentBtn", …; the Series tab's begin "series"), and
// the tab's key rules move focus among those attached (registered, shown and enabled). Also the
// Down rule's order of targets.

#include "features/films/VodTabSections.h"

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>

namespace tarvo::ui {

// Where focus is when Down is pressed, as the Down rule tells them apart.
enum class VodFocusAt { chip, sortControl, playlistOrCategory, other };

// The labels the Down key tries in order from a focus place in a section (the unusable-line
// panel aside); "poster" stands for the section grid's first poster.
[[nodiscard]] QStringList vodChipDownTargets(VodSection section, VodFocusAt at, bool groupOpen, bool series,
                                             bool sentShown);

class VodTabFocus {
public:
    // `method` names an invokable of the item that places focus itself (answering true), used
    // instead of giving the item focus.
    void attach(const QString& label, QQuickItem* item, const QString& method);
    // Only the item that holds the label gives it up (a new delegate may have taken it already).
    void detach(const QString& label, QQuickItem* item);
    [[nodiscard]] bool attached(const QString& label) const;
    [[nodiscard]] bool hasActiveFocus(const QString& label) const;
    // The registered item, attached or not; null for none.
    [[nodiscard]] QQuickItem* item(const QString& label) const;
    bool focus(const QString& label);
    bool focusFirstOf(const QStringList& labels);
    // Where focus is among a tab's nodes (`prefix` "movies" or "series").
    [[nodiscard]] VodFocusAt focusAt(const QString& prefix) const;

private:
    struct Node {
        QPointer<QQuickItem> item;
        QString method;
    };
    QHash<QString, Node> m_nodes;
};

} // namespace tarvo::ui
