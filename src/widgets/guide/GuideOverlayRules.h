#pragma once

// The guide overlay's rules as its QML view reads them (a singleton of TarvoTV).

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

class GuideOverlayRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // {categories, channels, schedule: bool; categoryWidth, channelWidth: px} for the screen width.
    Q_INVOKABLE [[nodiscard]] QVariantMap columns(double width, int pane) const;
    // Seven {first, second} date tab lines from the instant `nowMs` ("Today" in the interface
    // language). QML passes Strings.revision so the lines follow a change of language.
    Q_INVOKABLE [[nodiscard]] QVariantList dayTabs(double nowMs, int revision = 0) const;
    // "Next 24 hours" (in the interface language) for day 0, else the day's date in full.
    Q_INVOKABLE [[nodiscard]] QString dayLine(double nowMs, int day, int revision = 0) const;
    Q_INVOKABLE [[nodiscard]] double scrollOffset(int focused, int lead, double rowHeight, double extent) const;
    // The hint bar's pairs for the focused pane: [key's text key, action's text key] each.
    Q_INVOKABLE [[nodiscard]] QVariantList hintKeys(int pane) const;
};

} // namespace tarvo::ui
