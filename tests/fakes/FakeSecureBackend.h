#pragma once

#include "core/SecureStorage.h"

#include <QMap>

namespace tarvo::test {

// A credential store whose answers the test chooses: working, not answering (a locked keyring)
// or missing altogether.
class FakeSecureBackend final : public SecureBackend {
public:
    enum class Mode { Working, NotAnswering, Missing };
    Mode mode{Mode::Working};
    QMap<QString, QString> values;
    int removals{0};
    int wipes{0};

    QCoro::Task<std::optional<QString>> read(QString key) override {
        check();
        if (!values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override {
        check();
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        check();
        ++removals;
        values.remove(key);
        co_return;
    }
    QCoro::Task<QMap<QString, QString>> readAll() override {
        check();
        // QCoro's co_return moves from an lvalue: hand back a copy, never the member itself.
        QMap<QString, QString> copy = values;
        co_return copy;
    }
    QCoro::Task<> deleteAll() override {
        check();
        ++wipes;
        values.clear();
        co_return;
    }

private:
    void check() const {
        if (mode == Mode::NotAnswering) throw SecureStoreError("the keyring is locked");
        if (mode == Mode::Missing) throw SecureStoreUnavailable("no keyring on this desktop");
    }
};

} // namespace tarvo::test
