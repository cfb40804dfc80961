/*
 * Opens a modal text-entry view over the window of a given item and returns a session that reports
 * when the view closes. The public calls choose a view and its properties, then meet in one
 * routine that tries the navigator's dialogs first and otherwise places the view directly in the
 * window. The session becomes a child of the view and watches it, so closing by request, by
 * navigation or by destruction ends in the same one-time finish.
 */
#include "TvKeyboard.h"

#include "OwnKeyboardSetting.h"
#include "core/utils/Log.h"
#include "widgets/navigation/RootNavigator.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

namespace tarvo::ui {

namespace {

constexpr auto kSheetUrl = "qrc:/qt/qml/TarvoTV/TvKeyboardSheet.qml";
constexpr auto kDialogUrl = "qrc:/qt/qml/TarvoTV/DeviceKeyboardDialog.qml";

QVariantMap propertiesFrom(QObject* controller, const QJSValue& options, bool own) {
    QVariantMap p;
    p.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    const auto str = [&](const char* name) {
        const QJSValue v = options.property(QString::fromLatin1(name));
        // Undefined and null must become an empty string here, since QJSValue::toString would give
        // the words "undefined" and "null".
        return v.isUndefined() || v.isNull() ? QString() : v.toString();
    };
    const auto flag = [&](const char* name) { return options.property(QString::fromLatin1(name)).toBool(); };
    p.insert(QStringLiteral("hint"), str("hint"));
    p.insert(QStringLiteral("label"), str("label"));
    const QJSValue max = options.property(QStringLiteral("maxLength"));
    // An absent, non-numeric or negative maxLength becomes -1, no limit, while 0 is kept as a real
    // limit.
    p.insert(QStringLiteral("maxLength"), max.isNumber() && max.toInt() >= 0 ? max.toInt() : -1);
    p.insert(QStringLiteral("numeric"), flag("numeric"));
    p.insert(QStringLiteral("obscure"), flag("obscure"));
    if (own) p.insert(QStringLiteral("startUppercase"), flag("startUppercase"));
    const QJSValue cb = options.property(QStringLiteral("onChanged"));
    if (cb.isCallable()) p.insert(QStringLiteral("changeHandler"), QVariant::fromValue(cb));
    return p;
}

} // namespace

TvKeyboardSession::TvKeyboardSession(bool ownKeyboard, QObject* parent) : QObject(parent), m_ownKeyboard(ownKeyboard) {}

void TvKeyboardSession::attach(QQuickItem* view, bool onNavigator, QQuickItem* returnFocus) {
    m_view = view;
    m_returnFocus = returnFocus;
    // Lives as long as the view, so a caller that keeps no reference still hears `closed`.
    setParent(view);
    m_onNavigator = onNavigator;
    // A back action pops the route from under us: the view going away is a close too.
    // The navigator only deletes popped routes later; leaving the window is the close itself.
    connect(view, &QObject::destroyed, this, &TvKeyboardSession::finish);
    connect(view, &QQuickItem::windowChanged, this, [this](QQuickWindow* w) {
        if (!w) finish();
    });
    // closeRequested is declared by the QML view and unknown to QQuickItem at compile time, so it
    // is connected by name.
    connect(view, SIGNAL(closeRequested()), this, SLOT(close()));
}

void TvKeyboardSession::close() {
    if (m_finished) return;
    QPointer<QQuickItem> view = m_view;
    if (view && m_onNavigator) {
        // Popping is right only while the view is the current page; otherwise it would take
        // another page off the stack, so the view is then hidden and deleted by itself.
        if (auto* nav = RootNavigator::of(view); nav && nav->currentPage() == view) {
            nav->pop();
        } else {
            view->setVisible(false);
            view->deleteLater();
        }
    } else if (view) {
        view->setVisible(false);
        // Taking the view out of the window already fires windowChanged and so finish(); the call
        // at the end is then a no-op.
        view->setParentItem(nullptr);
        view->deleteLater();
    }
    finish();
}

void TvKeyboardSession::finish() {
    if (m_finished) return;
    // Set before focus moves or `closed` is emitted, because a handler of either may call close()
    // again.
    m_finished = true;
    // Without a navigator nobody else hands focus back to the field that opened us.
    if (m_returnFocus && m_returnFocus->window()) m_returnFocus->forceActiveFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
}

TvKeyboardSession* TvKeyboard::show(QQuickItem* context, QObject* controller, const QJSValue& options) {
    // One read, not a watch: a sheet that is open stays what it is.
    return open(context, controller, options, OwnKeyboardSetting::current());
}

TvKeyboardSession* TvKeyboard::showDeviceKeyboard(QQuickItem* context, QObject* controller, const QJSValue& options) {
    return open(context, controller, options, false);
}

TvKeyboardSession* TvKeyboard::open(QQuickItem* context, QObject* controller, const QJSValue& options, bool own) {
    if (!context || !controller) return nullptr;
    return present(context, QUrl(QString::fromLatin1(own ? kSheetUrl : kDialogUrl)),
                   propertiesFrom(controller, options, own), own);
}

TvKeyboardSession* TvKeyboard::openView(QQuickItem* context, const QUrl& url, const QVariantMap& properties) {
    if (!context) return nullptr;
    return present(context, url, properties, false);
}

TvKeyboardSession* TvKeyboard::present(QQuickItem* context, const QUrl& url, QVariantMap props, bool own) {
    QQmlEngine* engine = qmlEngine(context);
    QQuickWindow* window = context->window();
    if (!engine || !window) return nullptr;
    auto* session = new TvKeyboardSession(own);
    // A parentless object returned from an invokable may be claimed by the JavaScript engine;
    // explicit C++ ownership leaves its lifetime to the view that becomes its parent.
    QQmlEngine::setObjectOwnership(session, QQmlEngine::CppOwnership);

    RootNavigator* nav = RootNavigator::of(context);
    if (!nav) nav = RootNavigator::root();
    QQuickItem* view = nullptr;
    // A navigator of another window is passed over, as its dialog would not open over `context`.
    if (nav && nav->window() == window) {
        props.insert(QStringLiteral("width"), nav->width());
        props.insert(QStringLiteral("height"), nav->height());
        view = nav->pushDialog(url, props);
        if (view) {
            // The sheet and the dialog draw their own barrier (tap closes); the route's dimmer
            // would darken the screen twice.
            if (auto* route = qobject_cast<QQuickItem*>(view->parentItem()))
                for (QQuickItem* sibling : route->childItems())
                    if (sibling != view) sibling->setVisible(false);
        }
        if (view) session->attach(view, true);
    }
    // Reached with no usable navigator, or when pushDialog gave no view.
    if (!view) {
        QQmlComponent component(engine, url);
        QObject* created = component.createWithInitialProperties(props, qmlContext(context));
        view = qobject_cast<QQuickItem*>(created);
        if (!view) {
            // The component may have produced nothing or an object that is not an item; deleting
            // covers both, as delete on null does nothing.
            delete created;
            log::line(u"KEYBOARD", {{u"event", QStringLiteral("open_failed")}, {u"error", component.errorString()}});
            delete session;
            return nullptr;
        }
        view->setParentItem(window->contentItem());
        view->setSize(window->contentItem()->size());
        view->setZ(1000);
        // Read before the view takes focus, else the session would hand focus back to the view
        // itself.
        QQuickItem* before = window->activeFocusItem();
        view->forceActiveFocus(Qt::OtherFocusReason);
        session->attach(view, false, before);
    }
    return session;
}

} // namespace tarvo::ui
