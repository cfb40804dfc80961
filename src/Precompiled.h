#pragma once

// The Qt and standard headers nearly every library file reads, compiled once for each group of
// libraries that share their flags (CMakeLists.txt, tarvo_pch) instead of parsed again in every
// batch of files and every meta-object file. What a library cannot see (Qt Quick below the views,
// simdjson outside the catalogue) is left out by __has_include. Files still include what they use.

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#if __has_include(<QQuickItem>)
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlprivate.h>
#endif

#if __has_include(<simdjson.h>)
#include <simdjson.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>
