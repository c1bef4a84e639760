#pragma once
// Which statement transactions of a kept file the books hold whole as the record of a Post of
// them says: another user's save cannot reach this user's kept file, so her next load takes them
// out of it.
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace mv {

// One line of a kept file: the name of its statement transaction in the file (its owner and key),
// the key itself (texts and place) and its fields.
struct KeptTrnLine {
    QString name;
    QString key;
    QStringList fields;
};
// Of the lines' statement transactions, those the books hold whole as recorded, by name, with the
// one who posted them ("" when not known). A transaction is judged only where the record names
// that very one: by the statement's own ID, or (without one) by its texts and place where it is
// the only one of its look among the lines, or each of its like lines has a booking of its own. A
// record of another amount or day (a newer statement's) is no booking of it: it stays, the user's
// to decide on.
QHash<QString, QString> KeptTrnsBookedWhole(const std::vector<KeptTrnLine>& lines);

} // namespace mv
