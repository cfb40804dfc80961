#include "features/recordings/pc/PcFiles.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace tarvo::recordings {

namespace {

// A stem must stay one harmless file-name part on every file system the folder may sit on.
constexpr qsizetype kStemMaxLength = 120;

bool keptInStem(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-' ||
           u == u'.';
}

} // namespace

QString recordingNamePrefix(const QString& title) {
    QString stem;
    stem.reserve(title.size());
    bool blank = false;
    for (const QChar c : title) {
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (!keptInStem(c)) continue;
        // A run of dots is one dot, and a stem never begins with one: no "..", no hidden files.
        if (c == u'.' && (stem.isEmpty() || (!blank && stem.endsWith(u'.')))) continue;
        if (blank && !stem.isEmpty()) stem += u' ';
        blank = false;
        stem += c;
    }
    if (stem.size() > kStemMaxLength) stem.truncate(kStemMaxLength);
    stem = stem.trimmed();
    return stem.isEmpty() ? QStringLiteral("Recording") : stem;
}

QString pcRecordingStamp(qint64 startAtMs) {
    return QDateTime::fromMSecsSinceEpoch(startAtMs).toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HHmm"));
}

QString pcPartName(const QString& title, qint64 startAtMs, int index) {
    QString name = recordingNamePrefix(title) + u'_' + pcRecordingStamp(startAtMs);
    if (index > 0) name += QStringLiteral("_part") + QString::number(index + 1);
    return name + QStringLiteral(".ts");
}

QString pcPartPath(const QString& folder, const QString& title, qint64 startAtMs, int index) {
    return pcJoinPath(folder, pcPartName(title, startAtMs, index));
}

QString pcNormaliseFolder(const QString& path) { return QDir::cleanPath(QDir::fromNativeSeparators(path)); }

QString pcJoinPath(const QString& folder, const QString& name) {
    const QString base = pcNormaliseFolder(folder);
    return base.endsWith(u'/') ? base + name : base + u'/' + name;
}

std::optional<QString> pcDefaultRecordingsFolder() {
    QString videos = qEnvironmentVariable("XDG_VIDEOS_DIR");
    if (!QDir::isAbsolutePath(videos)) videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty() || !QDir::isAbsolutePath(videos)) return std::nullopt;
    return pcJoinPath(videos, QStringLiteral("TarvoTV"));
}

bool pcIsInsideFolder(const QString& folder, const QString& path) {
    if (folder.trimmed().isEmpty()) return false;
    const QString base = pcNormaliseFolder(folder);
    const QString full = QDir::fromNativeSeparators(path);
    const QString head = base.endsWith(u'/') ? base : base + u'/';
    if (!full.startsWith(head)) return false;
    const QStringView rest = QStringView(full).mid(head.size());
    return !rest.isEmpty() && rest != u"." && rest != u".." && !rest.contains(u'/') && !rest.contains(u'\\');
}

bool pcIsHls(const QString& url) {
    QStringView address(url);
    if (const qsizetype q = address.indexOf(u'?'); q >= 0) address = address.left(q);
    if (const qsizetype h = address.indexOf(u'#'); h >= 0) address = address.left(h);
    return address.endsWith(u".m3u8", Qt::CaseInsensitive);
}

} // namespace tarvo::recordings
