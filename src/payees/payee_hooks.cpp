#include "payees/payee_hooks.h"

#include "engine/core/engine_hooks.h"
#include "payees/payee_maintenance.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "platform/vb/vb_number.h"
#include "shell/strings.h"

namespace mv {

qint32 PayListPos = 0;

void InstallPayeeHooks() {
    auto& h = TrnEngineHooks();
    h.payFileOpen = [] {
        PAYFileOpen();
        // The index was (re)loaded by the engine: the payee lists are built anew.
        MarkPayeeListStale();
    };
    // A remembered or assigned payee names one payee exactly ("Name/For"): the prefix search
    // would take "Bank" for "Bank Charges".
    h.findPayeeByName = [](const QString& payee) -> int {
        const auto lookUp = [&payee]() -> qint32 {
            const qsizetype slash = payee.indexOf(QLatin1Char('/'));
            qint32 found = slash > 0 ? FindPayeeExact(payee.left(slash), payee.mid(slash + 1))
                                     : FindPayeeExact(payee, QString());
            if (found <= 0 && slash > 0) found = FindPayeeExact(payee, QString());
            return found;
        };
        qint32 position = lookUp();
        // The payee found must still have the name (another user may have renamed it).
        const auto storedIsNamed = [&payee] {
            const QString stored = PayeeDisplayName(CurPay.Pay_Name, CurPay.Pay_For).trimmed().toUpper();
            return stored == payee.trimmed().toUpper() || RTrim(CurPay.Pay_Name).trimmed().toUpper() == payee.trimmed().toUpper();
        };
        if (position > 0) {
            CurPay.LinesFlag = 1;
            ReadCurPayee();
        }
        // Another user may have added or renamed the payee since the index was read: read it
        // again when it changed, and look once more.
        if ((position <= 0 || !storedIsNamed()) && PayIndexChanged()) {
            ReloadPayIdx();
            position = lookUp();
            if (position > 0) {
                CurPay.LinesFlag = 1;
                ReadCurPayee();
            }
        }
        return position > 0 ? int(position) : 0;
    };
    h.currentPayeeNo = [] { return long(CurPay.Pay_No); };
    h.currentPayeeDisplayName = [] { return PayeeDisplayName(CurPay.Pay_Name, CurPay.Pay_For); };
    h.currentPayeeLines = [] {
        std::vector<std::pair<int, long>> lines;
        lines.reserve(kPayAELines);
        for (int i = 0; i < kPayAELines; ++i)
            lines.emplace_back(CurPay.Actions[size_t(i)], long(CurPay.Accounts[size_t(i)]));
        // Line 0 of a multiple distribution is the journal's own line: its account (the entity's
        // journal, put there by the read) is no account of the payee's rows.
        if (CurPay.MD == 1 && !lines.empty()) lines.front().second = 0;
        return lines;
    };
}

void RunPayeeMenuForBox(const QString& payeeBoxTag, qint16 menuCode, const QString& menuCaption) {
    CurPay.Pay_No = qint32(vb::Val(payeeBoxTag));
    RunPayeeMenu(menuCode, CaptionText(menuCaption));
}

} // namespace mv
