/*
 * Builds a register's column captions as one fixed-width string in which each caption is found by
 * its position. BuildRegisterCaptions starts from a template and overwrites slots according to the
 * account code; the helpers replace whole pairs of amount words at the same positions.
 * DepColShortCaption reads the shared RegisterCaptions instead of a parameter, so that string must
 * be filled before the call.
 */
#include "payees/register_captions.h"

namespace mv {

QString RegisterCaptions;

namespace {

const QString kTemplate =
    QStringLiteral(" CHECK    CHARGE   DEPOSIT  MEMO     Chg DepCDM Change  Charge Deposit  chg dep");

// Writes the text from 1-based position p on; the caption's length never changes.
void WriteAt(QString& caption, int p, const QString& text) {
    // Text running past the end is dropped; the 24 characters written at position 56 exactly reach
    // the template's end at 79.
    for (int i = 0; i < text.size() && p - 1 + i < caption.size(); ++i)
        caption[p - 1 + i] = text.at(i);
}

// The journal kinds of the chart by account code.
bool IsCheckJnl(qint32 c) {
    return (c >= 102 && c <= 105) || c == 2504;
}
bool IsInvNoJnl(qint32 c) {
    return c == 2515 || c == 180;
}
bool IsRefNoJnl(qint32 c) {
    return c == 12510 || c == 12502 || c == 10110;
}
bool IsBankStyleJnl(qint32 c) {
    return (c >= 2504 && c <= 2510) || (c >= 102 && c <= 130);
}
bool IsCreditCardJnl(qint32 c) {
    return (c >= 10101 && c <= 10105) || c == 12501 || c == 10140;
}
bool IsLiabEquityCode(qint32 c) {
    return c >= 10000 && c <= 19999;
}
bool IsJEJnl(qint32 c) {
    return (c >= 2595 && c <= 2597) || (c >= 195 && c <= 197);
}

void DecreaseIncrease(QString& text) {
    WriteAt(text, 10, QStringLiteral(" DECREASE INCREASE"));
    WriteAt(text, 37, QStringLiteral("DecrIncrDI"));
    WriteAt(text, 56, QStringLiteral("DecreaseIncreasedecrincr"));
}

void IncreaseDecrease(QString& text) {
    WriteAt(text, 10, QStringLiteral(" INCREASE DECREASE"));
    WriteAt(text, 37, QStringLiteral("IncrDecrID"));
    WriteAt(text, 56, QStringLiteral("IncreaseDecreaseincrdecr"));
}

} // namespace

void SetEntryCaptions(QString& text) {
    WriteAt(text, 1, QStringLiteral(" ENTRY # "));
    WriteAt(text, 10, QStringLiteral(" CREDIT    DEBIT  "));
    WriteAt(text, 37, QStringLiteral("  Cr  DrCD"));
    WriteAt(text, 56, QStringLiteral("  Credit   Debitdr  cr  "));
}

void BuildRegisterCaptions(qint32 code, QString& text) {
    text = kTemplate;
    // Tested before the bank-style range, which also holds 102 to 105 and 2504: those codes get
    // Chk #, not ID.
    if (IsCheckJnl(code)) {
        WriteAt(text, 48, QStringLiteral(" Chk # "));
    } else if (IsInvNoJnl(code)) {
        WriteAt(text, 48, QStringLiteral(" Inv # "));
        WriteAt(text, 2, QStringLiteral("DECREASE"));
        DecreaseIncrease(text);
    } else if (IsRefNoJnl(code)) {
        WriteAt(text, 48, QStringLiteral(" Ref # "));
        WriteAt(text, 2, QStringLiteral("INCREASE"));
        IncreaseDecrease(text);
    } else {
        if (IsBankStyleJnl(code)) WriteAt(text, 48, QStringLiteral("  ID   "));
        // Must precede the 10000 to 19999 test, which these codes also meet: 10101 gets
        // Charge/Payment, not Increase/Decrease.
        if (IsCreditCardJnl(code)) {
            WriteAt(text, 48, QStringLiteral("  ID   "));
            WriteAt(text, 19, QStringLiteral(" PAYMENT "));
            WriteAt(text, 41, QStringLiteral("PymtCP"));
            WriteAt(text, 56, QStringLiteral("  Charge"));
            WriteAt(text, 64, QStringLiteral("Payment "));
            WriteAt(text, 76, QStringLiteral("pymt"));
        } else if (IsLiabEquityCode(code)) {
            IncreaseDecrease(text);
        } else {
            // Bank-style codes such as 110 keep the template's Charge and Deposit.
            if (!IsBankStyleJnl(code)) DecreaseIncrease(text);
            if (IsJEJnl(code)) {
                WriteAt(text, 48, QStringLiteral("  JE # "));
                // Overwrites the slots DecreaseIncrease has just filled, so it must run after it.
                SetEntryCaptions(text);
            }
        }
    }
}

QString DepColShortCaption() {
    // Positions 41 to 44 hold the second short caption: " Dep" gives "Dep", "Incr" stays whole,
    // and an empty string gives an empty result.
    QString s = RegisterCaptions.mid(40, 4);
    int i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

void AmountColCaptions(QString& first, QString& second) {
    first = QStringLiteral("Chg");
    second = QStringLiteral("Dep");
}

} // namespace mv
