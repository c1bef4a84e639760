#pragma once
// The SQLite side of the existing grid's digests: the range_digest aggregate a session offers, and
// (as Connection::TablePageDigests) a table's digests taken from the file's b-tree pages with the
// write-ahead log's committed frames over them.
#include <QSqlDatabase>

namespace db {

// Makes range_digest(width, number, v1, v2, ...) known to a SQLite session (see page_digests.cpp).
void RegisterRangeDigest(const QSqlDatabase& db);

} // namespace db
