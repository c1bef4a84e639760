/*
 * Moves the texts of an address between its database row and the caller, and links a payee to the
 * address it saves. In a row list, element 0 is not one of the texts, so fields[i] pairs with
 * element i + 1. Saving checks the right and the table, then either adds a new address or, inside
 * one transaction, checks the link, compares, writes and links. A failed step there rolls
 * everything back.
 */
#include "payees/address_record.h"

#include "data/core/row_image.h"

#include "data/core/sql_connection.h"
#include "data/transactions/address_table.h"
#include "data/transactions/payee_table.h"
#include "payees/payee_maintenance.h"
#include "payees/payee_record.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/globals.h"
#include "users/user_profiles.h"

#include <QStringList>

#include <algorithm>

namespace mv {

bool MayChangeAddresses() {
    return !NoPermission(CurUserChangeCol(), 228);
}

void ReadAdrRec(qint32 addressNo, AddressFields& fields) {
    AddressText text;
    for (int i = 0; i <= 21; ++i)
        text << QString();
    // Without a valid number or a table no query runs and found is 0, so the loop below blanks the
    // caller's old texts.
    const int found = addressNo > 0 && ADRTableExists() ? ADRSQLRead(addressNo, text) : 0;
    for (int i = 0; i < 14; ++i)
        fields[size_t(i)] = found > 0 ? text.value(i + 1) : QString();
}

bool SaveAdrRec(qint32& addressNo, qint32 payNo, const AddressFields& fields, const AddressFields* shown) {
    if (!MayChangeAddresses()) return false;
    if (!ADRTableExists()) {
        vb::MsgBox(QStringLiteral("Address Table does not exist."), vb::vbOKOnly);
        return false;
    }
    AddressText text;
    text << QString();
    for (const QString& f : fields)
        text << f;
    // The payee must still be live and linked to the address the window showed (none for a new
    // one): another user may have deleted or merged it, or linked it elsewhere, meanwhile.
    const qint32 shownNo = std::max<qint32>(addressNo, 0);
    // A new address has no stored texts to compare, so shown is not used; the number given back
    // tells success.
    if (addressNo <= 0) {
        addressNo = AddAddressLinkedTo(payNo, text);
        return addressNo > 0;
    }
    AddressLinkNow how = AddressLinkNow::Same;
    qint32 linked = 0;
    QStringList differs;
    db::Connection* conn = nullptr;
    try {
        CheckConnection();
        conn = &SQLConn();
        conn->BeginTrans();
        how = CheckAddressLinkInUnit(payNo, shownNo, linked);
        bool ok = how == AddressLinkNow::Same;
        // The address as stored now: the write goes over it.
        AddressText now;
        for (int i = 0; i <= 21; ++i)
            now << QString();
        RowImage image;
        if (ok) image = ADRSQLReadForWrite(addressNo, now);
        if (ok && shown) {
            // Only the fields typed are written, onto the address as stored now; each must still
            // hold what was shown (a Name the window filled in from the payee stood for none).
            for (int i = 0; i < 14; ++i) {
                // Outer blanks do not count as typing: "Elm St " against a shown "Elm St" is
                // untouched, and the text stored now is kept.
                const QString typed = vb::RTrim(fields[size_t(i)]).trimmed();
                const QString was = vb::RTrim((*shown)[size_t(i)]).trimmed();
                const QString stored = vb::RTrim(now.value(i + 1)).trimmed();
                if (typed == was) {
                    text[i + 1] = now.value(i + 1);
                    continue;
                }
                // Shown "10 Elm", typed "12 Elm", stored "11 Elm": the field is listed and the
                // whole save is refused.
                if (stored != was && !(i == 0 && stored.isEmpty()))
                    differs << QStringLiteral("Field ") + QString::number(i + 1) + QStringLiteral(": stored now ") +
                                   stored + QStringLiteral(", shown ") + was;
            }
            ok = differs.isEmpty();
        }
        // The order matters: a failed check stops the write, a failed write stops the link, and a
        // payee already linked to this address is not linked again.
        if (!ok || !ADRSQLWrite(image, addressNo, text) || (linked != addressNo && !LinkAddressInUnit(payNo, linked, addressNo, how))) {
            // Rolled back before the boxes, so the transaction does not stay open while a user
            // reads them.
            conn->RollbackTrans();
            ReportAddressLink(how, payNo, linked, shownNo);
            if (!differs.isEmpty())
                AlertInfo(QStringLiteral("The address of payee:\r\n     ") +
                          (CurPay.Pay_No == payNo
                               ? PayeeDisplayName(CurPay.Pay_Name, CurPay.Pay_For) + QLatin1Char(' ')
                               : QString()) +
                          ParenNumber(payNo) + QStringLiteral("\r\n") + ChangedSinceReadWords() +
                          QStringLiteral("\r\n") + differs.join(QStringLiteral("\r\n")) +
                          QStringLiteral("\r\nNothing was changed."));
            return false;
        }
        conn->CommitTrans();
        return true;
    } catch (const db::DbError& e) {
        // The rollback can fail too, for example on a lost connection; that error is swallowed so
        // the first one is reported.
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
    // Keeps at least one element, and the next line lets an index into AdrNoList also serve
    // AdrPayNoList.
    if (AdrNoList.empty()) AdrNoList.assign(1, 0);
    if (AdrPayNoList.size() < AdrNoList.size()) AdrPayNoList.resize(AdrNoList.size(), 0);
}

int ADRtxttoCol(int index) {
    // Texts 9 and 10 swap columns, and 11 to 14 become 13 to 16, so columns 11 and 12 are not
    // produced. Index 0 gives 0 without the message.
    if (index >= 0 && index <= 8) return index;
    if (index == 9) return 10;
    if (index == 10) return 9;
    if (index >= 11 && index <= 14) return index + 2;
    vb::MsgBox(QStringLiteral("Undefined ADRtxttoCol") + vb::Str(index), vb::vbOKOnly);
    return 0;
}

} // namespace mv
