#pragma once
// Report sections 0 to 13 of the chart rows (Pass of COAIdx): the built-in names, renamed by
// the user's QM.INI ([Section] Section0 .. Section13), loaded once per run.
#include <QString>

namespace mv {

inline constexpr int kReportSectionCount = 14;

// The name of section n (loads the names on the first call of the run). n outside 0..13
// throws ChartSubscriptError.
QString SectionName(qint16 n);
QString DefaultSectionName(qint16 n);
void LoadSectionNames();
// The next SectionName reads QM.INI again (a new run; tests).
void ForgetSectionNames();
// The 14 names joined by tabs.
QString SectionList();
// The lowest n whose name equals the text exactly; 0 when none does.
qint16 SectionfromName(const QString& name);

} // namespace mv
