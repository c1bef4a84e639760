#pragma once
// The name of a statement's kept (unposted) file.
#include <QString>

namespace mv {

// The statement's kept file (UnpostedFileNameOf the current statement file).
QString UnpostedFileName();
// The one unposted file of a statement: its base name (the name without its extension, or
// without every ".unp" and ".un9" an unposted file or its archive carries) followed by
// ".unp". The statement, its archive, its unposted file and that file's archive all keep
// their rows there, so the work left on a statement is always found in one place.
QString UnpostedFileNameOf(const QString& statementPath);

} // namespace mv
