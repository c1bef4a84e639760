#include "payees/address_record.h"

#include "data/core/sql_connection.h"
#include "data/transactions/address_table.h"
#include "data/transactions/payee_table.h"
#include "payees/payee_maintenance.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "users/user_profiles.h"

namespace mv {

bool MayChangeAddresses() {
    return !NoPermission(CurUserChangeCol(), 228);
}

void ReadAdrRec(qint32 addressNo, AddressFields& fields) {
    AddressText text;
    for (int i = 0; i <= 21; ++i)
        text << QString();
    const int found = addressNo > 0 && ADRTableExists() ? ADRSQLRead(addressNo, text) : 0;
    for (int i = 0; i < 14; ++i)
        fields[size_t(i)] = found > 0 ? text.value(i + 1) : QString();
}

bool SaveAdrRec(qint32& addressNo, qint32 payNo, const AddressFields& fields) {
    if (!MayChangeAddresses()) return false;
    if (!ADRTableExists()) {
        vb::MsgBox(QStringLiteral("Address Table does not exist."), vb::vbOKOnly);
        return false;
    }
    AddressText text;
    text << QString();
    for (const QString& f : fields)
        text << f;
    if (addressNo <= 0) {
        addressNo = ADRSQLAddNew(text, [payNo](qint32 n) { return PAYSQLUpdateAddressNo(payNo, n); });
        return addressNo > 0;
    }
    db::Connection* conn = nullptr;
    try {
        CheckConnection();
        conn = &SQLConn();
        conn->BeginTrans();
        if (!ADRSQLWrite(addressNo, text) || !PAYSQLUpdateAddressNo(payNo, addressNo)) {
            conn->RollbackTrans();
            return false;
        }
        conn->CommitTrans();
        return true;
    } catch (const db::DbError& e) {
        try {
            if (conn && conn->InTransaction()) conn->RollbackTrans();
        } catch (const db::DbError&) {
        }
        AlertExclaim(QStringLiteral("The address was not stored.\r\nError:") + vb::Str(e.Number()) +
                     QLatin1Char(' ') + e.Description());
        return false;
    }
}

void LoadAdrPayLists() {
    AdrNoList.assign(51, 0);
    AdrPayNoList.assign(51, 0);
    PAYSQLReadAddressed(AdrNoList, AdrPayNoList);
    if (AdrNoList.empty()) AdrNoList.assign(1, 0);
    if (AdrPayNoList.size() < AdrNoList.size()) AdrPayNoList.resize(AdrNoList.size(), 0);
}

int ADRtxttoCol(int index) {
    if (index >= 0 && index <= 8) return index;
    if (index == 9) return 10;
    if (index == 10) return 9;
    if (index >= 11 && index <= 14) return index + 2;
    vb::MsgBox(QStringLiteral("Undefined ADRtxttoCol") + vb::Str(index), vb::vbOKOnly);
    return 0;
}

} // namespace mv
