/*
 * Converts stored database values to typed values, and typed values to SQL text. The SQLGet
 * readers share the Read template, which fetches the field, deals with empty values and offers
 * Retry after an error, while a small converter does the work for each type. The OfValue functions
 * use the same conversions without a box, so their errors reach the caller. A table of remembered
 * dates links both directions: a full date that the packed form can't carry is kept by key when
 * read and used again when its text is written.
 */
#include "data/core/field_readers.h"

#include "data/core/db_version.h"
#include "data/core/sql_connection.h"

#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_date.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/numbers.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <optional>

namespace mv {

namespace {

// The text a stored value reads as: numbers with ".", dates month first.
QString ValueText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return vb::NumberText(v.toDouble());
    case QMetaType::QDate:
        return vb::FormatDate(v.toDate(), QStringLiteral("General Date")).value_or(QString());
    case QMetaType::QDateTime:
        return vb::FormatDateTime(v.toDateTime(), QStringLiteral("General Date")).value_or(QString());
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// A stored date or date text as a date and time; nullopt when it is not a date.
std::optional<QDateTime> ValueDate(const QVariant& v) {
    // Values that already are dates are taken first, then ISO text, and the general parser comes
    // last.
    if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) return QDateTime(v.toDate(), QTime(0, 0));
    const QString text = v.toString().trimmed();
    // Both engines hand dates back as ISO text ("2024-01-05" or "2024-01-05 10:30:00").
    QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
    if (!iso.isValid()) iso = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (iso.isValid()) return iso;
    // Saves the day when only the time is unreadable: "2024-01-05 99:99:99" becomes 5 January 2024
    // at midnight.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (date.isValid()) return QDateTime(date, QTime(0, 0));
    return vb::ParseDateTime(text);
}

// Zero isn't empty, and neither is text made only of spaces, which goes on to the converter and
// fails there if a number is wanted.
bool IsEmptyValue(const QVariant& v) {
    if (v.isNull()) return true;
    if (v.typeId() == QMetaType::QString) return v.toString().isEmpty();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().isEmpty();
    return false;
}

// Text is trimmed and must be a whole number text with "." as its decimal sign: " 12.5 " gives
// 12.5, while "12,5" raises a type mismatch. Empty text would fail as well, which is why the
// callers test IsEmptyValue first.
double NumberOf(const QVariant& v) {
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString text = ValueText(v).trimmed();
        d = text.toDouble(&ok);
    } else {
        d = v.toDouble(&ok);
    }
    if (!ok) throw db::DbError(vb::errTypeMismatch, vb::ErrorDescription(vb::errTypeMismatch));
    return d;
}

// Reads with the readers' box: Abort and Ignore give the empty value.
template <typename T>
T Read(const QString& field, RecordsetVar& rs, const QString& errorTail, T empty, bool testEmpty,
       const QString& noIndexText, const std::function<T(const QVariant&)>& convert) {
    // testEmpty governs more than this check: it also makes an empty recordset or an empty value
    // return the fallback before convert sees it.
    if (testEmpty && field.isEmpty()) {
        vb::MsgBox(noIndexText, vb::vbOKOnly);
        return empty;
    }
    // Only Retry goes round again, and each pass fetches the value from the recordset afresh.
    for (;;) {
        try {
            RequireRecordset(rs);
            if (testEmpty) {
                if (rs->RecordCount() == 0) return empty;
                const QVariant v = rs->Value(field);
                if (IsEmptyValue(v)) return empty;
                return convert(v);
            }
            // Here a null reaches convert, so converters used without testEmpty must handle it
            // themselves.
            return convert(rs->Value(field));
        } catch (const db::DbError& e) {
            // A lost unit of work is ended by its owner; its steps fail without a box.
            if (SQLConn().UnitLost()) return empty;
            // Errors thrown by convert are caught too, so an overflow or a type mismatch shows the
            // same box as a database error.
            const int answer = vb::MsgBox(ErrorBoxText(QStringLiteral("SQL Error"), e, errorTail + field),
                                          vb::vbAbortRetryIgnore);
            if (answer != vb::vbRetry) return empty;
        }
    }
}

// Dates up to and including midnight on 1 January 1900 read as no date. That covers the
// "1801-01-01" which SQLPackedDateText writes for a packed 0, so an absent date survives being
// written and read back.
const QDateTime& NoDateLimit() {
    static const QDateTime limit(QDate(1900, 1, 1), QTime(0, 0));
    return limit;
}
} // namespace

QString TextOfValue(const QVariant& v) {
    return IsEmptyValue(v) ? QString() : ValueText(v);
}

double DoubleOfValue(const QVariant& v) {
    return IsEmptyValue(v) ? 0.0 : NumberOf(v);
}

