#pragma once

// The state container and its cells.
//
// Screens and services reach shared state through named, lazily created cells held by one
// `Container`. A cell is declared once, globally, by a provider object that names it and says how
// to build it:
//
//     inline const tarvo::state::Provider<int> answerProvider{"answerProvider", [](Ref& ref) {
//         return ref.watch(baseProvider) * 2;      // depends on baseProvider
//     }};
//
// and the container creates its instance on first read:
//
//     container.read(answerProvider);             // builds, caches
//     container.set(baseProvider, 5);             // answerProvider is rebuilt on its next read
//
// Kinds (all built and read on the main thread):
//   Provider<T>           value cell, computed from the cells it watches
//   StateProvider<T>      a plain settable value (counters are StateProvider<int> bumped by 1)
//   FutureProvider<T>     an asynchronous value (AsyncValue<T>: loading, data or error) from a task
//   StreamProvider<T>     an asynchronous value fed by a source that pushes updates
//   NotifierProvider<N>   an object with operations; its state changes notify the watchers
//   Family<K, P>          one cell of provider kind P per key K (small value keys with == and <
//                         over all their fields)
//
// A builder watches a cell (dependency: rebuilt when it changes), reads one (no dependency) or
// selects a value derived from one (rebuilt only when that derived value changes). Rebuilding is
// lazy: a change marks the dependents dirty and notifies them (their `changed()` signal), and the
// next read builds again. `ref.onDispose` runs when a build is replaced, invalidated or the
// container is torn down; asynchronous builds check `ref.cancelled()` after each wait, and a
// cancelled build's `watch`, `read` and `select` throw `BuildCancelled` (its cells may be gone).
//
// Tests override a cell before its first read with `Container::overrideWith` / `overrideValue`.
// Cells are never discarded while the container lives: tearing the container down disposes them
// dependents first, along every cell a build watched, read or selected (also after a wait), and
// ends the builds still waiting in `awaitData` by resuming them with `BuildCancelled`.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <compare>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarvo::state {

class Container;
class CellBase;
class Ref;

// Thrown into an asynchronous builder whose build was overtaken, invalidated or torn down when it
// reaches a cell again; the cell drops the result of such a build anyway.
class BuildCancelled : public std::runtime_error {
public:
    BuildCancelled() : std::runtime_error("state cell build cancelled") {}
};

namespace detail {
// A coroutine suspended until a cell changes. Resumed at most once: by the change (from the event
// loop), by the end of its build, or by the container's tear-down.
struct PendingWait {
    std::coroutine_handle<> handle;
    QMetaObject::Connection connection;
    bool done{false};
    void resume() {
        if (done) return;
        done = true;
        QObject::disconnect(connection);
        handle.resume();
    }
};
} // namespace detail

// The state of an asynchronous cell.
template <typename T>
struct AsyncValue {
    enum class Status { Loading, Data, Error };
    Status status{Status::Loading};
    std::optional<T> data; // kept while reloading, so screens can show the previous value
    QString error;
    std::exception_ptr exception;

    [[nodiscard]] bool isLoading() const { return status == Status::Loading; }
    [[nodiscard]] bool hasData() const { return status == Status::Data; }
    [[nodiscard]] bool hasError() const { return status == Status::Error; }
    // The value when loaded, else nullptr.
    [[nodiscard]] const T* value() const { return status == Status::Data && data ? &*data : nullptr; }

    static AsyncValue loading(std::optional<T> previous = std::nullopt) {
        AsyncValue v;
        v.data = std::move(previous);
        return v;
    }
    static AsyncValue ofData(T value) {
        AsyncValue v;
        v.status = Status::Data;
        v.data = std::move(value);
        return v;
    }
    static AsyncValue ofError(QString message, std::exception_ptr e = nullptr) {
        AsyncValue v;
        v.status = Status::Error;
        v.error = std::move(message);
        v.exception = std::move(e);
        return v;
    }

    bool operator==(const AsyncValue& o) const requires std::equality_comparable<T> {
        return status == o.status && data == o.data && error == o.error;
    }
};

// Base of notifier cell objects: emit stateChanged() whenever the state that watchers see changes.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void stateChanged();
};

// One cell instance in a container; `changed()` fires when the cell's value may differ. Views never
// read cells: a screen state reads them in C++ and hands QML plain properties and models.
class CellBase : public QObject {
    Q_OBJECT
public:
    CellBase(Container& container, QString name);
    ~CellBase() override;

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] Container& container() const { return m_container; }

    // Throws the current value away; the next read builds it again.
    void invalidate();
    // Runs the dispose callbacks of the current build and forgets it (container tear-down).
    void dispose();

    // How many times the cell was built (tests and diagnostics).
    [[nodiscard]] int buildCount() const { return m_buildCount; }

