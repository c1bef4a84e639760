/*
 * Starts the price program: PriceMain builds the application, installs the hooks and passes the
 * command line to PriceStartUp. There a list of steps runs in order under an error trap, filling
 * program-wide values such as FSpec, ValuationDateArg and CurEntityNo, and the first aborted step
 * ends the start. The file window opens only after all steps succeed and the entity number raised
 * no problem. The command line is split twice, once for its first two words and once for the
 * entity.
 */
#include "app/startup/price_startup.h"

#include "app/about/about.h"
#include "app/about/frmAbout.h"
#include "app/startup/escaped_error_box.h"
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "data/core/data_files.h"
#include "data/core/sql_connection.h"
#include "platform/desktop/escaped_errors.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_runtime.h"
#include "prices/price_update.h"
#include "shell/alerts.h"
#include "shell/calendar.h"
#include "shell/folders.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/strings.h"
#include "shell/words.h"
#include "ui/main/frmMVPrices.h"
#include "ui/toolkit/screens.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>

#include <cstdio>

namespace mv {

namespace {
const QString kSection = QStringLiteral("Maravel Prices");

QString Usage() {
    return ProgramBaseName() + QStringLiteral(" [word] [valuation date] [entity#] [qmsqlini=<settings file>]");
}

// A whole number above 0 and within the entity numbers' range, or 0.
long EntityOf(const QString& word) {
    // Nine digits at most keep toLong within a 32-bit long. 32768 passes the pattern but fails the
    // range below, so it gives 0 as "abc" does.
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d{1,9}\\s*$"));
    if (!digits.match(word).hasMatch()) return 0;
    const long n = word.trimmed().toLong();
    return n > 0 && n <= 32767 ? n : 0;
}

bool IsSettingsWord(const QString& word) {
    return word.toUpper().contains(QLatin1String("QMSQLINI"));
}

} // namespace

void ParseCommandLine(const QString& commandLine, QString& firstWord, QString& secondWord, int& secondWordFlag) {
    secondWordFlag = 0;
    firstWord.clear();
    secondWord.clear();
    if (commandLine.isEmpty()) return;
    int count = 0;
    QStringList words;
    ParseWords(commandLine, count, words);
    // Words count from 1. With "qmsqlini=a.ini 3/31/2024" the first word stays empty and the
    // second is 3/31/2024. With "x qmsqlini=a.ini" the flag is 1 although the second word stays
    // empty: it tells that a second word was typed, not that it is a date.
    for (int i = 1; i <= count; ++i) {
        if (ParseSQLIniArg(words.value(i))) continue;
        // Words 1 and 2 go by position, whatever word i is; the settings word is no date.
        if (!IsSettingsWord(words.value(1))) firstWord = words.value(1);
        if (count >= 2) {
            secondWordFlag = 1;
            if (!IsSettingsWord(words.value(2))) secondWord = words.value(2);
        }
    }
}

long PriceEntityNumber(const QString& commandLine, QString& problem) {
    problem.clear();
    int count = 0;
    QStringList words;
    if (!commandLine.trimmed().isEmpty()) ParseWords(commandLine, count, words);
    // A bad third word ends here with 0 and a problem text; it does not fall back to the settings
    // key. A settings word in third place is passed over, so the key decides.
    if (count >= 3 && !IsSettingsWord(words.value(3))) {
        const QString word = words.value(3);
        const long n = EntityOf(word);
        if (n == 0)
            problem = QStringLiteral("The entity number on the command line is ") + word +
                      QStringLiteral("; it must be a whole number above 0.");
        return n;
    }
    const QString key = ReadQMWinIni(kSection, QStringLiteral("EntityNo"));
    // No key is no error: 0 with an empty problem lets the start-up go on without an entity.
    if (key.trimmed().isEmpty()) return 0;
    const long n = EntityOf(key);
    if (n == 0)
        problem = QStringLiteral("The entity number under \"EntityNo\" of \"") + kSection + QStringLiteral("\" is ") +
                  key + QStringLiteral("; it must be a whole number above 0.");
    return n;
}

void InstallPriceProgramHooks() {
    // Must come first: the shared set also fills checkUpdateReminder and softwareUpdateFromMain of
    // this same Services object, and the lines below replace them. Run later, it would put the
    // other program's handlers back.
    InstallProgramHooks();
    SetProgramKind(ProgramKind::Prices);
    auto& s = frmMVPrices::Services();
    s.showAbout = ShowPriceAbout;
    s.unloadAbout = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* about = dynamic_cast<frmAbout*>(w); about && about->isVisible()) about->reject();
    };
    s.checkUpdateReminder = [] { CheckPriceUpdateReminder(frmMVPrices::Current()); };
    s.softwareUpdateFromPrices = SoftwareUpdateFromPrices;
    s.softwareUpdateFromMain = nullptr;
    // The update's progress texts go to the first panel of the window's status bar.
    PriceStatusTextHook() = [](const QString& text) {
        // Without a window the text is dropped. repaint draws at once, without waiting for the
        // event loop.
        if (frmMVPrices* w = frmMVPrices::Current()) {
            w->SetFileStatusText(text);
            w->sbrPanel1->repaint();
        }
    };
}

