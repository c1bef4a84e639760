#include "prices/price_update.h"

#include "data/core/data_files.h"
#include "download/broker_directory.h"
#include "platform/files/own_file.h"
#include "platform/files/shared_file.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "platform/vb/vb_text.h"
#include "prices/ofx_prices.h"
#include "prices/price_readers.h"
#include "prices/valuation_date.h"
#include "shell/files.h"
#include "shell/folders.h"
#include "shell/hourglass.h"
#include "shell/strings.h"
#include "ui/toolkit/list_box.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>

namespace mv {

namespace {

// Set once a conversion of the current load has replaced the price file; later conversions
// of the load append to it.
bool g_loadCreatedFile = false;

// Set by a conversion that read its input whole (its own error boxes said nothing): an update
// that then wrote nothing says so itself.
bool g_inputRead = false;

// A price file holds a line per security; anything near this size is some other file, and
// reading it into memory would only stall the program.
constexpr qint64 kPriceFileSizeLimit = qint64(256) * 1024 * 1024;

// A yymmdd (or ccyymmdd) number that names a day of the calendar.
bool IsCalendarDate(double date) {
    const long long n = std::llround(date);
    if (n <= 100 || double(n) != date) return false;
    long long year = n / 10000;
    if (year < 100) year += 2000;
    return QDate(int(year), int((n / 100) % 100), int(n % 100)).isValid();
}

// A double quote would end the line's quoted field early and shift every field after it.
QString QuoteSafe(QString text) {
    return text.replace(QLatin1Char('"'), QLatin1Char('\''));
}

// The reader's quoted description with any double quote inside it made harmless.
QString QuoteSafeTail(const QString& tail) {
    if (tail.size() < 2 || !tail.startsWith(QLatin1Char('"')) || !tail.endsWith(QLatin1Char('"'))) return tail;
    return QLatin1Char('"') + QuoteSafe(tail.mid(1, tail.size() - 2)) + QLatin1Char('"');
}

const std::array<PriceDataSource, PriceDataSourceCount + 1>& Sources() {
    static const std::array<PriceDataSource, PriceDataSourceCount + 1> rows = {{
        {},
        {},
        {},
        {},
        {},
        {QStringLiteral("IDC"), QStringLiteral("Interactive Data Corporation"), QStringLiteral(".PRN")},
        {QStringLiteral("CS"), QStringLiteral("Charles Schwab"), QStringLiteral(".PRI")},
        {QStringLiteral("MSPB"), QStringLiteral("Morgan Stanley (Prime Brokerage)"), QStringLiteral(".MVL")},
        {QStringLiteral("SB"), QStringLiteral("Smith Barney"), QStringLiteral(".PRI")},
        {QStringLiteral("MSPW"), QStringLiteral("Morgan Stanley"), QStringLiteral(".MVL")},
        {QStringLiteral("FU"), QStringLiteral("First Union"), QStringLiteral(".PSN")},
        {QStringLiteral("ML"), QStringLiteral("Merrill Lynch"), QStringLiteral(".QFX")},
        {QStringLiteral("OFX"), QStringLiteral("OFX"), QStringLiteral(".OFX")},
        {QStringLiteral("VG"), QStringLiteral("Vanguard"), QStringLiteral(".OFX")},
        {QStringLiteral("PRU"), QStringLiteral("Prudential"), QStringLiteral(".DAT")},
        {QStringLiteral("BS"), QStringLiteral("Bear Sterns"), QStringLiteral(".PRI")},
        {QStringLiteral("BofAPrivateBank"), QStringLiteral("Bank of America Private Bank"), QStringLiteral(".QFX")},
        {QStringLiteral("TA"), QStringLiteral("Trust Company of America"), QStringLiteral(".PRI")},
        {QStringLiteral("USB"), QStringLiteral("USBank"), QStringLiteral(".PRI")},
        {QStringLiteral("CSFB"), QStringLiteral("Credit Suisse/First Boston"), QStringLiteral(".PRI")},
        {QStringLiteral("BAA"), QStringLiteral("ByAllAccounts"), QStringLiteral(".CSV")},
    }};
    return rows;
}

enum class Layout { FixedColumns, Csv, Tab, Idc, Ofx };

Layout LayoutOf(const QString& code) {
    static const QStringList fixed = {"BS", "CS", "CSFB", "FU", "MSPB", "SB", "TA", "USB"};
    if (fixed.contains(code)) return Layout::FixedColumns;
    if (code == QLatin1String("BAA")) return Layout::Csv;
    if (code == QLatin1String("MSPW")) return Layout::Tab;
    if (code == QLatin1String("IDC")) return Layout::Idc;
    return Layout::Ofx;
}

// The run-time error number of a file that could not be written or read.
int FileErrorNumber(QFileDevice::FileError error, const QString& path) {
    switch (error) {
    case QFileDevice::PermissionsError:
        return vb::errPermissionDenied;
    case QFileDevice::ResourceError:
        return vb::errDiskFull;
    case QFileDevice::OpenError: {
        const QFileInfo info(path);
        if (!info.dir().exists()) return vb::errPathNotFound;
        // The file is written through a new file beside it: a folder the user may not write
        // refuses it as the file itself would.
        if (info.exists() && !info.isWritable()) return vb::errPermissionDenied;
        return QFileInfo(info.absolutePath()).isWritable() ? vb::errPathFileAccess : vb::errPermissionDenied;
    }
    default:
        return vb::errPathFileAccess;
    }
}

void PriceFileErrorBox(int number, const QString& path, const QString& detail = QString()) {
    vb::MsgBox(QStringLiteral("Error(") + vb::Str(number) + QStringLiteral(") in Access Price File:") +
                   kCrLf + path + (detail.isEmpty() ? QString() : kCrLf + kCrLf + detail),
               vb::vbOKOnly);
}

// Writes the new lines as the whole file, or after what it holds, through a temporary file
// in the same folder renamed over it: a failure leaves the old file as it was.
bool WritePriceFile(const QString& path, const QByteArray& lines, bool append) {
    // Never read or written through a link another account put where it may write.
    QByteArray content;
    if (append) {
        const files::OwnFileRead old = files::ReadOwnFile(path);
        if (!old.ok) {
            PriceFileErrorBox(old.refused ? vb::errPermissionDenied : vb::errDeviceIO, path,
                              old.refused ? old.error : QString());
            return false;
        }
        content = old.content;
    }
    content += lines;
    if (!files::WriteWholeFile(path, content)) {
        const QString planted = files::PlantedFileRefusal(path);
        PriceFileErrorBox(planted.isEmpty() ? FileErrorNumber(QFileDevice::OpenError, path) : vb::errPermissionDenied,
                          path, planted);
        return false;
    }
    return true;
}

} // namespace

std::function<void(const QString&)>& PriceStatusTextHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

void ShowStatusText(const QString& text) {
    if (auto& hook = PriceStatusTextHook()) hook(text);
}

std::function<void(const QStringList&, long)>& UnpricedListHook() {
    static std::function<void(const QStringList&, long)> hook = [](const QStringList& items, long count) {
        ShowListBoxInOrder(items, count);
    };
    return hook;
}

int FUNBIT(int value, int mask) {
    const qint16 v = qint16(value);
    const qint16 m = qint16(mask);
    // A mask of 0 has no bits to test.
    if (m == 0) return 0;
    return (v & m) / m;
}

PriceDataSource PriceDataSourceRow(int row) {
    return row >= 1 && row <= PriceDataSourceCount ? Sources()[size_t(row)] : PriceDataSource{};
}

int PriceDataSourceIndex(const QString& code) {
    if (code.isEmpty()) return 0;
    for (int row = 1; row <= PriceDataSourceCount; ++row)
        if (Sources()[size_t(row)].code == code) return row;
    return 0;
}

QString PriceUsageText(const QString& code) {
    QString text = QStringLiteral("Invalid Data Source:") + kCrLf + code + kCrLf + QStringLiteral("Use") +
                   kCrLf + QStringLiteral("    RUZODERA xx") + kCrLf;
    bool first = true;
    for (int row = 1; row <= PriceDataSourceCount; ++row) {
        const PriceDataSource& s = Sources()[size_t(row)];
        if (s.code.isEmpty()) continue;
        text += (first ? QStringLiteral("where xx = ") : QString(11, QLatin1Char(' '))) + s.code +
                QStringLiteral(" for ") + s.name + kCrLf;
        first = false;
    }
    return text;
}

QString PriceImportFilePath() {
    QString name = FSpec[49].isEmpty() ? QStringLiteral("APR2.PRN") : FSpec[49];
    if (IsBareFileName(name)) name = JoinPath(ProgramDir(), name);
    return LocalPath(name);
}

QString SignedNumberText(double value) {
    QString text = vb::Str(value);
    const int e = int(text.indexOf(QLatin1Char('e')));
    if (e >= 0) text[e] = QLatin1Char('E');
    return text;
}

QString PriceImportLine(const QString& symbol, double price, double date, int sourceIndex, const QString& tail) {
    const long long day = std::llround(date);
    QString dateText = QString::number(day);
    if (day >= 0 && dateText.size() < 6) dateText = dateText.rightJustified(6, QLatin1Char('0'));
    return QLatin1Char('"') + symbol + QStringLiteral("\",") + SignedNumberText(price) +
           QStringLiteral(" ,") + dateText + QLatin1Char(',') + vb::Str(sourceIndex) + QStringLiteral(" ,") +
           tail + kCrLf;
}

QStringList SplitPriceFileLines(const QByteArray& bytes) {
    QStringList lines;
    QString line;
    for (const char raw : bytes) {
        const int code = static_cast<unsigned char>(raw) & 0x7F;
        if (code == 13 || code == 10) {
            lines.append(line);
            line.clear();
        } else if (code != 0) {
            line += QChar(code);
        }
    }
    if (!line.isEmpty()) lines.append(line);
    return lines;
}

void BeginPriceLoad() {
    g_loadCreatedFile = false;
}

void UpdatePriceFile(const QString& firmCode, QString& valuationDate, const QString& statementPath, int appendFlag,
                     int& result) {
    if (appendFlag == 0) BeginPriceLoad();
    if (valuationDate.isEmpty()) {
        ShowStatusText(QStringLiteral("Enter Valuation Date"));
        EnterValuationDate(valuationDate);
        ShowStatusText(QString());
    }
    if (valuationDate.isEmpty()) return;

    if (!FileExists(LocalPath(statementPath))) {
        result = 1;
        ShowStatusText(QStringLiteral("No price file to update"));
        vb::MsgBox(QStringLiteral("No price file to update.") + kCrLf + statementPath, vb::vbOKOnly);
        return;
    }

    // The sources with a price-file layout of their own are known not to be OFX firms;
    // only a code nobody knows is asked about.
    QString code = firmCode;
    const int row = PriceDataSourceIndex(firmCode);
    const bool ofx = row > 0 ? LayoutOf(firmCode) == Layout::Ofx : IsOFXBroker(firmCode);
    if (ofx) {
        code = QStringLiteral("OFX");
        OFXPriceResize(0);
    }

    ShowStatusText(QStringLiteral("Updating price file from ") + statementPath + QStringLiteral("..."));
    HourglassOn();
    g_inputRead = false;
    ConvertPriceFile(code, valuationDate, statementPath, appendFlag, result);
    HourglassOff();
    if (result != 0) {
        ShowStatusText(QStringLiteral("Errors in updating price file"));
        // A file that gave no price line is not a success the user could mistake for one.
        if (g_inputRead)
            vb::MsgBox(QStringLiteral("No prices were written from file:") + kCrLf + statementPath + kCrLf +
                           QStringLiteral("Check that it is the price file of the firm chosen."),
                       vb::vbOKOnly);
    }
}

void ConvertPriceFile(const QString& sourceCode, QString& valuationDate, const QString& inputPath, int appendFlag,
                      int& result) {
    if (appendFlag == 0) BeginPriceLoad();
    const int sourceIndex = PriceDataSourceIndex(sourceCode);
    if (sourceIndex == 0) {
        vb::MsgBox(PriceUsageText(sourceCode), vb::vbOKOnly);
        result = 1;
        return;
    }
    const PriceDataSource source = Sources()[size_t(sourceIndex)];
    const Layout layout = LayoutOf(sourceCode);

    // IDC's file always has its fixed name in the current folder.
    const QString inputName = layout == Layout::Idc ? source.code + source.extension : inputPath;
    const QString localInput = LocalPath(inputName);
    QFile input(localInput);
    if (!input.exists()) {
        vb::MsgBox(source.name + QStringLiteral(" File:") + kCrLf + inputName + kCrLf +
                       QStringLiteral("does NOT exist(") + vb::Str(int(vb::errFileNotFound)) +
                       QStringLiteral(") "),
                   vb::vbOKOnly);
        result = 1;
        return;
    }
    if (input.size() > kPriceFileSizeLimit) {
        vb::MsgBox(source.name + QStringLiteral(" File:") + kCrLf + inputName + kCrLf +
                       QStringLiteral("is too large to be a price file (") +
                       QString::number((input.size() + 1048575) / 1048576) + QStringLiteral(" MB; at most ") +
                       QString::number(kPriceFileSizeLimit / 1048576) + QStringLiteral(" MB)."),
                   vb::vbOKOnly);
        result = 1;
        return;
    }
    QByteArray bytes;
    if (input.open(QIODevice::ReadOnly)) bytes = input.readAll();
    if (!input.isOpen() || input.error() != QFileDevice::NoError) {
        const int number = !input.isOpen() ? FileErrorNumber(input.error(), localInput) : int(vb::errDeviceIO);
        vb::MsgBox(vb::ErrorDescription(number) + QStringLiteral(" Error(") + vb::Str(number) +
                       QStringLiteral(") in ") + kCrLf + source.name + QStringLiteral(" File:") + kCrLf +
                       inputName,
                   vb::vbOKOnly);
        result = 1;
        return;
    }
    input.close();

    if (layout == Layout::Ofx) ResetOfxPriceReader();
    UnpricedSymbolList unpriced;
    QByteArray out;
    bool written = false;
    bool ofxRead = false;
    long counter = 0;
    QString symbol;
    QString extra;
    double price = 0;
    double date = 0;
    int dataFlag = 0;
    QString name;

    const auto writeLine = [&](const QString& tail) {
        out += PriceImportLine(symbol, price, date, sourceIndex, tail).toLatin1();
        written = true;
    };
    // A line is written only with a symbol, a price of zero or more and a real date; anything
    // else goes to the unpriced list. A line the reader already listed is never written too:
    // the list is what the suite does not get.
    const auto writeIfSound = [&](const QString& tail, const QString& what, bool reported) {
        if (reported) return;
        QString why;
        if (symbol.isEmpty() || symbol.contains(QLatin1Char('"')))
            why = QStringLiteral("Invalid Symbol ");
        else if (price < 0 || !std::isfinite(price))
            why = QStringLiteral("Invalid Price ");
        else if (!IsCalendarDate(date))
            why = QStringLiteral("Invalid Date ");
        if (why.isEmpty()) {
            writeLine(tail);
            return;
        }
        QString message = why + what;
        QString shown = symbol;
        ReportUnpricedSymbols(message, shown, inputName, unpriced);
    };

    const QStringList lines = SplitPriceFileLines(bytes);
    for (QString line : lines) {
        line = vb::LTrim(line);
        price = 0;
        if (line.isEmpty()) continue;
        if (layout == Layout::Ofx) {
            ReadOfxPrices(line, dataFlag, symbol, price, date, name);
            ofxRead = true;
            if (date > 0) valuationDate = YYMMDDToMMDDYY(date);
            continue;
        }
        int priceLine = 0;
        switch (layout) {
        case Layout::FixedColumns:
            priceLine = AcceptEveryLine(line);
            break;
        case Layout::Csv:
            priceLine = SkipSymbolHeader(line);
            break;
        case Layout::Tab:
            priceLine = SkipWarningLine(line);
            break;
        default:
            priceLine = IsIdcPriceRecord(line);
            break;
        }
        if (priceLine == 0) continue;
        if (layout != Layout::Idc) date = MMDDYYToYYMMDD(valuationDate);
        extra.clear();
        const long unpricedBefore = unpriced.count;
        switch (layout) {
        case Layout::FixedColumns:
            ReadFixedColumnPriceLine(inputName, line, symbol, price, date, extra, unpriced);
            break;
        case Layout::Csv:
            ReadCsvPriceLine(inputName, line, symbol, price, date, extra, unpriced);
            break;
        case Layout::Tab:
            ReadTabPriceLine(inputName, line, symbol, price, date, unpriced);
            break;
        default:
            ReadIdcPriceLine(inputName, line, symbol, price, date, unpriced);
            break;
        }
        writeIfSound(QuoteSafeTail(extra), line, unpriced.count != unpricedBefore);
        ++counter;
        ShowStatusText(QStringLiteral("Pricing ") + vb::Str(static_cast<long long>(counter)) +
                       QStringLiteral(" symbol ") + symbol);
        symbol.clear();
    }

    if (ofxRead) {
        const int n = OFXPriceCount();
        for (int k = 1; k <= n; ++k) {
            QString id;
            OFXPriceGet(k, id, symbol, price, date, name);
            // The table cannot tell a missing unit price from a zero one; neither is a
            // valuation the suite should import.
            if (price == 0) {
                QString message = QStringLiteral("Invalid Price ") + id + QLatin1Char(' ') + name;
                QString shown = symbol;
                ReportUnpricedSymbols(message, shown, inputName, unpriced);
            } else {
                writeIfSound(QLatin1Char('"') + QuoteSafe(name) + QLatin1Char('"'), id + QLatin1Char(' ') + name,
                             false);
            }
            ShowStatusText(QStringLiteral("Pricing ") + vb::Str(n) + QStringLiteral(" symbol ") + symbol);
            symbol.clear();
        }
    }

    g_inputRead = true;
    bool saved = true;
    if (written || !g_loadCreatedFile) {
        // The first lines of a load replace the file; a load's later lines follow them. A load
        // whose first file gives no line still empties it: the suite must not import the last
        // run's prices again as if they were this load's.
        const QString target = PriceImportFilePath();
        saved = WritePriceFile(target, out, g_loadCreatedFile);
        if (saved) g_loadCreatedFile = true;
        if (!saved) g_inputRead = false;
    }

    if (unpriced.hasEntries) {
        if (auto& show = UnpricedListHook()) show(unpriced.items, unpriced.count);
    }
    result = written && saved ? 0 : 1;
}

} // namespace mv