Q_SIGNALS:
    void changed();

protected:
    friend class Ref;

    // Ensures the value is current: rebuilds when dirty. Throws on a dependency cycle.
    void ensureBuilt();
    virtual void rebuild(Ref& ref) = 0;
    // Marks dirty and notifies dependents (a dependency changed).
    void markDirty();
    // The value changed in place (state set, async completion, notifier state): notify.
    void notifyChanged();
    // True while the builder runs; a value produced then is simply the build's result.
    [[nodiscard]] bool building() const { return m_building; }

    std::shared_ptr<Ref> m_ref; // the current build's handle

private:
    void endBuild();

    Container& m_container;
    QString m_name;
    bool m_dirty{true};
    bool m_building{false};
    int m_buildCount{0};
};

template <typename K, typename P>
struct Family;

// The handle a builder gets: dependency tracking, dispose callbacks and cancellation of one build.
class Ref {
public:
    explicit Ref(CellBase& owner) : m_owner(&owner) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref();

    // Reads a cell and rebuilds the owner when it changes.
    template <typename P>
    decltype(auto) watch(const P& provider);
    // Reads a cell without depending on it.
    template <typename P>
    decltype(auto) read(const P& provider);
    // The same for one member of a family.
    template <typename K, typename P>
    decltype(auto) watch(const Family<K, P>& family, const K& key);
    template <typename K, typename P>
    decltype(auto) read(const Family<K, P>& family, const K& key);
    // Depends only on fn(value of provider): the owner is rebuilt when that result changes.
    template <typename P, typename Fn>
    auto select(const P& provider, Fn fn);

    void onDispose(std::function<void()> fn) { m_onDispose.push_back(std::move(fn)); }
    // True once this build was replaced, invalidated or torn down: asynchronous builders check it
    // after every wait and give up.
    [[nodiscard]] bool cancelled() const { return m_cancelled; }
    // Throws BuildCancelled once cancelled: the container may be gone by then.
    [[nodiscard]] Container& container() const;

private:
    friend class CellBase;
    friend struct CellChangeAwaiter;
    void depend(CellBase& cell);
    void dependOn(CellBase& cell, std::function<bool()> changedCheck);
    // Records that this build read `cell`, so tear-down disposes the owner before it.
    void noteRead(CellBase& cell);
    void throwIfCancelled() const;
    // A coroutine of this build waits for a cell; the end of the build wakes it.
    void addWait(const std::shared_ptr<detail::PendingWait>& wait);
    void cancel();

    CellBase* m_owner; // never used once cancelled: the cell may be gone
    bool m_cancelled{false};
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<std::function<void()>> m_onDispose;
    std::vector<std::weak_ptr<detail::PendingWait>> m_waits;
};

// ---- cell kinds -------------------------------------------------------------------------------

template <typename T>
class ValueCell : public CellBase {
public:
    using Builder = std::function<T(Ref&)>;
    ValueCell(Container& c, QString name, Builder b) : CellBase(c, std::move(name)), m_builder(std::move(b)) {}

    const T& get() {
        ensureBuilt();
        return *m_value;
    }

protected:
    void rebuild(Ref& ref) override { m_value.emplace(m_builder(ref)); }

    Builder m_builder;
    std::optional<T> m_value;
};

// A value cell that holders may also replace; its builder gives the starting value.
template <typename T>
class StateCell : public ValueCell<T> {
public:
    using Initial = typename ValueCell<T>::Builder;
    using ValueCell<T>::ValueCell;

    // Replaces the value; dependents are notified when it differs (always for non-comparable T).
    void set(T value) {
        this->ensureBuilt();
        if constexpr (std::equality_comparable<T>) {
            if (*this->m_value == value) return;
        }
        this->m_value = std::move(value);
        this->notifyChanged();
    }
    template <typename Fn>
    void update(Fn fn) {
        set(fn(this->get()));
    }
};

template <typename T>
class FutureCell : public CellBase {
public:
    using Builder = std::function<QCoro::Task<T>(std::shared_ptr<Ref>)>;
    FutureCell(Container& c, QString name, Builder b) : CellBase(c, std::move(name)), m_builder(std::move(b)) {}

