// A seeded walk of price files in every layout: random plain, grouped, signed, blank and junk
// prices, each file converted as a load converts it. The walk's own oracle, built from the
// rules of prices (not from the readers), gives each line's price line, or its entry in the
// list of prices that could not be read; the price file and the list must be exactly that.
#include "data/core/data_files.h"
#include "platform/msgbox/msgbox.h"
#include "prices/ofx_prices.h"
#include "prices/price_update.h"
#include "support/scripted.h"
#include "ui/toolkit/list_box.h"
#include "qstring_print.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mv;

namespace {

// A price as a file writes it, and what the price file must show for it.
struct Price {
    QString text;      // as in the file
    bool number = false; // reads as one number
    bool negative = false;
    bool hasComma = false;
    QString shown;     // the number in a price line: a blank, digits, no zeros that say nothing
};

class Prices {
public:
    explicit Prices(QRandomGenerator& random) : m_random(random) {}
    int Pick(int n) { return int(m_random.bounded(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    QString Digits(int n, bool leadingNonZero) {
        QString d;
        for (int i = 0; i < n; ++i)
            d += QChar('0' + (i == 0 && leadingNonZero ? 1 + Pick(9) : Pick(10)));
        return d;
    }
    // A number: plain or with thousands separators, a sign or none, a decimal part or none.
    // Never zero, so its sign always counts.
    Price Number(bool grouped, int maxLength) {
        for (;;) {
            Price p;
            p.number = true;
            const int sign = Pick(10);
            const QString signText = sign < 7 ? "" : sign < 9 ? "+" : "-";
            p.negative = signText == "-";
            QString whole, wholeText;
            if (grouped) {
                whole = wholeText = Digits(1 + Pick(3), true);
                for (int g = 1 + Pick(2); g > 0; --g) {
                    const QString group = Digits(3, false);
                    whole += group;
                    wholeText += ',' + group;
                }
            } else if (Chance(85)) {
                whole = wholeText = Digits(1 + Pick(5), true);
            }
            QString fraction = Chance(60) || whole.isEmpty() ? Digits(1 + Pick(3), false) : QString();
            if (whole.isEmpty()) fraction = fraction.left(fraction.size() - 1) + QChar('1' + Pick(9));
            p.text = signText + wholeText + (fraction.isEmpty() ? (Chance(10) && !whole.isEmpty() ? "." : "") : "." + fraction);
            p.hasComma = p.text.contains(',');
            while (fraction.endsWith('0'))
                fraction.chop(1);
            p.shown = (p.negative ? "-" : " ") + whole + (fraction.isEmpty() ? QString() : "." + fraction);
            if (p.text.size() <= maxLength) return p;
        }
    }
    // A text that is no price: commas that are no thousands separators, two points, letters,
    // a sign alone, nothing.
    Price Junk(bool commas) {
        static const char* const withCommas[] = {"1,2", "12,34", "1234,567", "1,2345", ",123",
                                                 "1,,234", "1,234,", "1,234.5,6", "-1,23"};
        static const char* const without[] = {"1.2.3", "N/A", "12a", "", "-", "?", "12.3.4"};
        Price p;
        p.text = commas && Chance(50) ? withCommas[Pick(9)] : without[Pick(7)];
        p.hasComma = p.text.contains(',');
        return p;
    }
    Price Any(bool commas, int maxLength) {
        const int kind = Pick(10);
        if (kind < 4) return Number(false, maxLength);
        if (kind < 7 && commas) return Number(true, maxLength);
        return Junk(commas);
    }
    // A date of the years 2001 to 2025 as yymmdd.
    QString Yymmdd() {
        return QString("%1%2%3")
            .arg(1 + Pick(25), 2, 10, QChar('0'))
            .arg(1 + Pick(12), 2, 10, QChar('0'))
            .arg(1 + Pick(28), 2, 10, QChar('0'));
    }

private:
    QRandomGenerator& m_random;
};

struct Expected {
    QByteArray lines;
    QStringList listed;
};

class PriceWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        FSpec[49] = dir.filePath(QStringLiteral("APR2.PRN"));
        OFXPriceResize(0);
        ResetOfxPriceReader();
        BeginPriceLoad();
        UnpricedListHook() = [this](const QStringList& items, long count) { listed = items.mid(1, int(count)); };
    }
    void TearDown() override {
        QDir::setCurrent(oldCurrent);
        UnpricedListHook() = [](const QStringList& items, long count) { ShowListBoxInOrder(items, count); };
    }

    // A line the price file gets for a price the oracle reads as a number, or its entry in the
    // list: an invalid price, or a negative one.
    static void Oracle(Expected& e, const Price& p, const QString& symbol, const QString& listedText,
                       const QString& line) {
        if (p.number && !p.negative)
            e.lines += line.toLatin1();
        else
            e.listed << symbol + " - " + listedText;
    }

    void Run(const char* firm, const QString& file, const QByteArray& content, const Expected& e,
             const QString& trace) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        listed.clear();
        OFXPriceResize(0);
        QString date = QStringLiteral("031726");
        int result = -7;
        UpdatePriceFile(firm, date, file, 0, result);
        QFile out(FSpec[49]);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray written = out.readAll();
        EXPECT_EQ(written, e.lines) << trace.toStdString();
        EXPECT_EQ(listed, e.listed) << trace.toStdString();
        EXPECT_EQ(result, e.lines.isEmpty() ? 1 : 0) << trace.toStdString();
    }

