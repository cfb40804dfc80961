#pragma once

// Opening a connection: the connection set-up, the schema creation, every upgrade from earlier
// versions of the file and the steps that run at every opening.
//
// The whole opening (upgrade steps, opening steps and the new version, stored last) runs in one
// transaction: a failure or a killed process leaves the file exactly as it was, and the next
// opening starts again from the stored version.

#include "data/database/Connection.h"

#include <functional>
#include <stdexcept>

namespace tarvo::db::schema {

inline constexpr int kSchemaVersion = 17;

// The file was written by a newer version of the program. It is left exactly as it is: this
// version cannot know what the newer one keeps there, and marking it as ours would make the newer
// version skip its own upgrades.
class NewerSchemaError : public std::runtime_error {
public:
    explicit NewerSchemaError(int storedVersion);
    [[nodiscard]] int storedVersion() const { return m_stored; }

private:
    int m_stored;
};

// Called with the name of each step just before it runs ("create", "rebuild-v1", "v3" … "v17",
// "adopt-order", "before-open"). Throwing from it fails the opening at that point; tests use it to
// see which steps ran and to simulate an interrupted upgrade.
using StepHook = std::function<void(const QString& step)>;

// The connection settings applied to every raw opening of the file.
void setup(Connection& c);

// Brings the file to the current schema (see the file comment). Throws on failure, and
// NewerSchemaError, before anything is written, for a file of a later schema.
void open(Connection& c, const StepHook& hook = {});

// Pieces of the opening, exposed for tests and for the settings read that reseeds.
void createAllTables(Connection& c);
void seedDefaults(Connection& c);
void beforeOpen(Connection& c);
// The trigram index of the search index's names and the triggers that keep it in step.
void ensureSearchNames(Connection& c);
void addColumnIfMissing(Connection& c, const QString& table, const QString& column, const QString& type);
// Returns the number of lists rewritten. Never throws: a failure stops it and is logged.
int adoptLegacyOrder(Connection& c);

} // namespace tarvo::db::schema