    const AsyncValue<T>& get() {
        ensureBuilt();
        return m_state;
    }

protected:
    void rebuild(Ref& ref) override {
        m_state = AsyncValue<T>::loading(std::move(m_state.data));
        std::shared_ptr<Ref> handle = m_ref;
        (void)ref;
        run(handle);
    }

private:
    QCoro::Task<> runTask(std::shared_ptr<Ref> handle) {
        QPointer<CellBase> self(this);
        AsyncValue<T> result;
        try {
            QCoro::Task<T> building = m_builder(handle);
            result = AsyncValue<T>::ofData(co_await std::move(building));
        } catch (const std::exception& e) {
            result = AsyncValue<T>::ofError(QString::fromUtf8(e.what()), std::current_exception());
        } catch (...) {
            result = AsyncValue<T>::ofError(QStringLiteral("unknown error"), std::current_exception());
        }
        // An overtaken or disposed build never writes its result.
        if (!self || handle->cancelled()) co_return;
        m_state = std::move(result);
        if (!building()) notifyChanged();
    }
    void run(std::shared_ptr<Ref> handle) { runTask(std::move(handle)); }

    Builder m_builder;
    AsyncValue<T> m_state;
};

// Receives the values of a stream cell's source.
template <typename T>
class StreamSink {
public:
    StreamSink(QPointer<CellBase> cell, std::shared_ptr<Ref> ref, std::function<void(AsyncValue<T>)> apply)
        : m_cell(std::move(cell)), m_ref(std::move(ref)), m_apply(std::move(apply)) {}
    void push(T value) const {
        if (m_cell && !m_ref->cancelled()) m_apply(AsyncValue<T>::ofData(std::move(value)));
    }
    void fail(QString message) const {
        if (m_cell && !m_ref->cancelled()) m_apply(AsyncValue<T>::ofError(std::move(message)));
    }

private:
    QPointer<CellBase> m_cell;
    std::shared_ptr<Ref> m_ref;
    std::function<void(AsyncValue<T>)> m_apply;
};

template <typename T>
class StreamCell : public CellBase {
public:
    // The builder subscribes (keeping its subscription alive until ref.onDispose) and pushes values.
    using Builder = std::function<void(Ref&, StreamSink<T>)>;
    StreamCell(Container& c, QString name, Builder b) : CellBase(c, std::move(name)), m_builder(std::move(b)) {}

    const AsyncValue<T>& get() {
        ensureBuilt();
        return m_state;
    }

protected:
    void rebuild(Ref& ref) override {
        m_state = AsyncValue<T>::loading(std::move(m_state.data));
        QPointer<CellBase> self(this);
        m_builder(ref, StreamSink<T>(self, m_ref, [this](AsyncValue<T> v) {
                      m_state = std::move(v);
                      // A source that answers during the build needs no notification: the
                      // reader that started the build gets this value when it returns.
                      if (!building()) notifyChanged();
                  }));
    }

private:
    Builder m_builder;
    AsyncValue<T> m_state;
};

template <typename N>
class NotifierCell : public CellBase {
    static_assert(std::is_base_of_v<Notifier, N>, "notifier cells hold a tarvo::state::Notifier");

public:
    using Builder = std::function<std::unique_ptr<N>(Ref&)>;
    NotifierCell(Container& c, QString name, Builder b) : CellBase(c, std::move(name)), m_builder(std::move(b)) {}

    N& get() {
        ensureBuilt();
        return *m_object;
    }

protected:
    void rebuild(Ref& ref) override {
        m_object = m_builder(ref);
        QObject::connect(m_object.get(), &Notifier::stateChanged, this, [this] { notifyChanged(); });
        // The object goes with its build: a rebuild or tear-down deletes it.
        ref.onDispose([this] { m_object.reset(); });
    }

private:
    Builder m_builder;
    std::unique_ptr<N> m_object;
};

// ---- providers (cell declarations) ------------------------------------------------------------

template <typename T>
struct Provider {
    using Cell = ValueCell<T>;
    QString name;
    typename Cell::Builder build;
};

template <typename T>
struct StateProvider {
    using Cell = StateCell<T>;
    QString name;
    typename Cell::Initial build;
};

template <typename T>
struct FutureProvider {
    using Cell = FutureCell<T>;
    QString name;
    typename Cell::Builder build;
};

template <typename T>
struct StreamProvider {
    using Cell = StreamCell<T>;
    QString name;
    typename Cell::Builder build;
};

template <typename N>
struct NotifierProvider {
    using Cell = NotifierCell<N>;
    QString name;
    typename Cell::Builder build;
};

// One cell per key. `build(ref, key)` has the shape of P's builder plus the key.
template <typename K, typename P>
struct Family {
    QString name;
    std::function<decltype(std::declval<P>().build)(const K&)> make;
};

