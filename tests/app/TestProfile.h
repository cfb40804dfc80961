#pragma once

// The process-wide state a test of the whole program sets up before it starts one: a profile
// folder of its own, the store the language holder keeps, and (for a test that starts a second
// copy of the program) the program's own names.

#include "core/Preferences.h"
#include "core/i18n/LocaleController.h"
#include "core/theme/ThemeChoice.h"
#include "support/ProcessStore.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tarvo::test {

// The language holder lives for the process and keeps the store it first saw: the test program
// makes it on the process's store before any case (`processStore`). Call before setting the
// test's own store.
inline Preferences& pinnedStore() { return processStore(); }
inline void pinLanguageStore() {
    Preferences::setInstance(&pinnedStore());
    (void)i18n::LocaleController::instance();
}
// The palette holder lives for the process too: made here on the same long-lived store, which
// it returns (a start of the program reads its palette from there). Call before setting the
// test's own store.
inline Preferences& pinPaletteStore() {
    Preferences::setInstance(&pinnedStore());
    (void)theme::ThemeChoiceNotifier::instance();
    return pinnedStore();
}

// While it lives, the application and organisation names are the program's own, so a start in
// the test and a copy of the program share one profile; the names before come back after.
class ProgramNames {
public:
    ProgramNames()
        : m_application(QCoreApplication::applicationName()), m_organisation(QCoreApplication::organizationName()) {
        QCoreApplication::setApplicationName(QStringLiteral("TarvoTV"));
        QCoreApplication::setOrganizationName(QStringLiteral("TarvoTV"));
    }
    ~ProgramNames() {
        QCoreApplication::setApplicationName(m_application);
        QCoreApplication::setOrganizationName(m_organisation);
    }
    ProgramNames(const ProgramNames&) = delete;
    ProgramNames& operator=(const ProgramNames&) = delete;

private:
    QString m_application;
    QString m_organisation;
};

} // namespace tarvo::test
