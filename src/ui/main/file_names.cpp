/*
 * Maps a broker id and program code to the prefix and extension of that firm's files, and builds
 * dated file names, settings keys and dialog filters. One lookup serves two parallel tables, one
 * per program. The name builder and the date reader share the same date layouts, so a layout
 * changed in one must be changed in the other. The filter builders don't consult the tables: they
 * take prefix and extension as arguments and branch on the id themselves, so a new firm may need a
 * table row and a branch there. Remembered extensions are kept in the ini settings, not here.
 */
#include "ui/main/file_names.h"

#include "shell/date_texts.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"

#include <QDate>

namespace mv {

namespace {

// Shared by ReadFirmExt and SaveFirmExt, so that a saved extension is found again.
const QString kPricesSection = QStringLiteral("Maravel Prices");

struct FirmRow {
    const char* id;
    // Empty for a firm without dated names: FileNameForPrefix then returns an empty name.
    const char* prefix;
    // Includes the leading dot, because names are joined without adding one and the filters
    // compare against texts such as ".ofx".
    const char* ext;
};
// The firm table; "CS" takes its remembered extension before ".trn".
const FirmRow kFirms[] = {
    {"BofAPrivateBank", "", ".qfx"}, {"BS", "BS", ".trn"},   {"BAA", "BAATRX", ".csv"}, {"CS", "CS", ".trn"},
    {"CSFB", "FB", ".trn"},          {"ML", "ML", ".qfx"},   {"MSPB", "MS", ".trn"},    {"MSPW", "MS", ".trm"},
    {"OFX", "fx", ".ofx"},           {"PRU", "", ".ofx"},    {"QIF", "", ".qif"},       {"SB", "TR", ".trn"},
    {"TA", "TA", ".trn"},            {"USB", "USB", ".trn"}, {"VG", "", ".ofx"},        {"Wachovia", "", ".qfx"},
};

// The price program's table: the same firms with their price files.
const FirmRow kPriceFirms[] = {
    {"BofAPrivateBank", "", ".qfx"}, {"BS", "BS", ".pri"},   {"BAA", "BAAPRI", ".csv"}, {"CS", "CS", ".pri"},
    {"CSFB", "FB", ".pri"},          {"ML", "ML", ".qfx"},   {"MSPB", "MS", ".mvl"},    {"MSPW", "MS", ".prm"},
    {"OFX", "fx", ".ofx"},           {"PRU", "", ".ofx"},    {"QIF", "", ".qif"},       {"SB", "PR", ".pri"},
    {"TA", "TA", ".pri"},            {"USB", "USB", ".pri"}, {"VG", "", ".ofx"},        {"Wachovia", "", ".qfx"},
};

// Scans the table of the given program for an exact, case-sensitive id. Any code other than the
// price program's uses the transaction table. The result points into a constant table, so callers
// must not free it, and is null for an unknown id.
const FirmRow* FirmOf(const QString& id, int programCode = kTransactionProgramCode) {
    if (programCode == kPriceProgramCode) {
        for (const FirmRow& row : kPriceFirms)
            if (id == QLatin1String(row.id)) return &row;
        return nullptr;
    }
    for (const FirmRow& row : kFirms)
        if (id == QLatin1String(row.id)) return &row;
    return nullptr;
}

// Blank text is ruled out before parsing, so an empty conversion result counts as no date.
bool IsDate(const QString& text) {
    return !text.trimmed().isEmpty() && SystemParseDate(text).has_value();
}

// The filter of the QIF broker, or of a broker whose files are OFX or QFX.
QString QIFOrOFXFilter(const QString& id, const QString& name, const QString& ofx) {
    if (id == QLatin1String("QIF")) return QStringLiteral("QIF Files (*.qif)|*.qif");
    // Only the id "OFX" shows its own name; any other id that ends up here gets the general
    // wording.
    const QString shown = id == QLatin1String("OFX") ? name : QStringLiteral("(any other OFX/QFX broker)");
    return shown + QStringLiteral(" (*.ofx;*.qfx)|*.ofx;*.qfx|") + ofx + QStringLiteral("|QFX Files (*.qfx)|*.qfx");
}

// The item that offers every file of a price or transaction extension ("" for another one).
QString ExtensionFilter(const QString& ext) {
    // The leading "|" belongs to the item, so a caller can append the result as it is, and an
    // empty result adds no stray separator.
    if (ext == QLatin1String(".pri")) return QStringLiteral("|PRI Files (*.pri)|*.pri");
    if (ext == QLatin1String(".trn")) return QStringLiteral("|TRN Files (*.trn)|*.trn");
    return {};
}

} // namespace

// Must stay equal to the "BAA" prefix in kFirms, since FileNameForPrefix recognises the year-first
// layout by comparing prefixes, not ids. The same holds for the three functions below and their
// rows.
QString BAAFilePrefix() {
    return QStringLiteral("BAATRX");
}

QString SBFilePrefix() {
    return QStringLiteral("TR");
}

QString BAAPriceFilePrefix() {
    return QStringLiteral("BAAPRI");
}

QString SBPriceFilePrefix() {
    return QStringLiteral("PR");
}

QString FirmFilePrefix(const QString& brokerId) {
    return FirmFilePrefix(brokerId, kTransactionProgramCode);
}

QString FirmFileExt(const QString& brokerId, const QString& rememberedExt) {
    return FirmFileExt(brokerId, rememberedExt, kTransactionProgramCode);
}

QString FirmFilePrefix(const QString& brokerId, int programCode) {
    const FirmRow* row = FirmOf(brokerId, programCode);
    return row ? QString::fromLatin1(row->prefix) : QString();
}

QString FirmFileExt(const QString& brokerId, const QString& rememberedExt, int programCode) {
    // The remembered extension wins over the table for "CS" alone; with nothing remembered, the
    // table's own applies.
    if (brokerId == QLatin1String("CS") && !rememberedExt.isEmpty()) return rememberedExt;
    const FirmRow* row = FirmOf(brokerId, programCode);
    // An unknown broker is treated as an OFX one, whereas its prefix above comes back empty.
    return row ? QString::fromLatin1(row->ext) : QStringLiteral(".ofx");
}

// Gives "CSPriceExt" or "CSTranExt" for "CS", so the two programs remember their extensions
// separately.
QString FirmExtKey(const QString& brokerId, int programCode) {
    return brokerId + (programCode == 1 ? QStringLiteral("PriceExt") : QStringLiteral("TranExt"));
}

QString ReadFirmExt(const QString& brokerId, int programCode) {
    if (brokerId.isEmpty()) return QString();
    return ReadQMWinIni(kPricesSection, FirmExtKey(brokerId, programCode));
}

void SaveFirmExt(const QString& brokerId, int programCode, const QString& ext) {
    if (brokerId != QLatin1String("CS")) return;
    // Posted files end in "9" (see PostedFilePattern). Remembering one of these, or ".unp", would
    // make FirmFileExt offer it as the firm's normal extension next time.
    if (ext.endsWith(QLatin1Char('9')) || ext == QLatin1String(".unp")) return;
    WriteQMWinIni(kPricesSection, FirmExtKey(brokerId, programCode), ext);
}

QString FileNameForPrefix(const QString& prefix, const QString& mmddyy, const QString& ext) {
    if (mmddyy.size() != 6) return QString();
    if (ext.isEmpty() || prefix.isEmpty()) return QString();
    // Year first: "TR" with 031524 and ".trn" gives "TR240315.trn".
    if (prefix == SBFilePrefix() || prefix == SBPriceFilePrefix())
        return prefix + mmddyy.mid(4, 2) + mmddyy.left(4) + ext;
    // Four-digit year first: "BAATRX" with 031524 and ".csv" gives "BAATRX_20240315.csv".
    if (prefix == BAAFilePrefix() || prefix == BAAPriceFilePrefix())
        return prefix + QStringLiteral("_20") + mmddyy.mid(4, 2) + mmddyy.left(4) + ext;
    return prefix + mmddyy + ext;
}

QString DateFromFileName(const QString& path) {
    return DateFromFileName(path, kTransactionProgramCode);
}

QString DateFromFileName(const QString& path, int programCode) {
    const QLatin1String yearFirst(programCode == kPriceProgramCode ? "PR" : "TR");
    const auto n = path.size();
    if (n <= 4) return QString();
    // Cuts a dot and three letters, the length of every extension in the tables.
    const QString stem = path.left(n - 4);
    if (stem.size() > 9) {
        const QString last9 = stem.right(9);
        // Reads the "_20yymmdd" ending: "_20240315" yields yy 24, mm 03, dd 15. It is tried first
        // because the six-character reading below would take 240315 as month 24. An ending that is
        // no date falls through to that reading.
        if (last9.startsWith(QLatin1String("_20"))) {
            const QString yy = last9.mid(3, 2), mm = last9.mid(5, 2), dd = last9.mid(7, 2);
            if (IsDate(mm + QLatin1Char('/') + dd + QStringLiteral("/20") + yy))
                return MMDDYYToMonDY(mm + dd + yy);
        }
    }
    // A dashed date takes eight characters, as in 03-15-24, a plain one six, as in 031524. A
    // shorter stem matches neither size and gives an empty result.
    const QString tail = IsDashedMDY(stem) ? stem.right(8) : stem.right(6);
    QString result;
    if (tail.size() == 6) {
        // Twelve characters are two of prefix, six of date and four of extension, counted from the
        // end so that a folder in front doesn't matter. "TR240315.trn" has tail 240315, reordered
        // to 031524 before conversion. The length test keeps the start index from going negative.
        if (n >= 12 && path.mid(n - 12, 2).toUpper() == yearFirst)
            return MMDDYYToMonDY(tail.mid(2, 4) + tail.left(2));
        result = MMDDYYToMonDY(tail);
    } else if (tail.size() == 8) {
        result = MDYToMonDY(tail);
    } else {
        return QString();
    }
    return IsDate(result) ? result : QStringLiteral("*");
}

QString JoinFolderName(const QString& folder, const QString& name) {
    // A folder with both kinds of separator, or with neither, is joined with a backslash.
    const bool slashes = folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\'));
    const QChar sep = slashes ? QLatin1Char('/') : QLatin1Char('\\');
    return folder.endsWith(sep) ? folder + name : folder + sep + name;
}

QString FolderPartOf(const QString& path) {
    // Taking the later of the two positions handles paths with mixed separators; both are -1 when
    // there is none.
    const auto cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : path.left(cut + 1);
}

QString ExtensionOf(const QString& path) {
    const auto dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot);
}

