/*
 * Decides whether an account number stands for the current brokerage account. IsCurrentAcctId has
 * ReadAcctIds fetch the account's stored id text from the options file, SplitAcctIds cut it into a
 * list counted from 1, and SameAcctNo try the ids in turn until one matches.
 */
#include "download/acct_ids.h"

#include "engine/readers/trn_loader.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/words.h"

namespace mv {

namespace {

// The numeric form of a normalised number: digits without leading zeros. Done on the digits
// themselves, so numbers of any length compare exactly.
QString NumericForm(const QString& normal) {
    if (normal.isEmpty()) return normal;
    for (QChar c : normal)
        if (!c.isDigit()) return normal;
    // Stops one digit short of the end, so "00123" gives "123" and "000" gives "0", not an empty
    // text.
    qsizetype i = 0;
    while (i + 1 < normal.size() && normal[i] == QLatin1Char('0'))
        ++i;
    return normal.mid(i);
}

} // namespace

bool SameAcctNo(const QString& a, const QString& b) {
    return NumericForm(NormalizeAcctNo(a)) == NumericForm(NormalizeAcctNo(b));
}

void SplitAcctIds(const QString& text, QStringList& ids, long& count) {
    count = 1;
    // CR LF is looked for first, so a comma within a CR LF list stays part of its id.
    if (text.contains(QStringLiteral("\r\n"))) {
        ParseDelim(text, count, ids, QStringLiteral("\r\n"));
        return;
    }
    if (text.contains(QLatin1Char(','))) {
        ParseDelim(text, count, ids, QStringLiteral(","));
        return;
    }
    // Makes sure ids[1] exists. Entries left from an earlier call stay beyond count, so callers
    // must read only up to count.
    while (ids.size() < 2)
        ids << QString();
    if (!text.isEmpty()) {
        ids[1] = text;
        count = 1;
    } else {
        ids[1] = QString();
        count = 0;
    }
}

void ReadAcctIds(const QString& brokerAcctNo, QStringList& ids, long& count) {
    QString stored;
    if (!OptionsFileName.isEmpty())
        stored = ReadIni(OptionsFilePath(), brokerAcctNo, QStringLiteral("Acctids"));
    stored = stored.left(255);
    while (stored.endsWith(QLatin1Char(' ')))
        stored.chop(1);
    SplitAcctIds(stored, ids, count);
    if (count == 0) {
        ids = QStringList{QString(), brokerAcctNo};
        count = 1;
    }
}

bool IsCurrentAcctId(const QString& acctId, const QString& brokerAcctNo) {
    QStringList ids;
    long count = 0;
    ReadAcctIds(brokerAcctNo, ids, count);
    for (long i = 1; i <= count && i < ids.size(); ++i)
        if (SameAcctNo(acctId, ids[int(i)])) return true;
    return false;
}

} // namespace mv