bool PriceStartUp(const QString& commandLine) {
    UseScreenMonitors();
    // True means the step was aborted; the inner lambda only words the error.
    const auto trapped = [](const std::function<int()>& step) {
        return RunTrapped(step, [](int number) {
                   return QStringLiteral("Error: ") + QString::number(number) + kCrLf + vb::ErrorDescription(number);
               }) == TrapOutcome::Aborted;
    };
    QString problem;
    const std::vector<std::function<int()>> steps = {
        [] {
            EscChar = QString(QChar(27));
            // Calendar months: the price program reads no entity's fiscal year.
            ResetCalendar();
            return 0;
        },
        [] {
            FSpecKinds kinds{};
            SetFSpec(FSpec, kinds);
            // The price import file is always the program folder's, whatever the current folder.
            FSpec[49] = QDir(ProgramDir()).filePath(FSpec[49]);
            return 0;
        },
        [&] {
            QString first;
            int flag = 0;
            ParseCommandLine(commandLine, first, ValuationDateArg, flag);
            return 0;
        },
        [&] {
            CurEntityNo = PriceEntityNumber(commandLine, problem);
            return 0;
        },
    };
    for (const auto& step : steps)
        if (trapped(step)) return false;
    if (!problem.isEmpty()) {
        // A wrong entity must not receive another entity's valuation date: nothing starts.
        vb::MsgBox(problem + kCrLf + kCrLf + Usage(), vb::vbOKOnly | vb::vbCritical);
        return false;
    }
    bool shown = false;
    // The trap's result is not needed: shown turns true only once ShowPriceFileWindow has
    // returned, so an aborted call leaves it false and PriceMain exits with 1.
    trapped([&] {
        ShowPriceFileWindow();
        shown = true;
        return 0;
    });
    return shown;
}

int PriceMain(int argc, char** argv) {
    desk::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mvpricessql"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    vb::SetApplicationTitle(QStringLiteral("Maravel Prices"));
    InstallPriceProgramHooks();
    InstallEscapedErrorHandling();
    const bool logBoxes = LogBoxesWhenAsked("mvpricessql");
    // mid(1) drops the program's own path, so word 1 is the first typed argument.
    const QString commandLine = CommandLineFromArguments(QCoreApplication::arguments().mid(1));
    if (!PriceStartUp(commandLine)) return 1;
    if (logBoxes) {
        std::fprintf(stderr, "mvpricessql: started: entity %ld, valuation date \"%s\", price file \"%s\"\n",
                     long(CurEntityNo), qPrintable(ValuationDateArg), qPrintable(FSpec[49]));
        std::fflush(stderr);
    }
    return app.exec();
}

} // namespace mv
