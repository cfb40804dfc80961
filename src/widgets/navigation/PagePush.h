#pragma once

// Pushing a feature's page on the root navigator from C++ (a presenter answering a seam): the page
// is made from its module's type, handed its state objects as properties and removed with the
// component that made it. What the page's state does and how long it lives stays the caller's.

#include <QByteArray>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

class QQmlEngine;

namespace tarvo::ui {

class RootNavigator;

struct PageRequest {
    QString module;         // "TarvoTV.Films"
    QString type;           // "ViewAllScreen"
    QString route;          // the address its errors name: "qrc:/films/ViewAllRoute.qml"
    QVariantMap properties; // QObjects among them stay owned by C++
    bool dialog{false};     // pushed as a dialog over the current page
};

// The root navigator's engine; null while there is no root navigator, when no page can be shown.
[[nodiscard]] QQmlEngine* rootPageEngine();

// Pushes the page on the root navigator; null when there is none, or when the page could not be
// made (one "`tag` page=<type> shown=false why=…" line then). The component goes with the page.
QPointer<QQuickItem> pushRootPage(const PageRequest& request, const QString& tag);

// Pushes the page with `state` among its properties and gives `state` to the page (deleted at once
// when the page cannot be made); completes once the page has left the window.
QCoro::Task<> showRootPage(PageRequest request, QString tag, QObject* state);

} // namespace tarvo::ui
