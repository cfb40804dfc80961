#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <utility>

namespace tarvo::log {

// One line per event on standard output: "TAG key=value key=value".
// Values containing spaces are quoted. Every line passes through the installed filter
// (the credential scrubber, once the crash log is set up) before it is written.
using Field = std::pair<QStringView, QString>;

void line(QStringView tag, std::initializer_list<Field> fields);
void line(QStringView tag, const QString& text);

// Replaces the filter applied to every line before writing (nullptr: none).
void setFilter(std::function<QString(const QString&)> filter);
// Redirects output (tests capture lines here); nullptr restores standard output.
void setSink(std::function<void(const QString&)> sink);

QString format(QStringView tag, std::initializer_list<Field> fields);

// For a handler that swallows a failure and carries on with a neutral value: call it first
// thing inside `catch (...)`. Writes one line "CAUGHT where=… error=…" with the exception's
// text (scrubbed of logins and secrets; "unknown" for an exception that is no std::exception).
void caught(QStringView where);

} // namespace tarvo::log
