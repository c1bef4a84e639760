/*
 * Supplies the report section names, read from the settings file on first use and then kept in
 * gNames for the whole process. SectionName is the gate that loads them; the list and the reverse
 * lookup go through it, so neither needs a load beforehand.
 */
#include "accounts/chart/report_sections.h"

#include "accounts/chart/format_types.h"

#include "shell/ini_settings.h"
#include <QStringList>

#include <array>

namespace mv {
namespace {

const char* const kDefaultNames[kReportSectionCount] = {
    " ",
    "Gross Margin",
    "Operating",
    "Investing",
    "Financing",
    "Non-Operating",
    "Draw",
    "Taxes",
    "Funding",
    "Inventory",
    "Income",
    "Principal",
    "Distributions from Income",
    "Distributions from Principal",
};

std::array<QString, kReportSectionCount> gNames;
bool gLoaded = false;

// Checks the subscript for both kDefaultNames and gNames, so it has to run before either is
// indexed.
void CheckSection(qint16 n) {
    if (n < 0 || n >= kReportSectionCount) throw ChartSubscriptError("report section out of range");
}

} // namespace

QString DefaultSectionName(qint16 n) {
    CheckSection(n);
    return QString::fromLatin1(kDefaultNames[n]);
}

void LoadSectionNames() {
    const QString file = QMIniPath();
    for (qint16 n = 0; n < kReportSectionCount; ++n) {
        QString name =
            GetIniDefault(QStringLiteral("Section"), QStringLiteral("Section") + QString::number(n),
                          DefaultSectionName(n), file);
        // An entry that is present but blank also falls back to the built-in name.
        gNames[n] = name.isEmpty() ? DefaultSectionName(n) : name;
    }
}

void ForgetSectionNames() {
    gLoaded = false;
}

QString SectionName(qint16 n) {
    CheckSection(n);
    if (!gLoaded) {
        LoadSectionNames();
        // Set after the load returns, so a load that throws is tried again on the next call.
        // LoadSectionNames called directly leaves the flag alone.
        gLoaded = true;
    }
    return gNames[n];
}

QString SectionList() {
    QStringList names;
    for (qint16 n = 0; n < kReportSectionCount; ++n)
        names << SectionName(n);
    return names.join(QLatin1Char('\t'));
}

qint16 SectionfromName(const QString& name) {
    // The loop starts at 0, so a result of 0 can mean a match with section 0 as well as no match.
    for (qint16 n = 0; n < kReportSectionCount; ++n)
        if (SectionName(n) == name) return n;
    return 0;
}

} // namespace mv