QString PostedFilePattern(const QString& prefix, const QString& ext) {
    // Both posted forms are listed whichever of the two extensions was asked for, so posted OFX
    // and QFX files appear together.
    if (ext == QLatin1String(".ofx") || ext == QLatin1String(".qfx"))
        return prefix + QStringLiteral("*.of9;") + prefix + QStringLiteral("*.qf9");
    // The last letter of the extension becomes "9": prefix "BS" with ".trn" gives "BS*.tr9".
    return prefix + QLatin1Char('*') + ext.left(ext.size() - 1) + QLatin1Char('9');
}

QString PostedFilesFilter(const QString& prefix, const QString& ext) {
    QString f = QStringLiteral("Posted Files") + DialogFilterItem(PostedFilePattern(prefix, ext));
    // The second item widens the search to every firm's posted files; with an empty prefix it
    // would only repeat the first.
    if (!prefix.isEmpty())
        f += QStringLiteral("|Posted Files") + DialogFilterItem(PostedFilePattern(QString(), ext));
    return f;
}

QString OpenDialogFilter(const QString& id, const QString& name, const QString& prefix, const QString& ext) {
    // Asking for ".unp" changes both the firm's own pattern and the place of the unposted item in
    // the list.
    const bool unp = ext == QLatin1String(".unp");
    const QString ofx = QStringLiteral("OFX Files (*.ofx)|*.ofx");
    QString f;
    if (id == QLatin1String("BofAPrivateBank") || id == QLatin1String("ML") || id == QLatin1String("PRU") ||
        id == QLatin1String("Wachovia")) {
        f = name + DialogFilterItem(prefix + QLatin1Char('*') + ext) + QLatin1Char('|') + ofx;
    } else if (id == QLatin1String("BS") || id == QLatin1String("CSFB")) {
        f = name + DialogFilterItem(prefix + QLatin1Char('*') + (unp ? ext : QStringLiteral(".trn")));
    } else if (id == QLatin1String("BAA")) {
        f = name + DialogFilterItem(QStringLiteral("BAATRX*") + (unp ? ext : QStringLiteral(".csv")));
    } else if (id == QLatin1String("CS")) {
        // The extension is not used here except to detect ".unp": "CS*.trn" and "CS*.bak" are
        // offered together, whichever is remembered.
        f = name + DialogFilterItem(unp ? prefix + QStringLiteral("*.unp")
                                        : prefix + QStringLiteral("*.trn;") + prefix + QStringLiteral("*.bak"));
    } else if (id == QLatin1String("MSPW") || id == QLatin1String("SB") || id == QLatin1String("TA") ||
               id == QLatin1String("USB") || id == QLatin1String("VG")) {
        f = name + DialogFilterItem(prefix + QLatin1Char('*') + ext);
    } else {
        f = QIFOrOFXFilter(id, name, ofx);
    }
    f += ExtensionFilter(ext);
    // Unposted files lead the list when they were asked for; otherwise they are added near the
    // end, so the item appears once either way.
    if (unp) f = QStringLiteral("Unposted Files (*.unp)|*.unp|") + f;
    f += QLatin1Char('|') + PostedFilesFilter(prefix, ext);
    if (!unp) f += QStringLiteral("|Unposted Files (*.unp)|*.unp");
    f += QStringLiteral("|All Files (*.*)|*.*");
    return f;
}

