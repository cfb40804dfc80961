#include "app/LoadBeforeInput.h"

#include <QEvent>
#include <QQuickWindow>

namespace tarvo::app {

namespace {

// Loader.Loading: QQuickLoader's own header is private, so the loader is read by its properties.
constexpr int kLoaderLoading = 2;

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

} // namespace

LoadBeforeInput::LoadBeforeInput(QQuickItem* parent) : QQuickItem(parent) {}

LoadBeforeInput::~LoadBeforeInput() { watchWindow(nullptr); }

void LoadBeforeInput::setLoader(QQuickItem* loader) {
    if (m_loader == loader) return;
    m_loader = loader;
    Q_EMIT loaderChanged();
}

bool LoadBeforeInput::loading() const {
    return m_loader && m_loader->property("active").toBool() && m_loader->property("status").toInt() == kLoaderLoading;
}

bool LoadBeforeInput::finish() {
    if (!loading()) return false;
    // A Loader told to stop loading asynchronously while it loads completes its item at once,
    // the items made inside it too; later loads go between frames again.
    const QPointer<QQuickItem> loader(m_loader);
    loader->setProperty("asynchronous", false);
    if (loader) loader->setProperty("asynchronous", true);
    return true;
}

void LoadBeforeInput::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) watchWindow(data.window);
}

void LoadBeforeInput::watchWindow(QQuickWindow* window) {
    if (m_window == window) return;
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) m_window->installEventFilter(this);
}

bool LoadBeforeInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && isInput(event->type())) finish();
    return QQuickItem::eventFilter(watched, event);
}

} // namespace tarvo::app
