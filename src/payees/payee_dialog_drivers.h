#pragma once
// The drivers of the payee maintenance's Info for Name & Address and Periodic Transactions
// dialogs: each fills its window from the current payee and the values passed, shows it and
// hands back the window's result code and, when confirmed, the edited values. The windows
// themselves plug in through SetAdrInfoWindow and SetPerTransWindow (their module installs
// them); without one the driver answers 0 and changes nothing.
#include <QString>

#include <array>
#include <functional>

namespace mv {

// What the Info for Name & Address window is filled with and hands back.
struct AdrInfoForm {
    QString caption = QStringLiteral("Info for Name & Address");
    QString lblPayNam1, lblPayNam2;  // the payee headings
    QString lblAddressNo, lblAdrNo;  // the address line and the hidden number
    std::array<QString, 14> fields;  // txtAdrInfo(0..13)
    std::array<int, 14> maxLength{}; // per field
    QString fieldCountTag;           // " 14"
    int result = 0;                  // the tag of cmdAdrInfo(1) when it closed
};
// What the Periodic Transactions window is filled with and hands back.
struct PerTransForm {
    QString caption = QStringLiteral("Periodic Transactions");
    std::array<QString, 4> lblPerTrans; // headings 0..3
    QString txtDate, txtSetNum;         // text and tag at open; the texts when it closed
    qint16 howOften = 0;                // the selected option
    QString countText;                  // the count of a code that takes one
    qint16 howOftenNo = 1;              // GetHowOften of the window when it closed
    int result = 0;                     // the tag of cmdPerTrans(1) when it closed
};

using AdrInfoWindow = std::function<void(AdrInfoForm&)>;
using PerTransWindow = std::function<void(PerTransForm&)>;
void SetAdrInfoWindow(AdrInfoWindow window);
void SetPerTransWindow(PerTransWindow window);

// Fields 1..14 as elements 0..13.
void ShowAdrInfo(std::array<QString, 14>& fields, QString& caption, qint16& result, qint32 addressNo);
void ShowPerTrans(qint16& dueDate, qint16& setNo, qint16& howOften, qint16& howOftenNo, QString& caption,
                  qint16& result);
// " used by 3 Entities" when two or more Payee rows point to the address, else "".
QString AdrUsedByText(qint32 addressNo);
// The codes that take a count: 1, 2, 5, 6, 7.
bool HowOftenHasCount(qint16 code);

} // namespace mv
