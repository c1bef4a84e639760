#include "engine/readers/kept_file_names.h"

#include "engine/rows/stmt_context.h"

namespace mv {

QString UnpostedFileName() {
    return UnpostedFileNameOf(GetTrnFileName());
}

namespace {

bool EndsWithUnpostedSuffix(const QString& name) {
    return name.endsWith(QStringLiteral(".unp"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".un9"), Qt::CaseInsensitive);
}

// The statement's name without its extension, or without every ".unp"/".un9" an unposted
// file (or the archive of one) carries.
QString StatementBaseName(const QString& f) {
    QString base = f;
    bool stripped = false;
    while (base.size() > 4 && EndsWithUnpostedSuffix(base)) {
        base.chop(4);
        stripped = true;
    }
    if (!stripped) base.chop(4);
    return base;
}

} // namespace

QString UnpostedFileNameOf(const QString& f) {
    if (f.isEmpty()) return QString();
    return StatementBaseName(f) + QStringLiteral(".unp");
}

} // namespace mv
