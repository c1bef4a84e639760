#include "engine/unposted_file.h"

#include "engine/statement_readers.h"
#include "engine/trn_engine.h"
#include "engine/trn_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/hourglass.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mv {

QString RowToUnpostedLine(int row) {
    auto& g = ReviewGrid();
    g.SetRow(row);
    QString line;
    for (int col = 1; col <= 16; ++col) {
        QString text = EscapeUnpostedText(g.CellText(col, row));
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        line += QLatin1Char('"') + text + QLatin1Char('"');
        if (col < 16) line += QLatin1Char(',');
    }
    return line;
}

bool SaveUnposted(const QString& path) {
    auto& g = ReviewGrid();
    const int last = g.DataRowCnt();
    if (last == 0) {
        SetStatusText(QStringLiteral("No transactions to save."));
        return false;
    }
    HourglassOn();
    // UTF-8, so every text comes back as it was; the byte-order mark tells the loader so
    // (files written before it are Windows-1252 and have no escapes).
    QByteArray bytes;
    int count = 0;
    for (int row = 1; row <= last; ++row) {
        if (g.RowHiddenAt(row)) continue;
        bytes += RowToUnpostedLine(row).toUtf8() + "\r\n";
        ++count;
    }
    if (count > 0) bytes.prepend("\xEF\xBB\xBF");
    // An existing file that was empty, or a missing one, is not created for no lines.
    const QFileInfo info(path);
    const bool write = count > 0 || (info.exists() && info.size() > 0);
    bool saved = true;
    while (write) {
        QSaveFile file(path);
        QString error;
        // The rows of a statement are the household's: a new file is for its owner only (an
        // existing one keeps its mode).
        const bool opened = file.open(QIODevice::WriteOnly) &&
                            (info.exists() || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (opened && file.write(bytes) == bytes.size() && file.commit()) break;
        error = file.errorString();
        const int answer = AlertAbortRetryIgnore(
            QStringLiteral("Error:") + error + QStringLiteral(" ") + QString::number(vb::errPathFileAccess) +
            QStringLiteral("\r\n") + QStringLiteral("Saving unposted transaction file:") +
            QStringLiteral("\r\n") + path);
        if (answer != vb::vbRetry) {
            saved = false;
            break;
        }
    }
    HourglassOff();
    if (!saved) return false;
    SetStatusText(QStringLiteral("Saved Unposted Transactions to file:") + path + QStringLiteral(" with") +
                  SignColumnText(count) + QStringLiteral(" Transactions."));
    return true;
}

} // namespace mv
