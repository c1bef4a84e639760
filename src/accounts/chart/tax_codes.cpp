/*
 * Holds the built-in tax codes as fixed-position text and answers questions about them from a
 * table the caller owns. FillTaxCodeTable spreads the entries over the table by code number; the
 * other lookups cut the class digit, the form or the description out of an entry by position. The
 * descriptions offered for an account class are cut the same way as those TaxCodefromDesc
 * compares, so a chosen list item leads back to a code.
 */
#include "accounts/chart/tax_codes.h"

#include "accounts/chart/format_types.h"

#include <QStringList>

namespace mv {
namespace {

// The text has no separators. In "2SchADoctors & Dentists Exp" position 0 is the class digit 2,
// positions 1 to 4 are the form "SchA", and the description starts at position 5.
struct Entry {
    int code;
    const char* text; // class digit, form (4 characters), description
};

// The code, not the place in this list, decides the table element, so gaps such as 3 and 4 are
// allowed. Each code must lie in 0..128, as FillTaxCodeTable does not check it, and must be
// unique, since a later entry would overwrite an earlier one. An entry without a form needs its
// four blanks, or the description would be cut at the wrong place.
const Entry kEntries[] = {
    {0, "0    No Tax Effect"},
    {1, "11040Wages, Salaries, Tips"},
    {2, "11040401(k)-Wages & Salaries"},
    {5, "11040Refund-State Inc Taxes"},
    {7, "11040Alimony Received"},
    {8, "41040Sec 1231 Ord Gain/Loss"},
    {9, "41040Sec 1231 Capital Gain"},
    {10, "1    Capital Gains-Non Taxable"},
    {11, "11040IRA Non-Taxable Distrib"},
    {12, "11040Pensions Non-Tax Distrib"},
    {13, "11040Capital Gains-Short-term"},
    {14, "11040Capital Gains-Mid-term"},
    {15, "11040Capital Gains-Long-term"},
    {16, "11040Roth IRA Conversion Inc"},
    {17, "11040IRA Taxable Distribution"},
    {18, "11040Pensions & Annuities-Tax"},
    {19, "11040Rent Royalty Partnership"},
    {20, "2SchAMoving Exp-Selling"},
    {21, "11040Unemployment Compensat'n"},
    {22, "11040Other Taxable Income"},
    {23, "11040Social Security Income"},
    {24, "11040Gambling Winnings&Losses"},
    {25, "2SchAMoving Exp-Buying"},
    {26, "2SchAMoving Exp-Meals Househunt"},
    {27, "2SchAMoving Exp-Transportation"},
    {28, "2SchAMoving Exp-Travel&Lodging"},
    {29, "2SchAMoving Exp-Premove Travel"},
    {30, "2SchAMoving Exp-Temp Living"},
    {31, "2SchAMoving Exp-Meals dur Move"},
    {32, "41040Emp Bus Exp 100%-Adj Inc"},
    {33, "41040Emp Bus Exp 50%-Adj Inc"},
    {34, "31040IRA Account"},
    {35, "31040Keogh Account"},
    {36, "21040Penalty-Early Withdrawal"},
    {37, "21040Alimony Paid"},
    {38, "21040Other Adj to Income"},
    {40, "21040Medicare Tax-Withheld"},
    {41, "21040Political Contrb-Cred '86"},
    {42, "21040Child Care Exp-Credit"},
    {43, "21040Foreign Tax Pd-Tax Credit"},
    {44, "21040Gen Business Exp-Tax Credit"},
    {45, "21040Residentl Energy-Cred '85"},
    {46, "21040FIT-Estimated Payments"},
    {47, "21040FIT-Withheld"},
    {48, "21040Self Emp Tax-Est Payments"},
    {49, "21040FICA-Withheld"},
    {50, "2SchADoctors & Dentists Exp"},
    {51, "2SchAMedicine & Drugs Exp"},
    {52, "2SchAOther Medical Expenses"},
    {53, "2SchAMedical Transportation"},
    {54, "2SchAState & Local Income Tax"},
    {55, "2SchAReal Estate Taxes"},
    {56, "2SchAGeneral Sales Taxes '86"},
    {57, "2SchAOther Taxes-SchA"},
    {59, "2SchADeductible Mortgage Points"},
    {60, "2SchAOther Mortgage Interest Exp"},
    {61, "2SchAQualif Residence Interest"},
    {62, "2SchAInvestment Interest Exp"},
    {63, "2SchAPersonal Interest Exp '90"},
    {64, "2SchAOther Interest Exp '86"},
    {66, "2SchAContributions-Cash 30%"},
    {67, "2SchAContributions-Non Cash 30%"},
    {68, "2SchAContributions-Cash 50%"},
    {69, "2SchAContributions-Non Cash 50%"},
    {71, "2SchACasualty Losses"},
    {73, "2SchAUnion & Prof'l Dues"},
    {74, "2SchATax Preparation Fees"},
    {75, "2SchAMisc Deductions-Subject2%"},
    {76, "4SchAEmployee Bus Exp 50%-SchA"},
    {77, "4SchAEmployee Bus Exp100%-SchA"},
    {78, "2SchAMisc Deduct-Not Subject2%"},
    {81, "4PassActive R/E Rental-Pre86"},
    {82, "4PassActive R/E Rental-Post86"},
    {83, "3PassSusp Ded-Active R/E Rentl"},
    {84, "4PassPassive Activity-Pre86"},
    {85, "4PassPassive Activity-Post86"},
    {86, "3PassSuspended Deductions-Othr"},
    {88, "1SchBInterest Income-OID"},
    {89, "1SchBExcludable EE Bond Int"},
    {90, "2SchBQual Higher Education Exp"},
    {91, "1SchBInterest Inc-Fully Taxable"},
    {92, "1SchBInterest Inc-Exempt Fed"},
    {93, "1SchBInterest Inc-Exmpt Fed&St"},
    {94, "1SchBInterest Inc-Exempt State"},
    {95, "1SchBDividend Income"},
    {96, "1SchBDividend-Capitl Gain Dist"},
    {97, "1SchBDividend-Non-Taxable Dist"},
    {101, "1SchCGross Receipts or Sales"},
    {102, "1WorkIncome-Working Interest"},
    {103, "2WorkTaxes-Working Interest"},
    {104, "2WorkLease Operating Expenses"},
    {105, "2WorkIntangible Drilling Costs"},
    {106, "2WorkDepreciation-Working Int"},
    {107, "2WorkOverhead-Working Interest"},
    {110, "2SchCBus Deduction-Home Office"},
    {111, "2SchCBus Deduction-T&E 50%"},
    {112, "2SchCBus Deduction-T&E 100%"},
    {113, "2SchCBusiness Deductions-SchC"},
    {115, "1SchERent & Royalty Income"},
    {116, "2SchERent & Royalty Expenses"},
    {117, "2SchERent & Royalty Exp 50%"},
    {118, "4SchEPartnership Net Income"},
    {120, "4SchEEstates or Trusts Net Inc"},
    {121, "1SchEREMIC Income"},
    {122, "4SchES Corp Net Income"},
    {123, "1SchFFarm Income-Resale"},
    {124, "1SchFFarm Income-Raised"},
    {125, "2SchFFarm Deductions"},
    {126, "3    Roth IRA Plan"},
    {127, "3SchDAsset-Capital Gain/Loss"},
    {128, "3SchDAsset-Long Term Cap Gain"},
};

// Returns a reference into the caller's table, so the table must outlive its use. The range check
// stands in front of the subscript for both the description and the form.
const QString& EntryOf(qint16 code, const TaxCodeTable& table) {
    if (code < 0 || code >= kTaxCodeCount) throw ChartSubscriptError("tax code out of range");
    return table[code];
}

} // namespace

void FillTaxCodeTable(TaxCodeTable& table) {
    // Clearing first leaves the gaps between the codes empty even when a table is filled a second
    // time.
    for (auto& t : table)
        t.clear();
    for (const Entry& e : kEntries)
        table[e.code] = QString::fromLatin1(e.text);
}

QString TaxCodeDesc(qint16 code, const TaxCodeTable& table) {
    // Code 2 shows why position matters: "11040401(k)-Wages & Salaries" is digit 1, form 1040,
    // then "401(k)-Wages & Salaries". Code 26 has a description of 26 characters and comes out as
    // "Moving Exp-Meals Househun". An empty entry gives an empty text, because mid past the end
    // returns nothing.
    return EntryOf(code, table).mid(5, 25);
}

QString TaxCodeForm(qint16 code, const TaxCodeTable& table) {
    return EntryOf(code, table).mid(1, 4);
}

QString TaxCodeListforClass(qint16 accountClass, const TaxCodeTable& table) {
    QString valid;
    // The valid text is a set of class digits, not a number. Digit 0 is accepted for classes 0 to
    // 4. Code 118 has digit 4 and so is offered for both class 3 and class 4, while code 34 has
    // digit 3 and is offered for classes 0, 1 and 2.
    switch (accountClass) {
    case 0:
    case 1:
    case 2:
        valid = QStringLiteral("03");
        break;
    case 3:
        valid = QStringLiteral("014");
        break;
    case 4:
        valid = QStringLiteral("024");
        break;
    default:
        // Any other class gives an empty text, which means no choices.
        return QString();
    }
    QStringList items;
    for (qint16 code = 0; code < kTaxCodeCount; ++code) {
        const QString& entry = table[code];
        // The empty test must come first, because at(0) on an empty text is out of range.
        if (!entry.isEmpty() && valid.contains(entry.at(0))) items << TaxCodeDesc(code, table);
    }
    return items.join(QLatin1Char('\t'));
}

qint16 TaxCodefromDesc(const QString& desc, const TaxCodeTable& table) {
    // Compares with the description as cut to 25 characters, so an uncut longer description is not
    // found. The search runs upward from 0, which also serves as the result when nothing matches.
    for (qint16 code = 0; code < kTaxCodeCount; ++code)
        if (TaxCodeDesc(code, table) == desc) return code;
    return 0;
}

bool IsCapGainTaxCode(qint16 code) {
    // This is a fixed list, not a test of the entry's text: codes 9, 96, 127 and 128 also speak of
    // capital gain in their descriptions and give false.
    return code == 10 || code == 13 || code == 14 || code == 15;
}

} // namespace mv
