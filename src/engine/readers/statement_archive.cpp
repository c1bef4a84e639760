#include "engine/readers/statement_archive.h"
#include "engine/readers/kept_file_names.h"
#include "data/accounts/account_index.h"
#include "data/accounts/balances_table.h"
#include "data/core/posting_lock.h"
#include "data/core/sql_connection.h"
#include "data/core/sql_exec.h"
#include "data/transactions/record_wrappers.h"
#include "data/transactions/statement_bookings_table.h"
#include "data/transactions/transactions_table.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/readers/unposted_file.h"
#include "platform/db/db_error.h"
#include "platform/files/folder_share.h"
#include "platform/files/shared_file.h"
#include "platform/files/writers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/calendar.h"
#include "shell/globals.h"
#include "shell/hourglass.h"
#include "shell/strings.h"
#include <QDate>
#include <algorithm>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace mv {

QStringList UnpostedFilesToOffer(const QString& statementPath) {
    if (statementPath.isEmpty()) return {};
    const QFileInfo kept(UnpostedFileNameOf(statementPath));
    // Files an earlier version saved one ".unp" (or ".un9.unp") longer at each load and post
    // are offered too, newest first, until their work is in the one name: none is left behind
    // unoffered because a newer one exists. Names are compared literally: a statement's name may
    // hold characters that a folder listing's pattern would read as wildcards.
    const QString base = kept.fileName().chopped(4);
    const QRegularExpression chain(QLatin1Char('^') + QRegularExpression::escape(base) +
                                       QStringLiteral("(\\.un[p9])*\\.unp$"),
                                   QRegularExpression::CaseInsensitiveOption);
    const QString loaded = QFileInfo(statementPath).absoluteFilePath();
    QFileInfoList found;
    for (const QFileInfo& other : kept.absoluteDir().entryInfoList(QDir::Files))
        if (chain.match(other.fileName()).hasMatch() && other.size() > 0 && other.absoluteFilePath() != loaded &&
            KeptFileHoldsRows(other.filePath()))
            found << other;
    std::stable_sort(found.begin(), found.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    QStringList files;
    for (const QFileInfo& f : found)
        files << (f.fileName() == kept.fileName() ? kept.filePath() : f.absoluteFilePath());
    return files;
}

QString NewerUnpostedFileOf(const QString& statementPath) {
    return UnpostedFilesToOffer(statementPath).value(0);
}

namespace {

// The run-time error of a failed file step, as close as the file system tells it.
int FileStepError(const QString& source, const QString& target, bool renaming) {
    if (renaming && !QFileInfo::exists(source)) return vb::errFileNotFound;
    if (renaming && QFileInfo::exists(target)) return vb::errFileExists;
    const QFileInfo folder(QFileInfo(renaming ? target : source).absolutePath());
    if (!folder.exists()) return vb::errPathNotFound;
    if (!folder.isWritable()) return vb::errPermissionDenied;
    return vb::errPathFileAccess;
}

} // namespace

namespace {

bool SameBytes(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size()) return false;
    while (!fa.atEnd())
        if (fa.read(1 << 16) != fb.read(1 << 16)) return false;
    return true;
}

// The accounts a statement file names (an OFX or QFX statement's <ACCTID>s, in order); none for a
// file that names none.
QStringList StatementAccountIds(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression tag(QStringLiteral("<ACCTID>\\s*([^<\\r\\n]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList ids;
    const QString text = QString::fromLatin1(f.read(16 << 20));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QString id = it.next().captured(1).trimmed();
        if (!id.isEmpty() && !ids.contains(id)) ids << id;
    }
    return ids;
}

} // namespace

namespace {
void SetTrnFileNameTo(const QString& name) {
    int failed = 0;
    SetTrnFileName(name, failed);
    ShowTrnFileInCaption();
}

// The archive of a statement, as the lock file of its kept file records who made it.
const QString kArchivedPart = QStringLiteral("Archived");
} // namespace

void ArchiveTrnFile() {
    const QString old = GetTrnFileName();
    // Only an archive made since this window took the statement is the one met here.
    const qint64 setAt = GetTrnFileSetAt();
    if (old.isEmpty()) return;
    const QString archived = old.left(old.size() - 1) + QLatin1Char('9');
    if (archived == old) return;
    const auto pointAtArchive = [&] { SetTrnFileNameTo(archived); };
    if (old.endsWith(QStringLiteral(".unp"), Qt::CaseInsensitive)) {
        // A kept file is shared by the users of the downloads folder: its archive is a copy,
        // and the file itself stays for the save that follows, which keeps other users' rows.
        // The copy is as open as the kept file, and never goes over an earlier archive: the
        // next free name keeps the statement's name (every ".un9" names the same kept file).
        const files::FileRead kept = files::ReadSharedFile(old);
        if (!kept.ok || !kept.exists) return;
        for (QString name = archived; name.size() < archived.size() + 4 * 64; name += QStringLiteral(".un9")) {
            bool taken = false;
            if (files::WriteNewFile(name, kept.content, nullptr, QFile::permissions(old), &taken)) {
                SetTrnFileNameTo(name);
                return;
            }
            if (!taken) return;
        }
        return;
    }
    for (;;) {
        // The rename never replaces a file (Qt refuses an existing target, atomically on this
        // platform): an archive another copy made is never deleted or written over, and of two
        // copies archiving at once exactly one moves the statement.
        if (QFile::rename(old, archived)) {
            // Who archived it is recorded with the statement's kept file (its lock file), where a
            // copy that finds the archive made reads it.
            const QString kept = UnpostedFileNameOf(old);
            if (!kept.isEmpty()) {
                const files::SharedFileLock lock(kept, 0);
                if (lock.locked()) {
                    files::NoteWrittenUnderLock(kept);
                    files::NotePartWrittenUnderLock(kept, kArchivedPart);
                }
            }
            pointAtArchive();
            return;
        }
        const bool statementThere = QFileInfo::exists(old), archiveThere = QFileInfo::exists(archived);
        // Where the rows not posted are kept is said only when some are left.
        const auto keptWords = [] {
            const auto& g = ReviewGrid();
            for (int row = 1; row <= g.DataRowCnt(); ++row)
                if (RowGoesToUnposted(row))
                    return QString(kCrLf + kCrLf + QStringLiteral("The transactions not posted are kept beside it."));
            return QString();
        };
        if (!statementThere && archiveThere) {
            const QString kept = UnpostedFileNameOf(old);
            vb::MsgBox(QStringLiteral("This statement was archived already (") +
                           files::ByWhom(kept.isEmpty() ? QString()
                                                        : files::OtherPartWriterSince(kept, kArchivedPart, setAt)
                                                              .value_or(QString())) +
                           QStringLiteral("):") + kCrLf + archived + keptWords(),
                       vb::vbOKOnly | vb::vbInformation);
            pointAtArchive();
            return;
        }
        if (!statementThere) {
            vb::MsgBox(QStringLiteral("The statement file is no longer there, so it was not archived:") + kCrLf + old +
                           keptWords(),
                       vb::vbOKOnly | vb::vbInformation);
            return;
        }
        if (archiveThere) {
            // The same statement downloaded again: its archive already holds every byte of it,
            // so the download goes. It is moved aside first, so that a file put in its place
            // meanwhile is never the one removed.
            const QString aside = old + QStringLiteral(".archiving");
            if (QFile::rename(old, aside)) {
                if (SameBytes(aside, archived) && QFile::remove(aside)) {
                    pointAtArchive();
                    return;
                }
                if (!QFile::rename(aside, old)) {
                    // Something took the statement's name meanwhile: the statement keeps the
                    // name it has now, which the user is told.
                    vb::MsgBox(QStringLiteral("The statement could not be archived; it is kept as:") + kCrLf + aside,
                               vb::vbOKOnly | vb::vbExclamation);
                    return;
                }
            }
            // The same statement downloaded again (of the same accounts) is told as such; a file
            // of other accounts under the name is another statement.
            const QStringList ids = StatementAccountIds(old), archivedIds = StatementAccountIds(archived);
            const QString which =
                !ids.isEmpty() && ids == archivedIds
                    ? QStringLiteral(
                          "This statement was downloaded again after it was archived; the download "
                          "differs from its archive:")
                    : QStringLiteral("An archive of another statement of this name is there already:");
            vb::MsgBox(which + kCrLf + archived + kCrLf + kCrLf +
                           QStringLiteral("Both are kept; the statement was not archived:") + kCrLf + old,
                       vb::vbOKOnly | vb::vbInformation);
            return;
        }
        QString owner;
        const QString held = files::StickyFolderHolds(old, &owner);
        if (!held.isEmpty()) {
            // Another member's file in the household's sticky folder: only its owner may move
            // it. The rename is one step, so nothing is left half done whatever the answer.
            const int answer = vb::MsgBox(
                QStringLiteral("The statement file could not be archived:") + kCrLf + old + kCrLf + held + kCrLf +
                    kCrLf + QStringLiteral("Its transactions are posted. Ask ") + owner +
                    QStringLiteral(" (or an administrator) to rename it to") + kCrLf + archived + kCrLf +
                    QStringLiteral("and choose Retry. Abort or Ignore leaves it as it is: the next load of it "
                                   "shows its transactions as matched.") +
                    keptWords(),
                vb::vbAbortRetryIgnore | vb::vbExclamation | vb::vbDefaultButton2);
            if (answer != vb::vbRetry) return;
            continue;
        }
        const int error = FileStepError(old, archived, true);
        const int answer = vb::MsgBox(QStringLiteral("Error: ") + vb::ErrorDescription(error) + QLatin1Char(' ') +
                                          vb::Str(error) + kCrLf +
                                          QStringLiteral("while renaming Broker transaction file  from") + kCrLf +
                                          old + QStringLiteral(" to") + kCrLf + archived,
                                      vb::vbAbortRetryIgnore);
        if (answer != vb::vbRetry) return;
    }
}

} // namespace mv
