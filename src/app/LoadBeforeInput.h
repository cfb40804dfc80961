#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarvo::app {

// Makes an asynchronous Loader's page whole before the user acts on it. Such a loader makes its
// page in slices between frames, and while it does, Loaders, Repeaters and views inside the page
// make theirs the same way, so a page that is already shown may still lack the control a key or a
// click is meant for. A key press or a pointer press in the window while the loader is still
// making its page first finishes the making there and then; the press then reaches the page as
// it would had the page been made in one go. Nothing else is held up: without input the page
// keeps being made between frames.
class LoadBeforeInput : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* loader READ loader WRITE setLoader NOTIFY loaderChanged)
public:
    explicit LoadBeforeInput(QQuickItem* parent = nullptr);
    ~LoadBeforeInput() override;

    [[nodiscard]] QQuickItem* loader() const { return m_loader; }
    void setLoader(QQuickItem* loader);

    // Whether the loader is still making its page.
    [[nodiscard]] bool loading() const;
    // Finishes the page now; true when there was something left to make.
    bool finish();

Q_SIGNALS:
    void loaderChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);

    QPointer<QQuickItem> m_loader;
    QPointer<QQuickWindow> m_window;
};

} // namespace tarvo::app
