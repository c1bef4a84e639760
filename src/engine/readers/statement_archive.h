#pragma once
// The kept (unposted) files to offer at a load, and the statement's archive once a Post has
// run: the archive copy, the rename and their boxes. The kept file's own name is in
// kept_file_names.h.
#include <QString>
#include <QStringList>

namespace mv {

// The unposted file to offer when the statement is loaded: its unposted file, or the newest
// of the names earlier versions chained on it (x.unp.unp, x.un9.unp ...) when one of those is
// newer; "" when there is none, it is empty or it is the statement itself.
QString NewerUnpostedFileOf(const QString& statementPath);
// Every unposted file to offer, newest first: the statement's own and each chained name that
// holds anything (never the statement itself).
QStringList UnpostedFilesToOffer(const QString& statementPath);
void ArchiveTrnFile();

} // namespace mv
