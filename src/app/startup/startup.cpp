#include "app/startup/startup.h"

#include "app/startup/escaped_error_box.h"
#include "app/startup/program_hooks.h"
#include "app/startup/sign_on_secret.h"
#include "data/accounts/balances_table.h"
#include "data/core/data_files.h"
#include "data/core/entity_table.h"
#include "data/core/file_error_report.h"
#include "data/core/sql_connection.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/trn_engine.h"
#include "engine/readers/unposted_file.h"
#include "platform/db/db_error.h"
#include "platform/desktop/escaped_errors.h"
#include "platform/files/writers.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/base64.h"
#include "shell/calendar.h"
#include "shell/folders.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/ini_settings.h"
#include "shell/program_end.h"
#include "shell/strings.h"
#include "shell/words.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/screens.h"
#include "users/frmManageUser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <cmath>
#include <cstdio>

namespace mv {

namespace {

// Leading number of a word, rounded half to even, within the type's range.
template <typename T> int WholeNumber(double value, T& out) {
    const double r = vb::RoundHalfEven(value);
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        return vb::errOverflow;
    out = T(r);
    return 0;
}

int ShortOf(double value, long& out) {
    qint16 v = 0;
    const int err = WholeNumber(value, v);
    if (err == 0) out = v;
    return err;
}

int ShortOf(double value, int& out) {
    qint16 v = 0;
    const int err = WholeNumber(value, v);
    if (err == 0) out = v;
    return err;
}

// The whole word as a number; error 13 when it is not one, error 6 when it is a number too
// large for a Double ("1e400").
int WholeWordNumber(const QString& word, double& value) {
    bool ok = false;
    value = QLocale::c().toDouble(word.trimmed(), &ok);
    if (!ok) value = QLocale::system().toDouble(word.trimmed(), &ok);
    if (ok && std::isfinite(value)) return 0;
    bool overflow = false;
    vb::Val(word, &overflow);
    return overflow ? vb::errOverflow : vb::errTypeMismatch;
}

// The number at the start of the word; error 6 when it is too large for a Double.
int LeadingNumber(const QString& word, double& value) {
    bool overflow = false;
    value = vb::Val(word, &overflow);
    return overflow || !std::isfinite(value) ? vb::errOverflow : 0;
}

TrapOutcome Trapped(const std::function<int()>& step) {
    return RunTrapped(step, [](int number) { return ErrorColonText(number); });
}

QPointer<frmMVTrn>& MainWindow() {
    static QPointer<frmMVTrn> window;
    return window;
}

frmMVTrn& EnsureMainWindow() {
    if (!MainWindow()) MainWindow() = new frmMVTrn();
    return *MainWindow();
}

// Writes every box to the standard error output, then shows it (the program's own question
// windows show themselves).
class LoggingPrompter : public vb::Prompter {
public:
    const char* program = "";
    int ShowMessage(const vb::MessageBoxRequest& box) override {
        NoteOwnBox(box);
        return screen_.ShowMessage(box);
    }
    std::optional<QString> ShowInput(const vb::InputBoxRequest& box) override {
        std::fprintf(stderr, "%s: input box: %s: %s\n", program, qPrintable(box.title), qPrintable(box.prompt));
        return screen_.ShowInput(box);
    }
    void NoteOwnBox(const vb::MessageBoxRequest& box) override {
        std::fprintf(stderr, "%s: box: %s: %s\n", program, qPrintable(box.title),
                     qPrintable(QString(box.prompt).replace(QLatin1String("\r\n"), QLatin1String(" / "))));
    }

private:
    vb::QtPrompter screen_;
};

} // namespace

StartupHooks& Startup() {
    static StartupHooks hooks;
    return hooks;
}

bool LogBoxesWhenAsked(const char* program) {
    static LoggingPrompter logging; // outlives every box of the run
    if (qEnvironmentVariableIsEmpty("MARAVEL_BOX_LOG")) return false;
    logging.program = program;
    vb::SetPrompter(&logging);
    return true;
}

QString CommandLineFromArguments(const QStringList& arguments) {
    QStringList words;
    for (const QString& a : arguments)
        words << ((a.contains(' ') || a.isEmpty()) ? '"' + a + '"' : a);
    return words.join(' ');
}

int ParseCmdLineParams(const QString& commandLine, long& journal, int& month, long& entity, int& year,
                       QString& userName, QString& password, bool& given) {
    given = false;
    journal = 0;
    month = 1;
    entity = 0;
    year = 0;
    if (commandLine.isEmpty()) return 0;
    int all = 0;
    QStringList parsed;
    ParseWords(commandLine, all, parsed);
    // The settings switch is taken out wherever it stands: the positions count only the
    // other words.
    QStringList words{QString()};
    for (int i = 1; i <= all; ++i)
        if (!ParseSQLIniArg(parsed.value(i))) words << parsed.value(i);
    const int count = int(words.size()) - 1;
    auto word = [&](int position) { return position <= count ? words.value(position) : QString(); };
    {
        if (count >= 1) {
            qint32 j = 0;
            double value = 0;
            if (const int err = LeadingNumber(word(1), value)) return err;
            if (const int err = WholeNumber(value, j)) return err;
            journal = j;
        }
        if (count >= 2) {
            double value = 0;
            if (const int err = WholeWordNumber(word(2), value)) return err;
            if (const int err = ShortOf(value, month)) return err;
            given = true;
        }
        if (count >= 3) {
            double value = 0;
            if (const int err = LeadingNumber(word(3), value)) return err;
            if (const int err = ShortOf(value, entity)) return err;
        }
        if (count >= 4) {
            double value = 0;
            if (const int err = LeadingNumber(word(4), value)) return err;
            if (const int err = ShortOf(value, year)) return err;
        }
        if (count >= 5 && word(5) != QLatin1String("/t")) userName = word(5);
        if (count >= 6) password = Base64Decode(word(6));
    }
    return 0;
}

QString CommandLineRangeProblem(long journal, int month, long entity, int year) {
    if (month < 1 || month > 12)
        return QStringLiteral("The month number on the command line is ") + QString::number(month) +
               QStringLiteral("; it must be from 1 to 12.");
    if (journal < 0)
        return QStringLiteral("The journal number on the command line is ") + QString::number(journal) +
               QStringLiteral("; it must not be negative.");
    if (entity < 1)
        return QStringLiteral("The entity number on the command line is ") + QString::number(entity) +
               QStringLiteral("; it must be 1 or more.");
    // The suite's dates hold the years 1980 to 2079.
    if (year < 1980 || year > 2079)
        return QStringLiteral("The year on the command line is ") + QString::number(year) +
               QStringLiteral("; it must be from 1980 to 2079.");
    return QString();
}

static void ReadEntityRecord(EntityRow& row) {
    // The entity read reports its own step failures; whatever escapes it goes to the
    // data-access report, where Retry reads the whole record again and the user may end
    // the program. A missing row gives empty values.
    for (;;) {
        try {
            USRSQLRead(CurEntityNo, row, SysSettings, USRAmt, true);
            SysSettings[50] = row.type;
            return;
        } catch (const db::DbError& e) {
            QString answer;
            FileErrorReport(e.Number(), 52201, 0, 0, answer, e.Description());
        }
    }
}

void ReadEntitySetup(QString& entityName) {
    EntityRow row;
    ReadEntityRecord(row);
    entityName = row.name;
    EntityName = row.name.trimmed();
    if (Startup().LoadAccountIndex) Startup().LoadAccountIndex();
    ApplyEntityCalendar(row.calendar);
}

bool CommandLineNamesUser(const QString& commandLine) {
    int all = 0;
    QStringList parsed;
    ParseWords(commandLine, all, parsed);
    int positional = 0;
    for (int i = 1; i <= all; ++i)
        if (!parsed.value(i).contains(QLatin1String("qmsqlini"), Qt::CaseInsensitive)) ++positional;
    return positional >= 5;
}

bool ValidateSignOn(const QString& userName, const QString& password) {
    if (userName.isEmpty() || password.isEmpty()) return false;
    auto& h = Startup();
    if (!h.FindUserCol || !h.UserPasswordMatches) return false;
    const long column = h.FindUserCol(userName);
    if (column <= 0) return false;
    if (h.UserDisabled && h.UserDisabled(column)) return false;
    return h.UserPasswordMatches(column, password);
}

void SignOnUser(const QString& userName) {
    auto& h = Startup();
    const long column = h.FindUserCol ? h.FindUserCol(userName) : 0;
    if (h.SetCurUser) h.SetCurUser(userName, column);
    // Rows kept for a statement in a shared downloads folder carry the name of the user.
    SetKeptRowsOwner(userName);
    ApplyUserRights();
}

void ApplyUserRights() {
    auto& h = Startup();
    auto col = [](const std::function<long()>& f) { return f ? f() : 0L; };
    if (h.NoPermission && h.NoPermission(col(h.CurUserAddCol), 208)) {
        // The administrator is told which box of the user's profile to tick.
        vb::MsgBox("User does not have permission to run " + ProgramTitle() + kCrLf + kCrLf +
                       "The right missing: Add of \"" + ProgramTitle() +
                       "\" (function 208) under Programs in File > Manage User Profiles." + kCrLf + kCrLf +
                       "Request user profile for this user to be changed by Administrator.",
                   vb::vbOKOnly);
        EndProgram();
    }
    if (!h.EnableMenuButtonbyPermission) return;
    frmMVTrn& w = EnsureMainWindow();
    const long view = col(h.CurUserViewCol);
    const long change = col(h.CurUserChangeCol);
    const struct {
        long function;
        QAction* item;
        long column;
    } rights[] = {
        {701, w.mnuShowToolbar, view},
        {706, w.mnuToolBarCustomize, view},
        {707, w.mnuToolBarReset, view},
        {725, w.mnuSoftwareUpdateReminder, view},
        {801, w.mnuHelpUpdateSoftware, change},
        {802, w.mnuHelpSendEmail, view},
        {809, w.mnuHelpAbout, view},
    };
    for (const auto& r : rights)
        h.EnableMenuButtonbyPermission(r.column, r.item, r.function, w.tbrToolbar, QString());
}

QString ProgramBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void UseScreenMonitors() {
    SetMonitorQueryFactory([] {
        auto screens = std::make_shared<clsScreens>();
        MonitorQuery q;
        q.count = [screens](bool enabledOnly) { return screens->count(enabledOnly); };
        q.Enabled = [screens](int n) { return screens->Enabled(n); };
        q.MonitorLeft = [screens](int n) { return screens->MonitorLeft(n); };
        q.MonitorTop = [screens](int n) { return screens->MonitorTop(n); };
        q.MonitorWidth = [screens](int n) { return screens->MonitorWidth(n); };
        q.MonitorHeight = [screens](int n) { return screens->MonitorHeight(n); };
        return q;
    });
}

// The first start on a year whose books the suite's year end has not carried over yet: its
// assets and liabilities hold only the year's own movements, which is no fault to mend by hand.
// Said once a year and entity to each user: the window settings may be a household's, and a
// member not told would meet the year's figures with no word.
void TellYearNotCarriedOver() {
    if (CurYear < 1981) return;
    QString user = files::ThisUser();
    for (QChar& c : user)
        if (!c.isLetterOrNumber()) c = u'_';
    const QString key = QStringLiteral("Told%1_%2_%3").arg(CurEntityNo).arg(CurYear).arg(user);
    if (ReadQMWinIniBool(QStringLiteral("Year End"), key, false)) return;
    const std::vector<UncarriedBalance> open = BALSQLUncarriedBalances(CurYear);
    if (open.empty()) return;
    const QString year = QString::number(CurYear), before = QString::number(CurYear - 1);
    const auto money = [](double v) { return vb::Format(v, QStringLiteral("#,##0.00")); };
    QStringList lines;
    constexpr size_t kListed = 5;
    for (size_t i = 0; i < open.size() && i < kListed; ++i)
        lines << QStringLiteral("  ") + open[i].account + QStringLiteral(": ") + before + QStringLiteral(" ended at ") +
                     money(open[i].ended) + QStringLiteral(", ") + year + QStringLiteral(" starts at ") +
                     money(open[i].starts);
    if (open.size() > kListed) lines << QStringLiteral("  and %1 more").arg(open.size() - kListed);
    // Told once, whatever the answer: the note is written before the box.
    WriteQMWinIni(QStringLiteral("Year End"), key, QStringLiteral("1"));
    vb::MsgBox(QStringLiteral("The Quenmark year end has not carried the balances of ") + before +
                   QStringLiteral(" into ") + year + QStringLiteral(" yet:") + kCrLf + lines.join(kCrLf) + kCrLf +
                   kCrLf + QStringLiteral("Until it is run, the balances shown for ") + year +
                   QStringLiteral(" hold only what is booked in ") + year +
                   QStringLiteral(". Run the Quenmark year end for ") + before +
                   QStringLiteral(" to carry them over; nothing needs to be booked by hand."),
               vb::vbOKOnly | vb::vbInformation);
}

bool StartUp(const QString& commandLine) {
    UseScreenMonitors();

    long journal = 0;
    int month = 1;
    QString userName;
    QString password;
    bool given = false;
    QString entityName;

    std::vector<std::function<int()>> steps;
    steps.push_back([] {
        EscChar = QString(QChar(27));
        if (Startup().ResetAccountBuffers) Startup().ResetAccountBuffers();
        ResetCalendar();
        SysSettings[62] = 75;
        return 0;
    });
    steps.push_back([] {
        FSpecKinds kinds{};
        SetFSpec(FSpec, kinds);
        SetFSpecAppPath(FSpec, kinds, ProgramDir(), QDir::currentPath());
        return 0;
    });
    steps.push_back([&] {
        const int err =
            ParseCmdLineParams(commandLine, journal, month, CurEntityNo, CurYear, userName, password, given);
        // Without a password word, the password the environment gave (never on the command line).
        const QString fromEnvironment = GivenSignOnPassword();
        if (password.isEmpty()) password = fromEnvironment;
        return err;
    });
    for (const auto& step : steps)
        if (Trapped(step) == TrapOutcome::Aborted) return false;

    if (!given) {
        vb::MsgBox("No parameters passed." + kCrLf + ProgramBaseName() + " Journal# Month# Entity# Year",
                   vb::vbOKOnly);
        return false;
    }
    // A month outside 1 to 12 would post outside the twelve month columns (a negative one
    // before the balance array); nothing is read or shown with such numbers.
    if (const QString problem = CommandLineRangeProblem(journal, month, CurEntityNo, CurYear);
        !problem.isEmpty()) {
        vb::MsgBox(problem + kCrLf + kCrLf + ProgramBaseName() + " Journal# Month# Entity# Year",
                   vb::vbOKOnly | vb::vbCritical);
        return false;
    }

    bool shown = false;
    steps.clear();
    steps.push_back([&] {
        ReadEntitySetup(entityName);
        return 0;
    });
    steps.push_back([&] {
        OptionsFileName = SafeFileName(entityName + ".mvo");
        return 0;
    });
    steps.push_back([&] {
        if (Startup().InitTrnEngine) Startup().InitTrnEngine(journal, month);
        return 0;
    });
    steps.push_back([&] {
        CurJournalNo = journal;
        CurMonthNo = month;
        return 0;
    });
    steps.push_back([&] {
        if (!Startup().UserProfileExists || !Startup().UserProfileExists()) return 0;
        // A store this account cannot read lets nobody in: its box said which file and why, and
        // asking again for a name would only call every name unknown.
        if (Startup().LoadUserProfiles && !Startup().LoadUserProfiles()) EndProgram();
        const auto refuse = [](const QString& name) {
            vb::MsgBox("User name:" + kCrLf + name + kCrLf + "is not valid." + kCrLf + kCrLf +
                           "Try again using a valid user name.",
                       vb::vbOKOnly);
        };
        // A command line without a user word: the sign-on window asks until the user gets in
        // or cancels. A user named on the command line ("/t" included) gets one try.
        if (!CommandLineNamesUser(commandLine) && Startup().AskSignOn) {
            QString typedName;
            for (;;) {
                QString typedPassword;
                if (!Startup().AskSignOn(typedName, typedPassword)) EndProgram();
                if (ValidateSignOn(typedName, typedPassword)) {
                    SignOnUser(typedName);
                    return 0;
                }
                refuse(typedName);
            }
        }
        if (ValidateSignOn(userName, password)) {
            SignOnUser(userName);
        } else {
            refuse(userName);
            EndProgram();
        }
        return 0;
    });
    steps.push_back([&] {
        frmMVTrn& w = EnsureMainWindow();
        w.setAttribute(Qt::WA_DeleteOnClose);
        AddManageUserProfilesCommand(&w);
        w.show();
        shown = true;
        return 0;
    });
    steps.push_back([&] {
        if (MainWindow()) MainWindow()->FocusReviewGridIfFilled();
        return 0;
    });
    steps.push_back([&] {
        if (shown) TellYearNotCarriedOver();
        return 0;
    });
    for (const auto& step : steps)
        if (Trapped(step) == TrapOutcome::Aborted) break;
    return shown;
}

int Main(int argc, char** argv) {
    // Before anything can start another program: the password leaves the environment.
    TakeSignOnPasswordFromEnvironment();
    desk::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("maravelsql"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    SetProgramKind(ProgramKind::Transactions);
    InstallProgramHooks();
    InstallEscapedErrorHandling();
    const bool logBoxes = LogBoxesWhenAsked("maravelsql");
    // A second copy on the same window settings opens its windows beside the first's.
    ClaimProgramCopy(WindowsDir());
    const QString commandLine = CommandLineFromArguments(QCoreApplication::arguments().mid(1));
    // Every local account can read a process's arguments: the password word goes now it is read.
    WipeSignOnPasswordArgument(argc, argv);
    // The start is reported once the program is ready for the user: when the file window
    // first waits for a choice, or when the start-up returns without one.
    static bool reported = false;
    const auto report = [logBoxes](long journal) {
        if (!logBoxes || reported) return;
        reported = true;
        std::fprintf(stderr,
                     "maravelsql: started: entity %ld, journal %ld, month %d, engine journal %ld, books \"%s\"\n",
                     long(CurEntityNo), journal, int(CurMonthNo), GetJournalNo(), qPrintable(EntityName.trimmed()));
        std::fflush(stderr);
    };
    if (auto& fileWindow = TrnReaderHooks().showFileWindow) {
        fileWindow = [report, shown = std::move(fileWindow)] {
            // The loader has made the journal account's code current by now: the command
            // line's journal is the engine's.
            report(GetJournalNo());
            shown();
        };
    }
    // A start-up that did not reach the main window ended because of an error or a command
    // line without parameters: not a success for whoever started the program.
    if (!StartUp(commandLine)) return 1;
    report(long(CurJournalNo));
    return app.exec();
}

} // namespace mv
