#pragma once
// Tax codes 0 to 128 of the chart rows (Tax_Code of COA and COAIdx): each entry is the tax
// class digit, the four-character form and the description, laid end to end; an unassigned
// code has the empty text. Each user keeps its own table.
#include <QString>

#include <array>

namespace mv {

inline constexpr int kTaxCodeCount = 129; // 0 to 128
using TaxCodeTable = std::array<QString, kTaxCodeCount>;

void FillTaxCodeTable(TaxCodeTable& table);
// Characters 6 to 30 of the entry (descriptions are shown cut to 25 characters); "" for an
// unassigned code. A code outside 0..128 throws ChartSubscriptError.
QString TaxCodeDesc(qint16 code, const TaxCodeTable& table);
// Characters 2 to 5 (four blanks when the entry has no form); "" for an unassigned code.
QString TaxCodeForm(qint16 code, const TaxCodeTable& table);
// The descriptions valid for an account class (0..4), in code order, joined by tabs.
QString TaxCodeListforClass(qint16 accountClass, const TaxCodeTable& table);
// The lowest code whose description equals the text exactly; 0 when none does.
qint16 TaxCodefromDesc(const QString& desc, const TaxCodeTable& table);
// The capital-gain codes 10, 13, 14 and 15.
bool IsCapGainTaxCode(qint16 code);

} // namespace mv
