#pragma once
// A folder the household's group may write (0770) with, beside it, a private file of the user
// (0600, outside that folder): the file another member would like to read or overwrite by
// planting a symbolic link to it under the name of one of the program's files.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace testsupport {

struct PlantedLink {
    explicit PlantedLink(const QByteArray& secretText = "[S]\r\nK=secret\r\n") : secretText(secretText) {
        shared = dir.filePath("shared");
        QDir().mkpath(shared);
        ::chmod(QFile::encodeName(shared).constData(), 0770);
        secret = dir.filePath("private.key");
        QFile f(secret);
        if (f.open(QIODevice::WriteOnly)) f.write(secretText);
        f.close();
        ::chmod(QFile::encodeName(secret).constData(), 0600);
    }
    // A link named name in the shared folder to the private file; its path.
    QString Plant(const QString& name) const {
        const QString path = shared + "/" + name;
        QFile::link(secret, path);
        return path;
    }
    // The private file holds what it held, with its mode, and the link is still a link.
    bool Untouched(const QString& link) const {
        QFile f(secret);
        struct stat st {}, ln {};
        return f.open(QIODevice::ReadOnly) && f.readAll() == secretText &&
               ::stat(QFile::encodeName(secret).constData(), &st) == 0 && (st.st_mode & 07777) == 0600 &&
               ::lstat(QFile::encodeName(link).constData(), &ln) == 0 && S_ISLNK(ln.st_mode);
    }

    QTemporaryDir dir;
    QByteArray secretText;
    QString shared;
    QString secret;
};

} // namespace testsupport
