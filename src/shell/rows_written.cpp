#include "shell/rows_written.h"

#include "platform/files/process_lock.h"
#include "platform/files/writers.h"
#include "shell/folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace mv {

namespace {

constexpr int kSlots = 16;
constexpr int kRowsKept = 48;

struct Record {
    QString folder;
    std::unique_ptr<files::ProcessLock> lock;
    int slot = -1;
    QList<QByteArray> rows; // time, user and row, one a line, newest last
    bool flushPending = false;
    bool none = false; // no file could be taken in the folder: nothing is recorded there
};

Record& Mine() {
    static Record record;
    return record;
}

QString SlotName(const QString& folder, int n) {
    return QDir(folder).filePath(QStringLiteral(".maravel-writes-%1.lock").arg(n));
}

// This copy's record file, taken at its first write in the settings folder.
files::ProcessLock* Held() {
    Record& r = Mine();
    const QString folder = WindowsDir();
    if (folder.isEmpty()) return nullptr;
    if (r.folder == folder && (r.lock || r.none)) return r.lock.get();
    r.lock.reset();
    r.rows.clear();
    r.folder = folder;
    r.slot = -1;
    for (int n = 0; n < kSlots; ++n) {
        auto lock = std::make_unique<files::ProcessLock>(SlotName(folder, n));
        if (!lock->TryLock(0)) continue;
        r.lock = std::move(lock);
        r.slot = n;
        break;
    }
    r.none = !r.lock;
    return r.lock.get();
}

void Flush() {
    Record& r = Mine();
    r.flushPending = false;
    if (r.lock) r.lock->SetNotes(r.rows.join());
}

} // namespace

void NoteRowWritten(const QString& row) {
    if (row.isEmpty() || !Held()) return;
    Record& r = Mine();
    const QByteArray name = row.toUtf8();
    // A row written again is kept once, as last written.
    const QByteArray tail = '\t' + name + '\n';
    r.rows.removeIf([&](const QByteArray& line) { return line.endsWith(tail); });
    r.rows << "r\t" + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\t' +
                  files::ThisUser().toUtf8() + tail;
    while (r.rows.size() > kRowsKept)
        r.rows.removeFirst();
    // Written once the work in hand is done (a post writes many rows): another copy meets them
    // only once they are committed anyway.
    if (r.flushPending) return;
    if (!QCoreApplication::instance()) {
        Flush();
        return;
    }
    r.flushPending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { Flush(); });
}

QString CopyThatWroteRows(const QStringList& rows, qint64 since) {
    const QString folder = WindowsDir();
    if (folder.isEmpty() || rows.isEmpty()) return QString();
    QList<QByteArray> wanted;
    for (const QString& row : rows)
        if (!row.isEmpty()) wanted << row.toUtf8();
    const auto matches = [&](const QByteArray& row) {
        return std::any_of(wanted.begin(), wanted.end(), [&](const QByteArray& w) {
            return w.endsWith('|') ? row.startsWith(w) : row == w;
        });
    };
    const Record& mine = Mine();
    qint64 newest = -1;
    QString who;
    for (int n = 0; n < kSlots; ++n) {
        if (mine.lock && mine.folder == folder && n == mine.slot) continue;
        QFile f(SlotName(folder, n));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.read(1 << 16).split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() != 4 || fields[0] != "r" || !matches(fields[3])) continue;
            const qint64 at = fields[1].toLongLong();
            if (at > newest && at > since) {
                newest = at;
                who = QString::fromUtf8(fields[2]);
            }
        }
    }
    return who;
}

void ResetRowsWritten() {
    Record& r = Mine();
    r.lock.reset();
    r.rows.clear();
    r.folder.clear();
    r.slot = -1;
    r.none = false;
}

} // namespace mv