qint32 LongOfValue(const QVariant& v) {
    return IsEmptyValue(v) ? 0 : LongOrOverflow(NumberOf(v));
}

QString SQLGetText(const QString& field, RecordsetVar& rs) {
    return Read<QString>(field, rs, QStringLiteral("for field:"), QString(), true,
                         QStringLiteral("No SQL index for field"),
                         [](const QVariant& v) { return ValueText(v); });
}

double SQLGetDouble(const QString& field, RecordsetVar& rs) {
    return Read<double>(field, rs, QStringLiteral("for field:"), 0.0, true,
                        QStringLiteral("No SQL index for field"),
                        [](const QVariant& v) { return NumberOf(v); });
}

// Throws instead of cutting the value down. Under SQLGetLong, a stored 3000000000 therefore brings
// up the box, and any answer but Retry gives 0.
qint32 LongOrOverflow(double value) {
    bool overflow = false;
    const qint32 n = vb::CLng(value, &overflow);
    if (overflow) throw db::DbError(vb::errOverflow, vb::ErrorDescription(vb::errOverflow));
    return n;
}

qint16 IntOrOverflow(double value) {
    bool overflow = false;
    const qint16 n = vb::CInt(value, &overflow);
    if (overflow) throw db::DbError(vb::errOverflow, vb::ErrorDescription(vb::errOverflow));
    return n;
}

qint32 SQLGetLong(const QString& field, RecordsetVar& rs) {
    return Read<qint32>(field, rs, QStringLiteral("for field:"), 0, true,
                        QStringLiteral("No SQL index for field"),
                        [](const QVariant& v) { return LongOrOverflow(NumberOf(v)); });
}

qint16 SQLGetPackedDate(const QString& field, RecordsetVar& rs) {
    return Read<qint16>(field, rs, QStringLiteral("for date field:"), 0, true,
                        QStringLiteral("No SQL index for date field"), [](const QVariant& v) -> qint16 {
                            const auto date = ValueDate(v);
                            if (!date || *date <= NoDateLimit()) return 0;
                            // The time of day is lost here, as only the day is packed.
                            return DateToPacked(date->date());
                        });
}

QDate FullDateOfValue(const QVariant& v) {
    if (IsEmptyValue(v)) return QDate();
    // A plain "yyyy-MM-dd", as the tables keep dates, is read without the
    // local time a date and time needs (looking the time zone up for
    // every row of a long scan).
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        // Text of this shape that isn't a real date, such as "2024-02-30", falls through to the
        // general route below.
        if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
            const QDate plain = QDate::fromString(text, Qt::ISODate);
            // The shortcut must apply the same limit as the general route, or "1801-01-01" would
            // come back as a real date.
            if (plain.isValid()) return plain <= NoDateLimit().date() ? QDate() : plain;
        }
    }
    const auto date = ValueDate(v);
    if (!date || *date <= NoDateLimit()) return QDate();
    return date->date();
}

QDate SQLGetFullDate(const QString& field, RecordsetVar& rs) {
    return Read<QDate>(field, rs, QStringLiteral("for date field:"), QDate(), true,
                       QStringLiteral("No SQL index for date field"), FullDateOfValue);
}

double SQLGetDate(const QString& field, RecordsetVar& rs) {
    return Read<double>(field, rs, QStringLiteral("for date field: "), 0.0, true,
                        QStringLiteral("No SQL index for date field"), [](const QVariant& v) -> double {
                            const auto date = ValueDate(v);
                            if (!date || *date <= NoDateLimit()) return 0.0;
                            // Unlike the packed and full date readers, this one keeps the time:
                            // noon on 5 January 2024 gives 45296.5.
                            return vb::DateTimeToSerial(*date);
                        });
}

// Reads without the empty tests: a null becomes a 16-bit 0, while an empty text is returned as it
// is. Otherwise the result keeps the type of the stored value.
QVariant SQLGetValue(const QString& field, RecordsetVar& rs) {
    return Read<QVariant>(field, rs, QStringLiteral("for number field: "), QVariant(qint16(0)), false,
                          QString(), [](const QVariant& v) { return v.isNull() ? QVariant(qint16(0)) : v; });
}

QString SQLGetNumberText(const QString& field, RecordsetVar& rs) {
    return Read<QString>(field, rs, QStringLiteral("for number field: "), QString(), false, QString(),
                         [](const QVariant& v) { return v.isNull() ? QString() : ValueText(v); });
}

void ReadDBVersion(float& version) {
    // The recordset outlives the call, so every open here needs its matching close.
    static RecordsetVar rs;
    OpenTableRead(QStringLiteral("DBVersion"), rs);
    SQLQuery(QStringLiteral("SELECT * ") + QStringLiteral(" FROM ") + QStringLiteral("DBVersion"), rs);
    version = static_cast<float>(SQLGetDouble(QStringLiteral("VerNo"), rs));
    CloseTableRS(QStringLiteral("DBVersion"), rs);
}