    void Walk(quint32 seed, int linesPerFile) {
        QRandomGenerator random(seed);
        Prices prices(random);
        const QString trace = QString("seed %1").arg(seed);
        testsupport::ScopedPrompter prompter;
        // A file that gives no price line says so in a box.
        const auto noPrices = [&](const Expected& e) {
            if (e.lines.isEmpty()) prompter.Answer(vb::vbOK);
        };

        { // Fixed columns: symbol in 3-11, price in 12-20, mmddyy in 22-27, a description.
            QByteArray content;
            Expected e;
            for (int i = 0; i < linesPerFile; ++i) {
                const QString symbol = QString("Q%1").arg(i);
                const Price p = prices.Any(true, 9);
                const bool dated = prices.Chance(70);
                const QString yymmdd = dated ? prices.Yymmdd() : QString("260317");
                const QString mmddyy = dated ? yymmdd.mid(2, 4) + yymmdd.left(2) : QString(6, ' ');
                const QString description = prices.Chance(50) ? QString("ACME CORP %1").arg(i) : QString();
                const QString line = "EQ" + symbol.leftJustified(9) + p.text.rightJustified(9) + ' ' + mmddyy +
                                     ' ' + description;
                content += line.toLatin1() + "\r\n";
                const QString extra = description.isEmpty() ? QString() : '"' + description + '"';
                Oracle(e, p, symbol, "Invalid Price " + line,
                       '"' + symbol + "\"," + p.shown + " ," + yymmdd + ", 6 ," + extra + "\r\n");
            }
            noPrices(e);
            Run("CS", dir.filePath("p.pri"), content, e, trace + " fixed columns");
        }
        { // Tab-delimited: symbol field 5, price field 7, mm/dd/yyyy field 15.
            QByteArray content;
            Expected e;
            for (int i = 0; i < linesPerFile; ++i) {
                const QString symbol = QString("Q%1").arg(i);
                const Price p = prices.Any(true, 20);
                const bool dated = prices.Chance(70);
                const QString yymmdd = dated ? prices.Yymmdd() : QString("260317");
                const QString mdy = dated ? yymmdd.mid(2, 2) + '/' + yymmdd.mid(4, 2) + "/20" + yymmdd.left(2) : "";
                const QString pad = prices.Chance(30) ? " " : "";
                const QString line = "ACCT\tX\tY\tZ\t" + symbol + "\tEQ\t" + pad + p.text + pad +
                                     "\t\t\t\t\t\t\t\t" + mdy + '\t';
                content += line.toLatin1() + "\r\n";
                Oracle(e, p, symbol, "Invalid Price " + line, '"' + symbol + "\"," + p.shown + " ," + yymmdd + ", 9 ,\r\n");
            }
            noPrices(e);
            Run("MSPW", dir.filePath("p.mvl"), content, e, trace + " tab-delimited");
        }
        { // Comma-separated: symbol, name, price, date (ccyymmdd or yymmdd). A price with a
          // comma is quoted; a grouped one left unquoted is split at its commas and listed.
            QByteArray content;
            Expected e;
            for (int i = 0; i < linesPerFile; ++i) {
                const QString symbol = QString("Q%1").arg(i);
                Price p = prices.Any(true, 20);
                const bool quoted = p.hasComma && !(p.number && prices.Chance(30));
                const QString yymmdd = prices.Yymmdd();
                const QString date = prices.Chance(50) ? "20" + yymmdd : yymmdd;
                const QString line = symbol + ",Name " + QString::number(i) + ',' +
                                     (quoted ? '"' + p.text + '"' : p.text) + ',' + date;
                content += line.toLatin1() + "\r\n";
                if (p.hasComma && !quoted) p.number = false;
                Oracle(e, p, symbol, "Invalid Price " + line, '"' + symbol + "\"," + p.shown + " ," + yymmdd + ", 20 ,\r\n");
            }
            noPrices(e);
            Run("BAA", dir.filePath("p.csv"), content, e, trace + " comma-separated");
        }
        { // Record layout (IDC.PRN in the current folder): fields end at commas, so a price has
          // none. A price beginning with a letter is listed as the rest of the line.
            QByteArray content;
            Expected e;
            for (int i = 0; i < linesPerFile; ++i) {
                const QString symbol = QString("Q%1").arg(i);
                const Price p = prices.Any(false, 20);
                const QString yymmdd = prices.Yymmdd();
                const QString line = "V,E,040105," + symbol + ',' + p.text + ',' + yymmdd;
                content += line.toLatin1() + "\r\n";
                const QString rest = p.text + ',' + yymmdd + ' ';
                const bool letter = !p.text.isEmpty() && p.text.at(0) >= 'A';
                const QString listedText = p.number ? "Invalid Price " + line + ' '
                                           : letter ? rest
                                                    : "Invalid Price " + rest;
                Oracle(e, p, symbol, listedText, '"' + symbol + "\"," + p.shown + " ," + yymmdd + ", 5 ,\r\n");
            }
            noPrices(e);
            ASSERT_TRUE(QDir::setCurrent(dir.path()));
            Run("IDC", dir.filePath("IDC.PRN"), content, e, trace + " record layout");
        }
        { // OFX: one security per unique id with its UNITPRICE. A comma with a point is a
          // thousands separator, a comma alone the decimal mark.
            QByteArray content = "<OFX><SECLIST>\r\n";
            Expected e;
            for (int i = 0; i < linesPerFile; ++i) {
                const QString symbol = QString("Q%1").arg(i);
                const QString id = QString("ID%1").arg(i);
                Price p = prices.Any(true, 20);
                if (p.hasComma && !p.text.contains('.')) {
                    // A comma without a point is the decimal mark in OFX: "1,234" is 1.234.
                    QString whole = p.text.section(',', 0, 0), fraction = p.text.section(',', 1);
                    p.negative = whole.startsWith('-');
                    if (whole.startsWith('+') || whole.startsWith('-')) whole.remove(0, 1);
                    const auto digits = [](const QString& t) {
                        return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
                    };
                    p.number = p.text.count(',') == 1 && digits(whole) && digits(fraction) &&
                               !(whole + fraction).isEmpty();
                    while (whole.startsWith('0'))
                        whole.remove(0, 1);
                    while (fraction.endsWith('0'))
                        fraction.chop(1);
                    p.shown = (p.negative ? "-" : " ") + whole + (fraction.isEmpty() ? "" : "." + fraction);
                }
                const QString name = QString("NAME %1").arg(i);
                content += ("<STOCKINFO><SECINFO><SECID><UNIQUEID>" + id + "<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>" +
                            name + "<TICKER>" + symbol + "<UNITPRICE>" + p.text +
                            "<DTASOF>20040105</SECINFO></STOCKINFO>\r\n")
                               .toLatin1();
                Oracle(e, p, symbol, "Invalid Price " + id + ' ' + name,
                       '"' + symbol + "\"," + p.shown + " ,040105, 12 ,\"" + name + "\"\r\n");
            }
            content += "</SECLIST></OFX>\r\n";
            noPrices(e);
            Run("OFX", dir.filePath("p.ofx"), content, e, trace + " OFX");
        }
    }

    QTemporaryDir dir;
    QString oldCurrent = QDir::currentPath();
    QStringList listed;
};

} // namespace

// Seeds of their own: MARAVEL_WALK_SEED=n runs the walk once more with that seed.
TEST_F(PriceWalk, EveryLineIsWrittenWithItsExactPriceOrListed) {
    for (quint32 seed : {7u, 1234u, 68068u}) {
        Walk(seed, 60);
        if (HasFailure()) return;
    }
    if (qEnvironmentVariableIsSet("MARAVEL_WALK_SEED"))
        Walk(quint32(qEnvironmentVariableIntValue("MARAVEL_WALK_SEED")), 120);
}
