#pragma once

// The small rules every settings page's rows share, for the views.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::settings {

class SettingsKit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A row's count badge ("" for none).
    Q_INVOKABLE static QString badgeText(int count, bool hasAction);
    // The notice of an entry whose page comes in a later version, naming it.
    Q_INVOKABLE static QString laterNotice(const QString& labelKey);
    // A new PIN is exactly four digits.
    Q_INVOKABLE static bool acceptablePin(const QString& pin);
    // Opens the settings root on the root navigator, made from the module's type so that the
    // pages outlive the screen that opened them (a palette change builds that one afresh).
    Q_INVOKABLE static bool openSettings();
};

} // namespace tarvo::features::settings