QString SQLQuote(const QString& text) {
    // A NUL would end the statement early on SQLite: it never goes into SQL text.
    QString t = text;
    t.remove(QChar(0));
    // Doubling each quote keeps it inside the literal: O'Brien becomes 'O''Brien'.
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Meant for the assignments of an UPDATE. In a WHERE clause the "=NULL" form would match no row.
QString SQLSetText(const QString& column, const QString& text) {
    if (text.isEmpty()) return column + QStringLiteral("=NULL");
    return column + QLatin1Char('=') + SQLQuote(text);
}

QString SQLQuoteInt(qint16 value) {
    return QLatin1Char('\'') + QString::number(value) + QLatin1Char('\'');
}
QString SQLQuoteLong(qint32 value) {
    return QLatin1Char('\'') + QString::number(value) + QLatin1Char('\'');
}
QString SQLQuoteDouble(double value) {
    return QLatin1Char('\'') + vb::NumberText(value) + QLatin1Char('\'');
}
// Any value but 0 counts as true, so -1 also gives "1".
QString BoolDigit(int value) {
    return value != 0 ? QStringLiteral("1") : QStringLiteral("0");
}
QString SQLQuoteBool(int value) {
    return QLatin1Char('\'') + BoolDigit(value) + QLatin1Char('\'');
}

// Case is ignored but spaces aren't trimmed, so "yes" is true and " yes" is not. "-1" is also
// false, although BoolDigit turns the number -1 into "1".
bool IsTrueText(const QString& text) {
    const QString up = text.toUpper();
    return up == QLatin1String("TRUE") || up == QLatin1String("1") || up == QLatin1String("Y") ||
           up == QLatin1String("YES") || up == QLatin1String("ON");
}

// Drops the time of day. A serial of 0 gets no special treatment here, unlike a packed 0 in
// SQLPackedDateText.
QString SQLDateText(double serial) {
    return vb::SerialToDate(serial).toString(QStringLiteral("yyyy-MM-dd"));
}

QString SQLPackedDateText(qint16 packed) {
    if (packed == 0) return QStringLiteral("1801-01-01");
    // Each packed date's text is formed once: writes of many rows repeat the same few dates.
    static QHash<qint16, QString> known;
    if (auto it = known.constFind(packed); it != known.constEnd()) return *it;
    const QString text = PackedDateTextSafe(packed, QStringLiteral("yyyy-mm-dd")).trimmed();
    if (text.isEmpty()) return QStringLiteral("1801-01-01"); // a date that failed is tried again next time
    known.insert(packed, text);
    return text;
}

// If the stored date still packs to the same value, the packed date wasn't changed, and the full
// stored date is written back exactly. A different packed value means a new date, which then wins.
QString SQLPackedDateTextKeeping(qint16 packed, const QDate& stored) {
    if (packed != 0 && stored.isValid() && DateToPacked(stored) == packed)
        return stored.toString(QStringLiteral("yyyy-MM-dd"));
    return SQLPackedDateText(packed);
}

namespace {
QHash<QString, QDate>& StoredDates() {
    static QHash<QString, QDate> dates;
    return dates;
}
} // namespace

// Has to be called for later reads of the same key as well, or a date remembered earlier would
// outlive the value it came from.
void RememberStoredDate(const QString& key, qint16 packed, const QDate& stored) {
    // Only dates the packed form cannot carry are kept; any other read forgets the key.
    if (packed != 0 && stored.isValid() && PackedDateToDate(packed) != stored)
        StoredDates().insert(key, stored);
    else if (!StoredDates().isEmpty())
        StoredDates().remove(key);
}

// The key comes as a function so that its text is built only when it's needed, which in a long
// scan of ordinary dates is not at all.
qint16 SQLGetPackedDateKeeping(const QString& field, RecordsetVar& rs, const std::function<QString()>& key) {
    const QDate stored = SQLGetFullDate(field, rs);
    const qint16 packed = stored.isValid() ? DateToPacked(stored) : 0;
    // Once anything is remembered, ordinary dates must go through as well, because that is what
    // removes an outdated entry for the same key.
    if ((stored.isValid() && PackedDateToDate(packed) != stored) || AnyStoredDates())
        RememberStoredDate(key(), packed, stored);
    return packed;
}

bool AnyStoredDates() {
    return !StoredDates().isEmpty();
}

QString SQLPackedDateTextFor(const QString& key, qint16 packed) {
    const auto it = StoredDates().constFind(key);
    // With nothing remembered, the invalid date passed on leads to the plain packed text. A
    // remembered date is used only while it still packs to the given value.
    return SQLPackedDateTextKeeping(packed, it == StoredDates().constEnd() ? QDate() : *it);
}

} // namespace mv
