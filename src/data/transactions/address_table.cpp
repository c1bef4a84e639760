#include "data/transactions/address_table.h"

#include "data/core/field_readers.h"
#include "data/core/table_module.h"
#include "data/transactions/table_helpers.h"
#include "shell/strings.h"

namespace mv {

namespace {
const QString kTable = QStringLiteral("Address");
const char* const kColumns[] = {"Address_No", "Name",  "Company",    "Street", "Street2", "City",
                                "State",      "Zip",   "Country",    "Phone",  "Contact", "Misc1",
                                "Misc2",      "Misc3", "Misc4",      "Misc5",  "Misc6",   "Misc7",
                                "Misc8",      "Misc9", "Cell_Phone", "Tax_ID"};
constexpr int kLastColumn = 21;
constexpr int kLastText = 14;

TableModule& Module() {
    static TableModule module(kTable, ADRFieldName);
    return module;
}

QString KeyText(qint32 addressNo) {
    return QStringLiteral("Address_No = ") + QString::number(addressNo);
}

// Element i, or "" when a short array has none.
QString Element(const AddressText& address, int i) {
    return i < address.size() ? address.at(i) : QString();
}

void RequireRows(RecordsetVar& rs) {
    if (!rs)
        throw db::DbError(db::errObjectClosed,
                          QStringLiteral("Operation is not allowed when the object is closed."));
}
} // namespace

QString ADRFieldName(int index) {
    if (index >= 0 && index <= kLastColumn) return QString::fromLatin1(kColumns[index]);
    return InvalidFieldIndex(index, QStringLiteral(" for ADRFieldName$()"));
}

void ADROpenRead() {
    Module().OpenRead();
}
void ADRCloseRead() {
    Module().CloseRead();
}
void ADROpenWrite() {
    Module().OpenWrite();
}
void ADRCloseWrite() {
    Module().CloseWrite();
}

bool ADRTableExists() {
    return SQLTableExists(kTable);
}

int ADRSQLRead(qint32 addressNo, AddressText& address) {
    if (!ADRTableExists()) return 0;
    TableModule& m = Module();
    m.OpenRead();
    struct Closer {
        TableModule& m;
        ~Closer() { m.CloseRead(); }
    } closer{m};
    m.Query(SelectText(QStringLiteral("*"), kTable, KeyText(addressNo)));
    RequireRows(m.Rs());
    const long rows = m.Rs()->RecordCount();
    if (rows <= 0) return 0;
    while (address.size() <= kLastText)
        address << QString();
    for (int i = 1; i <= kLastText; ++i)
        address[i] = SQLGetText(ADRFieldName(i), m.Rs());
    return static_cast<int>(rows);
}

bool ADRSQLExist(qint32 addressNo) {
    TableModule& m = Module();
    m.OpenRead();
    struct Closer {
        TableModule& m;
        ~Closer() { m.CloseRead(); }
    } closer{m};
    m.Query(SelectText(QStringLiteral("*"), kTable, KeyText(addressNo)));
    RequireRows(m.Rs());
    return m.Rs()->RecordCount() > 0;
}

bool ADRSQLWrite(qint32 addressNo, const AddressText& address) {
    return ADRSQLExist(addressNo) ? ADRSQLUpdate(addressNo, address) : ADRSQLAdd(addressNo, address);
}

bool ADRSQLAdd(qint32 addressNo, const AddressText& address) {
    QStringList columns;
    for (int i = 0; i <= kLastText; ++i)
        columns << ADRFieldName(i);
    QStringList values{SQLQuoteLong(addressNo)};
    for (int i = 1; i <= kLastText; ++i)
        values << SQLQuote(NullsToBlanks(Element(address, i)).trimmed());
    InsertStyle style;
    style.blankBeforeColumns = false;
    style.valuesWord = QStringLiteral(" VALUES(");
    style.literalJoin = QStringLiteral(",");
    return Module().Write(InsertText(kTable, columns, values, style));
}

bool ADRSQLUpdate(qint32 addressNo, const AddressText& address) {
    QStringList items;
    for (int i = 1; i <= kLastText; ++i)
        // Untrimmed, but a NUL cannot travel inside an SQL text: it becomes a blank.
        items << ADRFieldName(i) + QLatin1Char('=') + SQLQuote(NullsToBlanks(Element(address, i)));
    return Module().Write(UpdateText(kTable, items, KeyText(addressNo)));
}

bool ADRSQLDelete(qint32 addressNo) {
    return Module().Write(DeleteText(kTable, KeyText(addressNo)));
}

qint32 MAXADRNo() {
    TableModule& m = Module();
    m.OpenRead();
    struct Closer {
        TableModule& m;
        ~Closer() { m.CloseRead(); }
    } closer{m};
    m.Query(QStringLiteral("SELECT MAX(") + ADRFieldName(0) + QStringLiteral(") ") +
            QStringLiteral(" FROM ") + kTable);
    return trn::FirstFieldLong(m.Rs());
}

qint32 NextADRNo() {
    return MAXADRNo() + 1;
}

} // namespace mv
