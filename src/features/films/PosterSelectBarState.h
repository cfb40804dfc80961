#pragma once

// The rules of the bar under a multi-selected poster list: its status text, which of its four
// actions (remove, add to favourites, my list, done) run, how each is drawn, and the Left and
// Right keys between them. The tab owns the selection and carries the actions out.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::films {

class PosterSelectBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedCount READ selectedCount WRITE setSelectedCount NOTIFY changed)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY changed)
    // The remove action's label as a translation key.
    Q_PROPERTY(QString removeLabel READ removeLabel WRITE setRemoveLabel NOTIFY changed)
    // Which actions the tab gave, in action order; an action not given never runs.
    Q_PROPERTY(QVariantList given READ given WRITE setGiven NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // One map per action, in order: icon, label, tone ("normal", "danger", "idle"), enabled, and
    // dimmed (drawn in the tertiary text colour).
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
public:
    enum class Tone { normal, danger, idle };
    static constexpr int kActionCount = 4;

    struct Action {
        QString icon;
        QString label;
        Tone tone{Tone::normal};
        bool enabled{false};
        // Not enabled and not the danger tone.
        [[nodiscard]] bool dimmed() const { return !enabled && tone != Tone::danger; }
    };

    explicit PosterSelectBarState(QObject* parent = nullptr);

    [[nodiscard]] int selectedCount() const { return m_selectedCount; }
    void setSelectedCount(int count);
    [[nodiscard]] bool busy() const { return m_busy; }
    void setBusy(bool busy);
    [[nodiscard]] QString removeLabel() const { return m_removeLabel; }
    void setRemoveLabel(const QString& key);
    [[nodiscard]] QVariantList given() const;
    void setGiven(const QVariantList& given);

    [[nodiscard]] QString statusText() const;
    [[nodiscard]] Action action(int index) const;
    [[nodiscard]] QVariantList actions() const;

    // Whether selecting the action at `index` runs it.
    Q_INVOKABLE [[nodiscard]] bool runs(int index) const;
    // The action the focus goes to for `key` from the focused action `from` (-1 when none of
    // the four is focused): -1 leaves the key to the screen; at either end the focus stays. In a
    // mirrored (right-to-left) layout Left leads to the next action, as it lies to the left.
    Q_INVOKABLE [[nodiscard]] static int step(int from, int key, bool mirrored = false);

Q_SIGNALS:
    void changed();

private:
    int m_selectedCount{0};
    bool m_busy{false};
    QString m_removeLabel{QStringLiteral("select_remove")};
    bool m_given[kActionCount]{false, false, false, false};
};

} // namespace tarvo::features::films