QString OpenPriceDialogFilter(const QString& id, const QString& name, const QString& prefix, const QString& ext) {
    const QString ofx = QStringLiteral("OFX Files (*.ofx)|*.ofx");
    const QString dated = DialogFilterItem(prefix + QLatin1Char('*') + ext);
    QString f;
    if (id == QLatin1String("BofAPrivateBank") || id == QLatin1String("ML") || id == QLatin1String("PRU") ||
        id == QLatin1String("Wachovia")) {
        f = name + dated + QLatin1Char('|') + ofx;
    } else if (id == QLatin1String("BS") || id == QLatin1String("CSFB")) {
        // Unlike in the transaction filter, the patterns for "BS", "CSFB", "BAA" and "CS" stay the
        // same for every extension.
        f = name + DialogFilterItem(prefix + QStringLiteral("*.pri"));
    } else if (id == QLatin1String("BAA")) {
        f = name + DialogFilterItem(BAAPriceFilePrefix() + QStringLiteral("*.csv"));
    } else if (id == QLatin1String("CS")) {
        f = name + DialogFilterItem(prefix + QStringLiteral("*.pri;") + prefix + QStringLiteral("*.bap"));
    } else if (id == QLatin1String("MSPW") || id == QLatin1String("SB") || id == QLatin1String("TA") ||
               id == QLatin1String("USB") || id == QLatin1String("VG")) {
        f = name + dated;
    } else {
        f = QIFOrOFXFilter(id, name, ofx);
    }
    f += ExtensionFilter(ext);
    // The unposted item is offered only when ".unp" is asked for; there is no later fallback as in
    // OpenDialogFilter.
    if (ext == QLatin1String(".unp")) f = QStringLiteral("Unposted Files (*.unp)|*.unp|") + f;
    f += QLatin1Char('|') + PostedFilesFilter(prefix, ext);
    f += QStringLiteral("|All Files (*.*)|*.*");
    return f;
}

} // namespace mv
