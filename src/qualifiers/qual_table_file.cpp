#include "qualifiers/qual_table_file.h"

#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/folders.h"
#include "shell/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace mv {

QString QualTableFileName(const QString& entityName) {
    QString name = SafeFileName(entityName);
    for (QChar& c : name)
        if (c == QChar(0) || c < QChar(32)) c = u'_';
    bool dotsOnly = true;
    for (QChar c : name)
        if (c != u'.') dotsOnly = false;
    if (name.isEmpty())
        name = QStringLiteral("_");
    else if (dotsOnly)
        name.fill(u'_');
    return name + QStringLiteral(".aqt");
}

void GetQualTablePath(QString& path, QString& ownerName) {
    ownerName = EntityName;
    path = QDir(ProgramDir()).filePath(QualTableFileName(ownerName));
}

bool QualCellTextIsStorable(const QString& text) {
    for (QChar c : text)
        if (c == u';' || c == u'\r' || c == u'\n' || c == QChar(0)) return false;
    return true;
}

QString QualCellRefusedText(const QString& what, const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return what + QStringLiteral(":\r\n\t") + shown +
           QStringLiteral("\r\ncannot hold \";\" or a line break.");
}

QualTableRows ParseQualTableText(const QString& text) {
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    body.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    QualTableRows rows;
    int width = 0;
    for (const QString& line : body.split(QLatin1Char('\r'))) {
        if (line.isEmpty()) continue;
        QStringList cells = line.split(QLatin1Char(';'));
        if (cells.front().isEmpty()) continue;
        width = std::max(width, int(cells.size()));
        rows.push_back(std::move(cells));
    }
    for (QStringList& row : rows)
        while (row.size() < width)
            row.append(QString());
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
        const int c = a.front().compare(b.front(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.front() < b.front();
    });
    return rows;
}

QString QualTableText(const QualTableRows& rows) {
    QString text;
    for (const QStringList& row : rows) {
        text += row.join(QLatin1Char(';'));
        text += QLatin1Char('\r');
    }
    return text;
}

namespace {

// UTF-8 when the bytes are valid UTF-8, otherwise the Windows code page of older files.
QString DecodeQualFile(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid()) return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

int ErrorOfFile(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::NoError:
        return 0;
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return vb::errPermissionDenied;
    case QFileDevice::ResourceError:
        return vb::errDiskFull;
    default:
        return vb::errDeviceIO;
    }
}

QString FileErrorBox(const QString& first, const QString& path, int number, const QString& description) {
    return first + QStringLiteral("\r\n") + path + QStringLiteral("\r\nError:") + vb::Str(number) +
           QStringLiteral("\r\n") + (description.isEmpty() ? vb::ErrorDescription(number) : description);
}

} // namespace

int ReadQualTableFile(const QString& path, QualTableRows& rows, QString* description) {
    rows.clear();
    if (!QFileInfo::exists(path)) return vb::errFileNotFound;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (description) *description = file.errorString();
        return ErrorOfFile(file.error());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (description) *description = file.errorString();
        return ErrorOfFile(file.error());
    }
    rows = ParseQualTableText(DecodeQualFile(bytes));
    return 0;
}

int WriteQualTableFile(const QString& path, const QualTableRows& rows, QString* description) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (description) *description = file.errorString();
        return ErrorOfFile(file.error());
    }
    const QByteArray bytes = QualTableText(rows).toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (description) *description = file.errorString();
        const int number = ErrorOfFile(file.error());
        return number ? number : vb::errDeviceIO;
    }
    return 0;
}

bool LoadQualTableRows(const QString& path, QualTableRows& rows) {
    QString description;
    const TrapOutcome outcome = RunTrapped(
        [&] {
            description.clear();
            const int number = ReadQualTableFile(path, rows, &description);
            return number == vb::errFileNotFound ? 0 : number;
        },
        [&](int number) {
            return FileErrorBox(QStringLiteral("Error Loading Data from Qualifier Table file:"), path, number,
                                description);
        });
    return outcome != TrapOutcome::Aborted;
}

bool SaveQualTableRows(const QString& path, const QualTableRows& rows, bool* written) {
    QString description;
    bool done = false;
    const TrapOutcome outcome = RunTrapped(
        [&] {
            description.clear();
            const int number = WriteQualTableFile(path, rows, &description);
            done = number == 0;
            return number;
        },
        [&](int number) {
            return FileErrorBox(QStringLiteral("Error Saving Data from Qualifier Table file:"), path, number,
                                description);
        });
    if (written) *written = done;
    return outcome != TrapOutcome::Aborted;
}

QString JoinRowQualifiers(const QStringList& row) {
    QStringList filled;
    for (int i = 1; i < row.size(); ++i)
        if (!row.at(i).isEmpty()) filled.append(row.at(i));
    return filled.join(QLatin1Char(';'));
}

} // namespace mv
