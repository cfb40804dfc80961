#pragma once

// Plays a title's trailer: in a dialog over the page through the embedded YouTube player while
// that can run here, else on YouTube's watch page in the browser. The app installs it over
// `state::trailerOpenerProvider`.

#include <QObject>
#include <QQuickItem>
#include <QString>

#include <QCoroTask>

namespace tarvo::app {

class TrailerPresenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Completes when the dialog closed or the browser was asked, at once without a video id.
    QCoro::Task<> showTrailer(QString reference);

Q_SIGNALS:
    void shown(QQuickItem* dialog);
    // The browser could not be opened (the translated text to show).
    void snack(const QString& text);
};

} // namespace tarvo::app
