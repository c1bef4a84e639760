#pragma once
// The statement file's kept (unposted) file names, and the statement's archive once a Post has
// run: the archive copy, the rename and their boxes.
#include <QString>
#include <QStringList>

namespace mv {

// The statement's kept file (UnpostedFileNameOf the current statement file).
QString UnpostedFileName();
// The one unposted file of a statement: its base name (the name without its extension, or
// without every ".unp" and ".un9" an unposted file or its archive carries) followed by
// ".unp". The statement, its archive, its unposted file and that file's archive all keep
// their rows there, so the work left on a statement is always found in one place.
QString UnpostedFileNameOf(const QString& statementPath);
// The unposted file to offer when the statement is loaded: its unposted file, or the newest
// of the names earlier versions chained on it (x.unp.unp, x.un9.unp ...) when one of those is
// newer; "" when there is none, it is empty or it is the statement itself.
QString NewerUnpostedFileOf(const QString& statementPath);
// Every unposted file to offer, newest first: the statement's own and each chained name that
// holds anything (never the statement itself).
QStringList UnpostedFilesToOffer(const QString& statementPath);
void ArchiveTrnFile();

} // namespace mv