// ---- the container ----------------------------------------------------------------------------

class Container : public QObject {
    Q_OBJECT
public:
    explicit Container(QObject* parent = nullptr);
    // Disposes every cell after the cells that read it, then ends the builds still waiting.
    ~Container() override;

    template <typename P>
    typename P::Cell& cell(const P& provider) {
        const void* key = &provider;
        if (auto it = m_cells.find(key); it != m_cells.end()) return static_cast<typename P::Cell&>(*it->second);
        auto build = provider.build;
        if (auto o = m_overrides.find(key); o != m_overrides.end()) {
            build = *std::static_pointer_cast<decltype(provider.build)>(o->second);
        }
        auto made = std::make_unique<typename P::Cell>(*this, provider.name, std::move(build));
        auto& ref = *made;
        m_cells.emplace(key, std::move(made));
        return ref;
    }

    template <typename K, typename P>
    typename P::Cell& cell(const Family<K, P>& family, const K& key) {
        auto& members = familyMembers(family);
        if (auto it = members.find(key); it != members.end()) return static_cast<typename P::Cell&>(*it->second);
        auto made = std::make_unique<typename P::Cell>(*this, family.name, family.make(key));
        auto& ref = *made;
        members.emplace(key, std::move(made));
        return ref;
    }

    template <typename P>
    decltype(auto) read(const P& provider) {
        return cell(provider).get();
    }
    // Whether the cell was made already (a reader that must not start it asks first).
    template <typename P>
    [[nodiscard]] bool contains(const P& provider) const {
        return m_cells.count(&provider) > 0;
    }
    template <typename K, typename P>
    decltype(auto) read(const Family<K, P>& family, const K& key) {
        return cell(family, key).get();
    }

    template <typename T>
    void set(const StateProvider<T>& provider, T value) {
        cell(provider).set(std::move(value));
    }
    // Adds 1 to a counter cell.
    void bump(const StateProvider<int>& counter) {
        cell(counter).update([](int v) { return v + 1; });
    }

    template <typename P>
    void invalidate(const P& provider) {
        cell(provider).invalidate();
    }

    // Replaces a cell's builder; must come before the cell's first read.
    template <typename P>
    void overrideWith(const P& provider, decltype(provider.build) build) {
        if (m_cells.count(&provider)) throw std::logic_error("override after first read");
        m_overrides[&provider] = std::make_shared<decltype(provider.build)>(std::move(build));
    }
    template <typename T>
    void overrideValue(const StateProvider<T>& provider, T value) {
        overrideWith(provider, [value](Ref&) { return value; });
    }
    template <typename T>
    void overrideValue(const Provider<T>& provider, T value) {
        overrideWith(provider, [value](Ref&) { return value; });
    }

private:
    friend class CellBase;
    friend class Ref;
    friend struct CellChangeAwaiter;
    // Tear-down disposes a cell after every cell that read it; cells with no such edge between
    // them go in reverse order of their first completed build.
    void noteBuilt(CellBase* cell) { m_order.push_back(cell); }
    void noteRead(CellBase* dependency, CellBase* reader);
    void noteWait(const std::shared_ptr<detail::PendingWait>& wait);
    // Resumes a waiting coroutine on a later turn of the event loop (never inside a signal).
    void wakeLater(const std::shared_ptr<detail::PendingWait>& wait);
    void disposeAfterReaders(CellBase* cell, std::set<CellBase*>& disposed);

    template <typename K, typename P>
    std::map<K, std::unique_ptr<CellBase>>& familyMembers(const Family<K, P>& family) {
        auto& slot = m_families[&family];
        if (!slot) slot = std::make_shared<std::map<K, std::unique_ptr<CellBase>>>();
        return *std::static_pointer_cast<std::map<K, std::unique_ptr<CellBase>>>(slot);
    }

    std::map<const void*, std::unique_ptr<CellBase>> m_cells;
    std::map<const void*, std::shared_ptr<void>> m_families;
    std::map<const void*, std::shared_ptr<void>> m_overrides;
    std::vector<CellBase*> m_order;
    std::map<CellBase*, std::vector<CellBase*>> m_readers; // cell -> cells whose builds read it
    std::set<std::pair<CellBase*, CellBase*>> m_edges;     // (cell, reader) pairs already noted
    std::vector<std::weak_ptr<detail::PendingWait>> m_waits;
};

// ---- Ref templates ----------------------------------------------------------------------------

template <typename P>
decltype(auto) Ref::watch(const P& provider) {
    throwIfCancelled();
    auto& c = container().cell(provider);
    depend(c);
    return c.get();
}

template <typename P>
decltype(auto) Ref::read(const P& provider) {
    throwIfCancelled();
    auto& c = container().cell(provider);
    noteRead(c);
    return c.get();
}

template <typename K, typename P>
decltype(auto) Ref::watch(const Family<K, P>& family, const K& key) {
    throwIfCancelled();
    auto& c = container().cell(family, key);
    depend(c);
    return c.get();
}

template <typename K, typename P>
decltype(auto) Ref::read(const Family<K, P>& family, const K& key) {
    throwIfCancelled();
    auto& c = container().cell(family, key);
    noteRead(c);
    return c.get();
}

template <typename P, typename Fn>
auto Ref::select(const P& provider, Fn fn) {
    throwIfCancelled();
    auto& c = container().cell(provider);
    using S = std::decay_t<decltype(fn(c.get()))>;
    auto last = std::make_shared<S>(fn(c.get()));
    auto* cellPtr = &c;
    dependOn(c, [cellPtr, fn, last]() {
        S now = fn(cellPtr->get());
        if (now == *last) return false;
        *last = std::move(now);
        return true;
    });
    return *last;
}

// ---- awaiting another asynchronous cell -------------------------------------------------------

// Resumes (from the event loop, never inside a signal emission) after the cell's next change.
// When the waiting build ends first (overtaken, invalidated, torn down) it resumes as well and
// throws BuildCancelled, so the waiting frames unwind.
struct CellChangeAwaiter {
    std::shared_ptr<Ref> ref;
    QPointer<CellBase> cell;
    std::shared_ptr<detail::PendingWait> pending{};

    bool await_ready() const noexcept { return !cell || ref->cancelled(); }
    void await_suspend(std::coroutine_handle<> h) {
        Container* container = &cell->container();
        pending = std::make_shared<detail::PendingWait>();
        pending->handle = h;
        std::weak_ptr<detail::PendingWait> weak = pending;
        pending->connection = QObject::connect(cell.data(), &CellBase::changed, container, [weak, container] {
            if (auto w = weak.lock()) {
                QObject::disconnect(w->connection);
                container->wakeLater(w);
            }
        });
        container->noteWait(pending);
        ref->addWait(pending);
    }
    void await_resume() const {
        if (ref->cancelled() || !cell) throw BuildCancelled();
    }
};

namespace detail {
template <typename T>
QCoro::Task<T> awaitWatched(std::shared_ptr<Ref> ref, std::function<CellBase&()> cellOf,
                            std::function<const AsyncValue<T>&()> watchIt) {
    for (;;) {
        if (ref->cancelled()) throw BuildCancelled();
        auto& cell = cellOf();
        const auto& state = watchIt();
        if (state.hasData()) co_return *state.data;
        if (state.hasError()) {
            if (state.exception) std::rethrow_exception(state.exception);
            throw std::runtime_error(state.error.toStdString());
        }
        CellChangeAwaiter wait{ref, &cell};
        co_await wait;
    }
}
} // namespace detail

// Watches a future or stream cell and gives its data once it has some, or throws its error.
// A change of the watched cell overtakes the waiting build (it rebuilds its owner), so a build
// that had to wait ends with BuildCancelled and its rebuild finds the value at once.
template <typename P>
auto awaitData(std::shared_ptr<Ref> ref, const P& provider)
    -> QCoro::Task<std::decay_t<decltype(*std::declval<typename P::Cell&>().get().data)>> {
    using T = std::decay_t<decltype(*std::declval<typename P::Cell&>().get().data)>;
    Ref* r = ref.get();
    const P* p = &provider;
    return detail::awaitWatched<T>(
        std::move(ref), [r, p]() -> CellBase& { return r->container().cell(*p); },
        [r, p]() -> const AsyncValue<T>& { return r->watch(*p); });
}

// The same for one member of a family.
template <typename K, typename P>
auto awaitData(std::shared_ptr<Ref> ref, const Family<K, P>& family, K key)
    -> QCoro::Task<std::decay_t<decltype(*std::declval<typename P::Cell&>().get().data)>> {
    using T = std::decay_t<decltype(*std::declval<typename P::Cell&>().get().data)>;
    Ref* r = ref.get();
    const Family<K, P>* f = &family;
    return detail::awaitWatched<T>(
        std::move(ref), [r, f, key]() -> CellBase& { return r->container().cell(*f, key); },
        [r, f, key]() -> const AsyncValue<T>& { return r->watch(*f, key); });
}

} // namespace tarvo::state
