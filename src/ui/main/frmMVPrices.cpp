#include "ui/main/frmMVPrices.h"

#include "data/core/data_files.h"
#include "download/broker_directory.h"
#include "engine/core/engine_hooks.h"
#include "engine/posting/post_driver.h"
#include "engine/readers/kept_file_names.h"
#include "engine/readers/statement_archive.h"
#include "engine/readers/unposted_file.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/review_view.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "options/trn_options.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/commit_point.h"
#include "platform/files/folder_share.h"
#include "platform/files/own_file.h"
#include "platform/files/shared_file.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "platform/vb/vb_runtime.h"
#include "prices/price_update.h"
#include "prices/valuation_date.h"
#include "shell/alerts.h"
#include "shell/date_texts.h"
#include "shell/files.h"
#include "shell/folders.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/program_end.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "shell/words.h"
#include "ui/main/file_names.h"
#include "ui/main/file_window_parts.h"
#include "ui/main/frmMVTrn.h"
#include "ui/main/menu_items.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/list_box.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

const QString kSection = QStringLiteral("Maravel Prices");
const QString kMainSection = QStringLiteral("Maravel");
const QString kBroker = QStringLiteral("Broker");
constexpr int kTwips = 15;
constexpr int kPriceTransactionSW = kTransactionProgramCode; // the main program works on transaction files

// The button table of the file window ("Key?Tip:" per entry) and its default list.
QString ButtonTable(const QString& fileKind) {
    return QStringLiteral("Open?Open (Ctrl + O):Lo&ad?Load Transactions (Ctrl + A):Ca&lendar?Calendar (Ctrl + L):"
                          "Help?Help:Close?Close (Ctrl + X):View Price?View ") +
           fileKind + QStringLiteral(" File:Web?QMI on the Web:Update?Software Update:E-mail?Send E-mail to QMI:");
}
const QString kDefaultButtons = QStringLiteral("Open:Lo&ad:Ca&lendar:Help:Close:");

QPointer<frmMVPrices>& TheWindow() {
    static QPointer<frmMVPrices> window;
    return window;
}

// A square transparent picture of a pale sheet framed in blue, ruled across with rules lines
// (in rulePen, inset pixels in from its sides) that divide it into rules + gap parts; finish
// draws what the mode adds on top.
QPixmap SheetPicture(int size, const QRectF& sheet, const QPen& rulePen, int rules, int gap, qreal inset,
                     const std::function<void(QPainter&)>& finish) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 250, 240));
    p.setPen(QPen(QColor(60, 90, 140), 1.5));
    p.drawRect(sheet);
    p.setPen(rulePen);
    for (int i = 1; i <= rules; ++i) {
        const qreal y = sheet.top() + sheet.height() * i / double(rules + gap);
        p.drawLine(QPointF(sheet.left() + inset, y), QPointF(sheet.right() - inset, y));
    }
    finish(p);
    return pixmap;
}

// The picture of the window's mode: a small drawn statement sheet.
QPixmap ModePicture(int size) {
    const QRectF sheet(size * 0.18, size * 0.08, size * 0.64, size * 0.84);
    return SheetPicture(size, sheet, QPen(QColor(60, 90, 140), 1), 5, 2, 4, [&](QPainter& p) {
        p.setBrush(QColor(40, 140, 70));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(sheet.right() - 2, sheet.bottom() - 4), size * 0.14, size * 0.14);
    });
}

// The picture of price mode: a small drawn price chart with its rising line.
QPixmap PricePicture(int size) {
    const QRectF sheet(size * 0.1, size * 0.12, size * 0.8, size * 0.76);
    return SheetPicture(size, sheet, QPen(QColor(200, 200, 200), 1), 3, 1, 2, [&](QPainter& p) {
        p.setPen(QPen(QColor(40, 140, 70), 2));
        const QPointF points[] = {
            {sheet.left() + sheet.width() * 0.08, sheet.bottom() - sheet.height() * 0.2},
            {sheet.left() + sheet.width() * 0.35, sheet.bottom() - sheet.height() * 0.45},
            {sheet.left() + sheet.width() * 0.55, sheet.bottom() - sheet.height() * 0.35},
            {sheet.left() + sheet.width() * 0.92, sheet.bottom() - sheet.height() * 0.8},
        };
        p.drawPolyline(points, 4);
    });
}

// The files of a selection as the file label shows it: "folder; name; name" (fields from 1),
// or one path.
QStringList SelectionFiles(const QString& nameList) {
    long count = 0;
    QStringList parts;
    ParseDelim(nameList, count, parts, QStringLiteral("; "));
    QStringList files;
    if (count > 1) {
        for (long i = 2; i <= count; ++i)
            files << JoinFolderName(parts.value(1), parts.value(int(i)));
    } else if (count == 1) {
        files << parts.value(1);
    }
    return files;
}

} // namespace

QPixmap PriceModePicture(int size) {
    return PricePicture(size);
}

QString OptionsFileForViewer(const QString& path) {
    const files::OwnFileRead in = files::ReadOwnFile(path);
    if (!in.ok || !in.exists) return QString();
    const QList<QByteArray> lines = in.content.split('\n');
    QByteArray out;
    bool masked = false;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        const int eq = line.indexOf('=');
        if (eq > 0) {
            const QByteArray key = line.left(eq).trimmed().toLower();
            if (key.contains("password") || key == "pwd") {
                line = line.left(eq + 1) + "********" + (line.endsWith('\r') ? "\r" : "");
                masked = true;
            }
        }
        out += line;
        if (i + 1 < lines.size()) out += '\n';
    }
    if (!masked) return path;
    // The copy goes to a folder of this account's own in the temporary folder, which everyone may
    // write: never to a name another account could have put there first.
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                               .filePath(QStringLiteral("maravel-%1").arg(::geteuid()));
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 077))
        return QString();
    const QString copy = QDir(folder).filePath(QStringLiteral("Maravel Transactions Options File.txt"));
    if (!files::WriteWholeFile(copy, out, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QString();
    return copy;
}

namespace {

// The "mmddyy" of a date box's text; empty for a box that holds no date (nothing, blanks,
// the "*" of a file name without a date, a text that is no date).
QString BoxMMDDYY(const QString& text) {
    if (text.trimmed().isEmpty() || text.trimmed() == QLatin1String("*")) return QString();
    const QString mmddyy = DateToMMDDYY(text);
    return mmddyy.trimmed().size() == 6 ? mmddyy : QString();
}

// A stored valuation date: six digits, never blanks.
bool IsStoredDate(const QString& mmddyy) {
    return mmddyy.size() == 6 && MMDDYYToYYMMDD(mmddyy) > 100;
}

} // namespace

frmMVPrices::ServicesSet& frmMVPrices::Services() {
    static ServicesSet services;
    return services;
}

frmMVPrices* frmMVPrices::Current() {
    return TheWindow().data();
}

frmMVPrices::frmMVPrices(QWidget* parent, int programCode) : QDialog(parent), ProgramCode(programCode) {
    setObjectName(QStringLiteral("frmMVPrices"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    SetDesignSize(this, 6480, 7335);
    BuildMenus();
    BuildControls();
    TheWindow() = this;
    desk::StateTakeStep(this, [this] { return CheckTypedDate(); });
}

frmMVPrices::~frmMVPrices() {
    if (TheWindow() == this) TheWindow() = nullptr;
}

void frmMVPrices::BuildMenus() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileLoad = MenuItem(mnuFile, "mnuFileLoad", "&Load", false, QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuFile->addSeparator();
    mnuFileOpen = MenuItem(mnuFile, "mnuFileOpen", "&Open...", false, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuMultiSelect = MenuItem(mnuFile, "mnuMultiSelect", "Allow Open for &Multiple Files", true);
    mnuFileOpenUnposted = MenuItem(mnuFile, "mnuFileOpenUnposted", "Open &Unposted File...");
    mnuFile->addSeparator();
    mnuFileSignon = MenuItem(mnuFile, "mnuFileSignon", "&Signon", false, QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFile->addSeparator();
    mnuFileClose = MenuItem(mnuFile, "mnuFileClose", "&Close", false, QKeySequence(Qt::CTRL | Qt::Key_X));

    mnuView = menuBar->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewCalendar = MenuItem(mnuView, "mnuViewCalendar", "Ca&lendar...", false, QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuViewNotepad = MenuItem(mnuView, "mnuViewNotepad", "&Notepad...");
    mnuViewline1 = mnuView->addSeparator();
    mnuViewline1->setObjectName(QStringLiteral("mnuViewline1"));
    mnuViewOptionsFile = MenuItem(mnuView, "mnuViewOptionsFile", "Transaction Options &File");
    mnuViewBrokerFile = MenuItem(mnuView, "mnuViewBrokerFile", "&Broker File");
    mnuViewPriceFile = MenuItem(mnuView, "mnuViewPriceFile", "&Price File");

    mnuTools = menuBar->addMenu(QStringLiteral("&Tools"));
    mnuTools->setObjectName(QStringLiteral("mnuTools"));
    mnuMVTrnOptions = MenuItem(mnuTools, "mnuMVTrnOptions", "Maravel Transaction &Options...");

    AddOptionsHelpMenus(menuBar, QStringLiteral("mnuHelpMenu"), true);

    auto on = [this](QAction* a, std::function<void()> handler) {
        connect(a, &QAction::triggered, this, [a, handler = std::move(handler)] {
            if (a->isEnabled()) handler();
        });
    };
    on(mnuFileLoad, [this] { LoadByDate(); });
    on(mnuFileOpen, [this] { mnuFileOpen_Click(); });
    on(mnuMultiSelect, [] {}); // the check is the whole effect
    on(mnuFileOpenUnposted, [this] { mnuFileOpenUnposted_Click(); });
    on(mnuFileSignon, [this] { mnuFileSignon_Click(); });
    on(mnuFileClose, [this] { mnuFileClose_Click(); });
    on(mnuViewCalendar, [this] { CalendarForDate(CurDateBox); });
    on(mnuViewNotepad, [] { RunNotepad(QString()); });
    on(mnuViewOptionsFile, [this] { mnuViewOptionsFile_Click(); });
    on(mnuViewBrokerFile, [this] { mnuViewBrokerFile_Click(); });
    on(mnuViewPriceFile, [this] { mnuViewPriceFile_Click(); });
    on(mnuMVTrnOptions, [this] { mnuMVTrnOptions_Click(); });
    ConnectToolbarAndTopics(on, [this] { return Toolbar.get(); });
    on(mnuShowStatusBar, [this] { sbrStatusBar->setVisible(mnuShowStatusBar->isChecked()); });
    on(mnuSoftwareUpdateReminder, [this] { mnuSoftwareUpdateReminder_Click(); });
    on(mnuHelpQMIontheWeb,
       [] { RunService(Services().helpDeskOnWeb, frmMVTrn::Services().helpDeskOnWeb); });
    on(mnuHelpUpdateSoftware, [this] { mnuHelpUpdateSoftware_Click(); });
    on(mnuHelpSendEmail, [] { RunService(Services().emailSupport, frmMVTrn::Services().emailSupport); });
    on(mnuHelpAbout, [this] { mnuHelpAbout_Click(); });
}

void frmMVPrices::BuildControls() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->setMenuBar(menuBar);

    tbrToolbar = new TBToolbar(this);
    tbrToolbar->setObjectName(QStringLiteral("tbrToolbar"));
    column->addWidget(tbrToolbar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    column->addLayout(body, 1);

    // Firm frame.
    fraBrokerBank = new QGroupBox(QStringLiteral("&Investment Firm"), this);
    fraBrokerBank->setObjectName(QStringLiteral("fraBrokerBank"));
    auto* firm = new QGridLayout(fraBrokerBank);
    lblBroker = new QLabel(fraBrokerBank);
    lblBroker->setObjectName(QStringLiteral("lblBroker"));
    QFont bold = lblBroker->font();
    bold.setBold(true);
    lblBroker->setFont(bold);
    lblBroker->setMinimumWidth(4455 / kTwips);
    firm->addWidget(lblBroker, 0, 0, 1, 2);
    const struct {
        int index;
        const char* caption;
        const char* tip;
    } buttons[] = {
        {1, "&Yesterday", "Set date as yesterday"},
        {2, "B&rowse...", "Browse to select file"},
        {3, "&Signon...", "Download file directly from internet"},
        // Alt+L is the calendar's and Alt+A the Load's (as on the toolbar, "Lo&ad").
        {4, "Lo&ad", "Open file(s) with name based on date(s)"},
        {5, "&Change Firm...", "Change firm selected"},
        {6, "Firm &Web site...", "Connect to firm's web site"},
    };
    for (const auto& b : buttons) {
        auto* button = NewCommandButton(this, QStringLiteral("cmdMVPrices"), b.index, b.caption, b.tip);
        button->setMinimumWidth(2175 / kTwips);
        cmdMVPrices[size_t(b.index)] = button;
    }
    cmdMVPrices[4]->setEnabled(false);
    firm->addWidget(cmdMVPrices[6], 1, 0);
    firm->addWidget(cmdMVPrices[5], 1, 1);
    body->addWidget(fraBrokerBank);

    // Date frame.
    fraDate = new QGroupBox(QStringLiteral("Load Data"), this);
    fraDate->setObjectName(QStringLiteral("fraDate"));
    auto* date = new QGridLayout(fraDate);
    lblBrokerageActNum = new QLabel(QStringLiteral("Brokerage Account Number:"), fraDate);
    lblBrokerageActNum->setObjectName(QStringLiteral("lblBrokerageActNum"));
    lblBrokerageActNum->setWordWrap(true);
    lblBrokerageActNum->setMinimumWidth(2295 / kTwips);
    date->addWidget(lblBrokerageActNum, 0, 0, 2, 1, Qt::AlignTop);
    date->addWidget(cmdMVPrices[3], 0, 1);
    date->addWidget(cmdMVPrices[2], 1, 1);
    Line1 = new QFrame(fraDate);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    date->addWidget(Line1, 2, 0, 1, 2);
    // Alt+A is Load's: the To Date caption takes E.
    const char* labels[] = {"Valuation &Date:", "To Dat&e (optional):", "File:", "Thru:"};
    for (int i = 0; i < 4; ++i) {
        lblMVPrices[size_t(i)] = new QLabel(QString::fromLatin1(labels[i]), this);
        lblMVPrices[size_t(i)]->setObjectName(QStringLiteral("lblMVPrices_%1").arg(i));
    }
    for (int i = 0; i < 2; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        txtMVPrices[size_t(i)] = new QLineEdit(fraDate);
        txtMVPrices[size_t(i)]->setObjectName(QStringLiteral("txtMVPrices_%1").arg(i));
        txtMVPrices[size_t(i)]->setMinimumWidth((1935 - 255) / kTwips);
        vsbDate[size_t(i)] = new QScrollBar(Qt::Vertical, fraDate);
        vsbDate[size_t(i)]->setObjectName(QStringLiteral("vsbDate_%1").arg(i));
        vsbDate[size_t(i)]->setRange(-9999, 9999);
        vsbDate[size_t(i)]->setValue(-5);
        vsbDate[size_t(i)]->setFixedSize(255 / kTwips, 375 / kTwips);
        row->addWidget(txtMVPrices[size_t(i)]);
        row->addWidget(vsbDate[size_t(i)]);
        lblMVPrices[size_t(i)]->setBuddy(txtMVPrices[size_t(i)]);
        const int top = i == 0 ? 3 : 6;
        date->addWidget(lblMVPrices[size_t(i)], top, 0);
        date->addLayout(row, top + 1, 0);
    }
    txtMVPrices[1]->setToolTip(QStringLiteral("Ending date for range of dates"));
    date->addWidget(cmdMVPrices[4], 4, 1);
    date->addWidget(cmdMVPrices[1], 5, 0);
    imgMVPrices = new QLabel(fraDate);
    imgMVPrices->setObjectName(QStringLiteral("imgMVPrices"));
    imgMVPrices->setPixmap(ModePicture(44));
    imgMVPrices->setAlignment(Qt::AlignCenter);
    imgMVPrices->setCursor(Qt::PointingHandCursor);
    imgMVPrices->installEventFilter(this);
    date->addWidget(imgMVPrices, 5, 1, 3, 1);
    date->setColumnStretch(0, 1);
    body->addWidget(fraDate);

    // File labels.
    fraFile = new QFrame(this);
    fraFile->setObjectName(QStringLiteral("fraFile"));
    auto* files = new QGridLayout(fraFile);
    files->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        lblFileName[size_t(i)] = new QLabel(fraFile);
        lblFileName[size_t(i)]->setObjectName(QStringLiteral("lblFileName_%1").arg(i));
        lblFileName[size_t(i)]->setWordWrap(true);
        lblFileName[size_t(i)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lblFileName[size_t(i)]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        lblMVPrices[size_t(i) + 2]->setParent(fraFile);
        lblMVPrices[size_t(i) + 2]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        files->addWidget(lblMVPrices[size_t(i) + 2], i, 0);
        files->addWidget(lblFileName[size_t(i)], i, 1);
    }
    files->setColumnStretch(1, 1);
    files->setRowStretch(2, 1);
    // A file line is one line of text and grows only when its path wraps (a long folder, a
    // selection of several files); the window then grows with it (FitFileLines). Room the user
    // gives the window beyond its controls goes below the file lines.
    body->addWidget(fraFile, 1);

    sbrStatusBar = new QStatusBar(this);
    sbrStatusBar->setObjectName(QStringLiteral("sbrStatusBar"));
    sbrStatusBar->setSizeGripEnabled(false);
    sbrPanel1 = new StatusPanel(sbrStatusBar);
    sbrPanel1->setObjectName(QStringLiteral("sbrPanel1"));
    sbrStatusBar->addWidget(sbrPanel1, 1);
    column->addWidget(sbrStatusBar);

    // The window never shrinks below 5000 twips either way.
    setMinimumSize(5000 / kTwips, 5000 / kTwips);

    // Buttons.
    connect(cmdMVPrices[1], &QPushButton::clicked, this, [this] { txtMVPrices[size_t(CurDateBox)]->setText(YesterdayText()); });
    connect(cmdMVPrices[2], &QPushButton::clicked, this, [this] { mnuFileOpen_Click(); });
    connect(cmdMVPrices[3], &QPushButton::clicked, this, [this] { mnuFileSignon_Click(); });
    connect(cmdMVPrices[4], &QPushButton::clicked, this, [this] { LoadByDate(); });
    connect(cmdMVPrices[5], &QPushButton::clicked, this, [this] { ChangeFirm(); });
    connect(cmdMVPrices[6], &QPushButton::clicked, this, [this] { OpenFirmWebSite(); });
    std::vector<QWidget*> feedback;
    for (int i = 1; i <= 6; ++i)
        feedback.push_back(cmdMVPrices[size_t(i)]);
    InstallFocusFeedback(this, feedback);

    // Date boxes and scroll bars.
    for (int i = 0; i < 2; ++i) {
        connect(txtMVPrices[size_t(i)], &QLineEdit::textChanged, this, [this, i] { DateChange(i); });
        connect(txtMVPrices[size_t(i)], &QLineEdit::textEdited, this, [this, i] { m_dateTyped[size_t(i)] = true; });
        txtMVPrices[size_t(i)]->installEventFilter(this);
        connect(vsbDate[size_t(i)], &QScrollBar::valueChanged, this, [this, i](int v) { ScrollChange(i, v); });
        vsbDate[size_t(i)]->setFocusPolicy(Qt::NoFocus); // its focus moves on to the box
        lblMVPrices[size_t(i)]->installEventFilter(this);
    }
    for (int i = 1; i <= 6; ++i) {
        cmdMVPrices[size_t(i)]->installEventFilter(this);
        // The press that took the focus from a refused date does not click.
        QPushButton* b = cmdMVPrices[size_t(i)];
        connect(b, &QPushButton::pressed, this, [this, b] {
            if (m_refusedPress == b) b->setDown(false);
            m_refusedPress = nullptr;
        });
    }

    // The toolbar: button clicks and the right-button popup.
    Toolbar = std::make_unique<WindowToolbar>(
        tbrToolbar, kSection,
        ToolbarMenuItems(),
        [] {});
    connect(tbrToolbar, &TBToolbar::ButtonClick, this, [this](const QString& key) { tbrToolbar_ButtonClick(key); });
    Toolbar->InstallPopup(mnuoptions, sbrStatusBar);
}

// ---- Public methods

QString frmMVPrices::MVFileExt(const QString& brokerId) const {
    const int code = IsPriceMode() ? kPriceProgramCode : kPriceTransactionSW;
    return FirmFileExt(brokerId, brokerId == QLatin1String("CS") ? ReadFirmExt(brokerId, code) : QString(), code);
}

QString frmMVPrices::MVFilePrefix(const QString& brokerId) const {
    return FirmFilePrefix(brokerId, ProgramCode);
}

void frmMVPrices::SavemnuSoftwareUpdateReminder() {
    SaveMenuChecked(kSection, QStringLiteral("SoftwareUpdateReminder"), mnuSoftwareUpdateReminder);
}

// ---- Load and unload

void frmMVPrices::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Load();
    }
}

void frmMVPrices::Load() {
    // The keys the load reads are this window's: its close compares with them.
    const ShownScope scope(m_shown);
    m_shown.Clear();
    if (IsPriceMode()) {
        LoadPriceMode();
        return;
    }
    QString brokerOption, dateOption, toDateOption;
    std::vector<std::function<void()>> steps = CommonLoadSteps();
    steps.insert(steps.end(), {
        // 4.
        [this] {
            PriceWord = QStringLiteral("Transaction");
            setWindowTitle(QStringLiteral("Select ") + ApplicationTitle() + QStringLiteral(" File"));
            mnuFileLoad->setText(QStringLiteral("&Load ") + PriceWord + QStringLiteral("s"));
            mnuFileOpen->setText(QStringLiteral("&Open ") + PriceWord + QStringLiteral(" File..."));
            mnuMultiSelect->setVisible(false);
            mnuViewPriceFile->setVisible(false);
            mnuViewBrokerFile->setText(QStringLiteral("&") + kBroker + QLatin1Char(' ') + PriceWord +
                                       QStringLiteral(" File"));
            mnuMVTrnOptions->setText(ApplicationTitle() + QStringLiteral(" Transaction &Options..."));
            mnuSoftwareUpdateReminder->setChecked(
                ReadQMWinIniBool(kMainSection, QStringLiteral("SoftwareUpdateReminder"), true));
            lblMVPrices[0]->setText(QStringLiteral("Transaction &Date"));
        },
        // 5.
        [this] { LoadlstBrokerBank(FirmNames); },
        // 6.
        [this, &brokerOption] {
            const QString acct = GetBrokerAcctNo();
            brokerOption = acct.trimmed().isEmpty() ? QString() : LoadBroker(acct);
            ShowBrokerageAcctCaption();
        },
        // 7.
        [this, &brokerOption] {
            if (!brokerOption.trimmed().isEmpty()) {
                SelectFirmById(brokerOption.trimmed());
                RefreshFirmControls();
            } else {
                // The account has no firm yet: the one the user picks now is a choice to keep.
                m_firmChosenAtLoad = true;
                ChangeFirm();
            }
        },
        // 8.
        [this, &dateOption, &toDateOption] {
            const QString acct = GetBrokerAcctNo();
            if (!acct.trimmed().isEmpty()) {
                dateOption = LoadDatemmddyy(acct);
                toDateOption = LoadToDate(acct);
            }
            txtMVPrices[1]->setText(MMDDYYToMonDY(toDateOption.trimmed()));
            DateChange(1);
        },
        // 9.
        [this] { InitToolbar(); },
        // 10.
        [this] {
            setWindowIcon(QIcon(ModePicture(32)));
            // A toolbar customised without its Load button simply has no tooltip to set.
            if (TBButton* load = tbrToolbar->ButtonByKey(QStringLiteral("Lo&ad"))) {
                load->toolTipText = QStringLiteral("Load ") + PriceWord + QStringLiteral("s (Ctrl + A)");
                tbrToolbar->Refresh(*load);
            }
        },
    });
    // 11 to 19.
    FinishLoad(steps, [] { return QStringLiteral("&About ") + ProgramTitle() + QStringLiteral("..."); }, dateOption);
}

// The first load steps, the same in both programs.
std::vector<std::function<void()>> frmMVPrices::CommonLoadSteps() {
    return {
        // 1.
        [this] {
            lblMVPrices[3]->hide();
            cmdMVPrices[3]->setEnabled(false);
            mnuFileSignon->setEnabled(false);
        },
        // 2.
        [this] { ApplyMenuRights(ViewCol()); },
        // 3.
        [this] {
            cmdMVPrices[5]->setText(QStringLiteral("&Change ") + kBroker + QStringLiteral("..."));
            cmdMVPrices[6]->setText(kBroker + QStringLiteral(" &Web site..."));
        },
    };
}

void frmMVPrices::LoadPriceMode() {
    QString storedDate;
    std::vector<std::function<void()>> steps = CommonLoadSteps();
    steps.insert(steps.end(), {
        // 4.1, 4.2: the price program's word and menus.
        [this] {
            PriceWord = QStringLiteral("Price");
            setWindowTitle(QStringLiteral("Select Maravel File"));
            mnuFileLoad->setText(QStringLiteral("&Load Prices"));
            mnuFileOpen->setText(QStringLiteral("&Open Price File..."));
            mnuViewPriceFile->setText(QStringLiteral("&Price File"));
            mnuMultiSelect->setVisible(true);
            mnuFileOpenUnposted->setVisible(false);
            mnuTools->menuAction()->setVisible(false);
            cmdMVPrices[3]->setVisible(false);
            mnuFileSignon->setVisible(false);
            // The price program keeps no brokerage account: Browse... moves beside the date's
            // label, so that no empty band is left where the account and Signon stood.
            lblBrokerageActNum->setVisible(false);
            Line1->setVisible(false);
            if (auto* date = qobject_cast<QGridLayout*>(fraDate->layout())) {
                date->removeWidget(cmdMVPrices[2]);
                date->addWidget(cmdMVPrices[2], 3, 1);
            }
        },
        // 4.3.
        [this] {
            mnuSoftwareUpdateReminder->setChecked(
                ReadQMWinIniBool(kSection, QStringLiteral("SoftwareUpdateReminder"), true));
        },
        // 4.4.
        [this] {
            InitToolbar();
            if (TBButton* load = tbrToolbar->ButtonByKey(QStringLiteral("Lo&ad"))) {
                load->toolTipText = QStringLiteral("Load Prices (Ctrl + A)");
                tbrToolbar->Refresh(*load);
            }
        },
        // 4.5.
        [this] {
            setWindowIcon(QIcon(PricePicture(32)));
            imgMVPrices->setPixmap(PricePicture(44));
        },
        // 4.6.
        [this] { lblMVPrices[0]->setText(QStringLiteral("Valuation &Date")); },
        // 4.7.
        [this] { LoadlstBrokerBank(FirmNames); },
        // 4.8.
        [this] {
            QString broker = ReadQMWinIni(kSection, QStringLiteral("Broker"));
            if (broker.isEmpty()) broker = QStringLiteral("CS");
            SelectFirmById(broker);
            RefreshFirmControls();
        },
        // 4.9.
        [&storedDate] { storedDate = GetEvaluationDate(); },
        // 4.10.
        [this] {
            lblMVPrices[1]->hide();
            txtMVPrices[1]->hide();
            vsbDate[1]->hide();
            // Load asks for a valuation date the box does not hold.
            cmdMVPrices[4]->setEnabled(true);
        },
        // 4.11. The one file line takes the second one's room by wrapping onto it when it must.
        [this] { lblFileName[1]->hide(); },
    });
    // 5 to 13.
    FinishLoad(steps, [] { return QStringLiteral("&About Maravel Prices..."); }, storedDate);
}

void frmMVPrices::FinishLoad(std::vector<std::function<void()>>& steps, const std::function<QString()>& aboutText,
                             const QString& storedDate) {
    steps.insert(steps.end(), {
                                  [this] { FileExt = MVFileExt(SelectedBrokerId()); },
                                  [this] { FitDesignHeight(); },
                                  [this] { LoadFormPosition(kSection, this, false, true); },
                                  [this] { LoadWindowSettings(); },
                                  [this, &aboutText] { mnuHelpAbout->setText(aboutText()); },
                                  [this] { ApplyTestModeMenus(); },
                                  [this] { CheckReminderAtLoad(); },
                                  [this, &storedDate] { ShowStoredDate(storedDate); },
                                  [this] {
                                      cmdMVPrices[1]->setText(QStringLiteral("&Yesterday (") +
                                                              YesterdayText() + QStringLiteral(")"));
                                  },
                                  [this] { TakeScrollBaselines(); },
                                  [this] { ShowWindowSettings(); },
                              });
    // Each step under the error box: Retry runs it again, Ignore goes on, Abort stops loading.
    RunLoadSteps(steps, m_unloaded);
    // The file lines as loaded take their room now, before the window system shows the window:
    // a resize once it is shown could move it off its stored place under a window manager.
    if (!m_unloaded && layout()) {
        layout()->activate();
        FitFileLines();
    }
    // The statement date box is where the user starts.
    if (!m_unloaded) txtMVPrices[0]->setFocus();
}

void frmMVPrices::CheckReminderAtLoad() {
    if (!mnuSoftwareUpdateReminder->isChecked()) return;
    if (Services().checkUpdateReminder) Services().checkUpdateReminder();
}

void frmMVPrices::ShowStoredDate(const QString& mmddyy) {
    if (mmddyy.trimmed().isEmpty()) return;
    txtMVPrices[0]->setText(MMDDYYToMonDY(mmddyy.trimmed()));
    ShowDateFileName(0, DateToMMDDYY(txtMVPrices[0]->text()));
}

void frmMVPrices::TakeScrollBaselines() {
    ScrollValues[0] = vsbDate[0]->value();
    ScrollValues[1] = vsbDate[1]->value();
    CurDateBox = 0;
}

void frmMVPrices::InitToolbar() {
    Toolbar->InitToolbar(ButtonTable(PriceWord.isEmpty() ? QStringLiteral("Transaction") : PriceWord),
                         kDefaultButtons);
}

void frmMVPrices::Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    CloseHelp();
    if (Services().unloadAbout) Services().unloadAbout();
    // One box for every setting of this close that was not stored.
    const SettingsBoxScope box;
    SaveFormPosition(kSection, this);
    if (IsPriceMode())
        SavePriceWindowSettings();
    else
        SaveWindowSettings();
    Toolbar->SaveToolbarSettings(Toolbar->TBIniFile.isEmpty() ? QMWinIniName() : Toolbar->TBIniFile);
    // The price program ends with this close: its choices still to be stored are named in the
    // close's one box.
    if (IsPriceMode()) StorePendingChoices();
}

void frmMVPrices::done(int result) {
    const bool first = !m_unloaded;
    Unload();
    QDialog::done(result);
    // The price program's main window: its unload is the program's end.
    if (first && IsPriceMode()) EndPriceProgram();
}

void frmMVPrices::EndPriceProgram() {
    StorePendingChoices();
    if (Services().endProgram)
        Services().endProgram();
    else
        ExitProgram();
}

void frmMVPrices::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window as File > Close does (in the price program that ends it).
    QDialog::keyPressEvent(event);
}

void frmMVPrices::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded) {
        ApplyTestModeMenus();
        FollowArchivedFiles();
    }
}

void frmMVPrices::FitDesignHeight() {
    // The design's height was measured for other fonts: with this mode's controls shown, the
    // window is as tall as they need at its width (menu bar and wrapped lines included), so no
    // empty band is left under the file line.
    if (!layout()) return;
    layout()->activate();
    const int width = std::max(6480 / kTwips, layout()->totalMinimumSize().width());
    const int needed = std::max(minimumHeight(), NeededHeight(width, layout()->totalSizeHint().height()));
    SetDesignSize(this, 6480, std::min<long>(7335, long(needed) * kTwips));
}

bool frmMVPrices::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    // A file line's text changed its height (a path that wraps, or one that no longer does).
    if (event->type() == QEvent::LayoutRequest) FitFileLines();
    // The window system made the window at its size of this moment: a size it asked for too.
    if (event->type() == QEvent::WinIdChange) m_madeAt = internalWinId() ? size() : QSize();
    return handled;
}

void frmMVPrices::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The size the window held until now: a report's own old size is the window system's last
    // report, which on a busy desktop is still the size the window was made at.
    const QSize before = m_heldSize;
    m_heldSize = size();
    // The window manager answers each size asked of it, on a busy desktop well after later ones
    // were asked, and may give an answer again after later ones: an answer is no size the user
    // chose. What was asked is kept until its answer (or a size the user chose) comes, however
    // long that takes, and what was answered until the user chooses a size; only the last few of
    // each are kept, as an answer that changes nothing never comes.
    if (event->spontaneous()) {
        // The window manager answered the window's making only now, after later sizes were
        // asked and taken: the window had its size already, so it asks for it again. A busy
        // window manager may give that first size more than once, before or after other late
        // answers; a few times at most, so that one that insists is not fought.
        if (m_madeAt.isValid() && size() == m_madeAt && before.isValid() && before != size() && m_madeAtAnswers < 4) {
            ++m_madeAtAnswers;
            const QPoint at = pos();
            resize(before);
            PlaceFrame(this, at);
            return;
        }
        const auto asked = std::find(m_askedHeights.begin(), m_askedHeights.end(), height());
        if (asked != m_askedHeights.end()) {
            m_answeredHeights.insert(m_answeredHeights.end(), m_askedHeights.begin(), asked + 1);
            m_askedHeights.erase(m_askedHeights.begin(), asked + 1);
            if (m_answeredHeights.size() > 8)
                m_answeredHeights.erase(m_answeredHeights.begin(), m_answeredHeights.end() - 8);
            // Every size asked is answered: the window holds the last one.
            if (m_askedHeights.empty()) AskAgain();
            return;
        }
        // An earlier answer given again after the last size asked was answered: the window
        // holds the last size asked. Each answer counts once, so a window manager that keeps to
        // another size runs out of them, and its size is then taken as chosen; a new width is
        // the user's.
        const auto answered = std::find(m_answeredHeights.begin(), m_answeredHeights.end(), height());
        if (answered != m_answeredHeights.end() && width() == m_askedSize.width()) {
            m_answeredHeights.erase(answered);
            AskAgain();
            return;
        }
        m_askedHeights.clear();
        m_answeredHeights.clear();
    } else {
        if (!m_askingAgain) {
            m_askedSize = size();
            m_timesAskedAgain = 0;
        }
        m_askedHeights.push_back(height());
        if (m_askedHeights.size() > 8) m_askedHeights.erase(m_askedHeights.begin());
    }
    // A size the user chose is the window's size from now on: no growth of ours is taken back.
    if (height() != m_fileLinesHeight) m_fileLinesGrowth = 0;
}

void frmMVPrices::AskAgain() {
    // A few times for each size asked, so that a window manager that keeps to another width is
    // not fought.
    if (!m_askedSize.isValid() || size() == m_askedSize || m_timesAskedAgain >= 4) return;
    ++m_timesAskedAgain;
    const QPoint at = FramePlace(this);
    m_askingAgain = true;
    resize(m_askedSize);
    m_askingAgain = false;
    PlaceFrame(this, at);
}

int frmMVPrices::NeededHeight(int width, int otherwise) const {
    // The wrapped lines' height is known once the layout has worked out which items wrap.
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : otherwise;
}

void frmMVPrices::FitFileLines() {
    if (!m_loaded || !layout() || !isVisible() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized |
                                                                   Qt::WindowFullScreen)))
        return;
    const int needed = NeededHeight(width(), -1);
    if (needed < 0) return;
    int target = height();
    // The height before the window grew for the lines (the height shown may still be an answer
    // to an earlier size asked).
    const int base = m_fileLinesGrowth > 0 ? m_fileLinesHeight - m_fileLinesGrowth : height();
    if (needed > height()) {
        // Lines that wrap are shown whole: the window grows by what they need, within the screen.
        target = needed;
        if (const QScreen* s = screen())
            target = std::min(target, s->availableGeometry().height() - (frameGeometry().height() - height()));
    } else if (m_fileLinesGrowth > 0) {
        // Fewer lines again: what the window grew for them is given back, no more.
        target = std::max(needed, base);
    }
    if (target == height()) return;
    m_fileLinesGrowth = std::max(0, target - base);
    m_fileLinesHeight = target;
    // The frame stays where it stands, or goes where it was placed while the window manager has
    // yet to put it there (a report of an earlier place meanwhile is no place to keep).
    const QPoint at = FramePlace(this);
    resize(width(), target);
    PlaceFrame(this, at);
}

void frmMVPrices::NoteLineSeen(int box) {
    const QString shown = lblFileName[size_t(box)]->text();
    if (!shown.trimmed().isEmpty() && QFileInfo(LocalPath(shown)).isFile()) m_linesSeen[size_t(box)] = shown;
}

void frmMVPrices::FollowArchivedFiles() {
    for (int box : {0, 1}) {
        QLabel* line = lblFileName[size_t(box)];
        const QString shown = line->text();
        // A selection of several files, or a file that is there, stays as it is.
        if (shown.trimmed().isEmpty() || shown.contains(QStringLiteral("; ")) || QFileInfo(LocalPath(shown)).isFile()) {
            NoteLineSeen(box);
            continue;
        }
        const QString archived = shown.left(shown.size() - 1) + QLatin1Char('9');
        if (archived == shown || !QFileInfo(LocalPath(archived)).isFile()) continue;
        line->setText(archived);
        // Posted meanwhile only when this window saw the statement there since: a post before
        // the window showed it (this user's own, at an earlier run) is told as such.
        const bool meanwhile = m_linesSeen[size_t(box)] == shown;
        m_linesSeen[size_t(box)] = archived;
        if (box == 0)
            SetFileStatusText((meanwhile ? QStringLiteral("Posted meanwhile: the statement is now ")
                                         : QStringLiteral("Posted before: the statement is now ")) +
                              QFileInfo(LocalPath(archived)).fileName());
    }
}

void frmMVPrices::ShowWindowHelp() {
    CallHelp(windowTitle());
}

// ---- Firm

QString frmMVPrices::SelectedBrokerId() const {
    const QString name = lblBroker->text();
    return name.isEmpty() ? QString() : BrokerIdFromName(name);
}

void frmMVPrices::SelectFirmById(const QString& brokerId) {
    lblBroker->setText(BrokerNameFromId(brokerId));
}

void frmMVPrices::RefreshFirmControls() {
    // The price program has no sign-on: its Signon commands stay off whatever the firm.
    const bool allowed = !IsPriceMode() && HasOFXHost(lblBroker->text());
    cmdMVPrices[3]->setEnabled(allowed);
    mnuFileSignon->setEnabled(allowed);
    const QString id = SelectedBrokerId();
    cmdMVPrices[6]->setEnabled(!id.isEmpty() && !BrokerWebSite(id).isEmpty());
    {
        // The firm's folder and extension as this window shows them.
        const ShownScope scope(m_shown);
        FileExt = MVFileExt(id);
        FirmFolder = GetFirmPath(id);
        ShowFirmSettings(id);
        // A firm the user picked a folder for in this window shows that folder again.
        if (const auto pick = m_folderPicks.find(id); pick != m_folderPicks.end()) FirmFolder = pick->second.folder;
    }
    // The engine's firm and security types belong to the main program only.
    if (!IsPriceMode()) {
        SetBrokerId(id);
        LoadSecTypes();
    }
    ShowDateFileName(0, DateToMMDDYY(txtMVPrices[0]->text()));
    if (!txtMVPrices[1]->text().isEmpty()) ShowDateFileName(1, DateToMMDDYY(txtMVPrices[1]->text()));
}

void frmMVPrices::ChangeFirm() {
    // The right to change the firm is checked here, where the command runs: the toolbar,
    // the menu and the Transaction Options command all end up here. The first choice of a
    // window that has no firm yet is always allowed.
    if (!lblBroker->text().isEmpty() && Denied(ChangeCol(), RightId(this))) {
        AlertExclaim(QStringLiteral("Permission is not allowed."));
        return;
    }
    if (FirmNames.empty()) FirmNames.push_back(QString());
    FirmNames[0] = QStringLiteral("Select ") + kBroker;
    const long n = long(FirmNames.size()) - 1;
    FirmOrder.assign(size_t(n + 1), 0);
    for (long i = 1; i <= n; ++i)
        FirmOrder[size_t(i)] = i;
    SortStrIndex(FirmNames, FirmOrder, n);
    const long position = FirmListPosition(lblBroker->text());
    QStringList items;
    for (const QString& name : FirmNames)
        items << name;
    short width = short(LenMax(items, n) + 1), top = 0, bottom = 0;
    const short k = ShowListBox(items, FirmOrder, n, position, width, top, 0, bottom);
    if (k > 0 && k <= n) {
        lblBroker->setText(FirmNames[size_t(FirmOrder[size_t(k)])]);
        RefreshFirmControls();
    }
}

int frmMVPrices::FirmListPosition(const QString& displayName) const {
    for (size_t k = 1; k < FirmOrder.size(); ++k)
        if (FirmNames[size_t(FirmOrder[k])] == displayName) return int(k);
    return 1;
}

void frmMVPrices::OpenFirmWebSite() {
    const QString name = lblBroker->text();
    const QString url = BrokerWebSite(SelectedBrokerId());
    const QString title = CaptionText(cmdMVPrices[6]->text());
    if (!url.isEmpty())
        ConnectToURL(name + QStringLiteral(" Web site"), url, title);
    else
        vb::MsgBox(QStringLiteral("No URL to connect to ") + name + QStringLiteral(" Web site"), vb::vbExclamation,
                   title);
}

void frmMVPrices::ShowBrokerageAcctCaption() {
    lblBrokerageActNum->setText(QStringLiteral("Brokerage Account Number") + QStringLiteral(": ") +
                                MaskedBrokerAcctNo());
}

// ---- Files and dates

QString frmMVPrices::FileNameForDate(const QString& mmddyy, const QString& ext) const {
    return FileNameForPrefix(MVFilePrefix(SelectedBrokerId()), mmddyy, ext);
}

void frmMVPrices::ShowDateFileName(int box, const QString& mmddyy) {
    // Without a date there is no file name: the line stays empty (never the firm's name pattern
    // with blanks for the date) and the status bar says what is missing.
    const bool dated = !mmddyy.trimmed().isEmpty();
    lblFileName[size_t(box)]->setText(dated ? JoinFolderName(FirmFolder, FileNameForDate(mmddyy, FileExt)) : QString());
    lblFileName[size_t(box)]->repaint();
    NoteLineSeen(box);
    if (box == 0 && !dated)
        SetFileStatusText(QStringLiteral("No file: enter the ") + lblMVPrices[0]->text().remove(QLatin1Char('&')).toLower() +
                          QStringLiteral(" or choose the file with Browse..."));
    else if (box == 0 && sbrPanel1->text().startsWith(QLatin1String("No file: ")))
        SetFileStatusText(QString());
}

// The extension of the file on the file line; the firm's own while the line is empty.
QString frmMVPrices::ShownFileExt() const {
    const QString shown = lblFileName[0]->text();
    return shown.isEmpty() ? FileExt : ExtensionOf(shown);
}

QString frmMVPrices::YesterdayText() {
    const QDate d = vb::Now().date().addDays(-1);
    return MonDYText(d);
}

void frmMVPrices::SetFileStatusText(const QString& text) {
    sbrPanel1->SetStatus(text);
}

void frmMVPrices::BrowseForFile(long helpContext, bool& cancelled) {
    QString path = JoinFolderName(FirmFolder, FileNameForDate(DateToMMDDYY(txtMVPrices[0]->text()), FileExt));
    if (IsPriceMode()) {
        // The dialog offers the file of the date shown, else the file shown, and only when it
        // is there: never a name with blanks for a missing date.
        const QString mmddyy = BoxMMDDYY(txtMVPrices[0]->text());
        path = !mmddyy.isEmpty() ? JoinFolderName(FirmFolder, FileNameForDate(mmddyy, FileExt)) : lblFileName[0]->text();
        if (!QFileInfo(LocalPath(path)).isFile()) path.clear();
        int result = 0;
        ShowOpenPriceFileDialog(path, FileExt, helpContext, result);
        cancelled = result == -1;
        return;
    }
    ShowOpenDialog(path, FileExt, helpContext, cancelled);
}

QString frmMVPrices::StartFolder(const QString& initial) const {
    QString folder = LocalPath(initial);
    if (!QFileInfo(folder).isDir()) folder = FolderPartOf(folder);
    // No folder stored for the firm: a name without a folder (\fx031826.ofx) is no reason to
    // start at the file system's root; the dialog starts in the user's home folder.
    if (FirmFolder.isEmpty() && QDir::cleanPath(folder) == QDir::rootPath()) folder = QDir::homePath();
    return folder;
}

void frmMVPrices::ShowOpenPriceFileDialog(QString& path, const QString& ext, long helpContext, int& result) {
    const QString savedDir = QDir::currentPath();
    const QString initial = !FirmFolder.isEmpty() ? FirmFolder : (!path.isEmpty() ? path : ExePath());
    const QString id = SelectedBrokerId();
    const QString prefix = MVFilePrefix(id);
    const QString name = lblBroker->text();
    if (id.isEmpty()) {
        result = -1;
        return;
    }
    desk::FileDialogRequest request;
    request.title = QStringLiteral("Open ") + name + QLatin1Char(' ') + PriceWord + QStringLiteral(" File");
    request.filter = OpenPriceDialogFilter(id, name, prefix, ext);
    request.initialDir = StartFolder(initial);
    request.initialDir = ReadableDialogFolder(request.initialDir);
    request.fileName = path.mid(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
    request.multiSelect = mnuMultiSelect->isChecked();
    Q_UNUSED(helpContext); // the program's help file is not part of this system
    const auto answer = desk::CurrentChooser().ChooseOpenFile(request);
    if (QDir::currentPath() != savedDir) QDir::setCurrent(savedDir);
    if (!answer) {
        result = -1;
        return;
    }
    const QString first = answer->path;
    QString shown = first;
    if (answer->paths.size() > 1) {
        // A multiple selection: the folder, then each name, separated by "; ".
        QString folder = FolderPartOf(first);
        if (folder.size() > 1) folder.chop(1);
        QStringList parts{folder};
        for (const QString& p : answer->paths)
            parts << p.mid(std::max(p.lastIndexOf(QLatin1Char('\\')), p.lastIndexOf(QLatin1Char('/'))) + 1);
        shown = parts.join(QStringLiteral("; "));
    }
    // A name without a date leaves the box empty: the load asks for the valuation date.
    const QString named = DateFromFileName(first, ProgramCode);
    txtMVPrices[size_t(CurDateBox)]->setText(BoxMMDDYY(named).isEmpty() ? QString() : named);
    lblFileName[size_t(CurDateBox)]->setText(shown);
    lblFileName[size_t(CurDateBox)]->repaint();
    // What the dialog put in the box is no typing of the user's to check on leaving it.
    TakeDateBaseline();
    FirmFolder = FolderPartOf(first);
    TakeFolderPick();
    path = shown;
}

void frmMVPrices::ShowOpenDialog(QString& path, const QString& ext, long helpContext, bool& cancelled) {
    const QString savedDir = QDir::currentPath();
    cancelled = false;
    const QString initial = !FirmFolder.isEmpty() ? FirmFolder : (!path.isEmpty() ? path : ExePath());
    const QString id = SelectedBrokerId();
    const QString prefix = MVFilePrefix(id);
    const QString name = lblBroker->text();
    if (id.isEmpty()) {
        cancelled = true;
        return;
    }
    const QString title = QStringLiteral("Open ") + name + QLatin1Char(' ') + PriceWord + QStringLiteral(" File");
    desk::FileDialogRequest request;
    request.title = title;
    request.filter = OpenDialogFilter(id, name, prefix, ext);
    request.initialDir = StartFolder(initial);
    request.initialDir = ReadableDialogFolder(request.initialDir, !m_unreachableTold);
    const QString file = path.mid(std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/'))) + 1);
    request.fileName = file;
    request.defaultExt = QStringLiteral("Prn");
    Q_UNUSED(helpContext); // the program's help file is not part of this system
    const auto answer = desk::CurrentChooser().ChooseOpenFile(request);
    if (QDir::currentPath() != savedDir) QDir::setCurrent(savedDir);
    if (!answer) {
        cancelled = true;
        return;
    }
    const QString chosen = answer->path;
    txtMVPrices[size_t(CurDateBox)]->setText(DateFromFileName(chosen, ProgramCode));
    lblFileName[size_t(CurDateBox)]->setText(chosen);
    lblFileName[size_t(CurDateBox)]->repaint();
    FirmFolder = FolderPartOf(chosen);
    TakeFolderPick();
    path = chosen;
}

void frmMVPrices::LoadStatementFile(const QString& brokerId, const QString& mmddyy, const QString& path,
                                    bool& failed) {
    Q_UNUSED(brokerId);
    failed = false;
    if (TellUnreachableFile(path, 103)) {
        failed = true;
        return;
    }
    if (FileExists(LocalPath(path))) {
        int refused = 0;
        SetTrnFileName(path, refused);
        failed = refused != 0;
        // The statement's dates go to the engine and the account's options; the valuation
        // date stored beside them is the price program's, which a statement does not set.
        if (failed) return;
        m_statementLoaded = true;
        SetTrnDateFrom(mmddyy);
        QString to = txtMVPrices[1]->text();
        if (!to.trimmed().isEmpty()) to = DateToMMDDYY(to);
        SetTrnDateTo(to);
        return;
    }
    failed = true;
    OfferBrowseForMissingFile(path, 103);
    SetFileStatusText(QString());
}

bool frmMVPrices::TellUnreachableFile(const QString& path, int helpId) {
    // A file behind a folder this user may not enter (another member's own) is not missing, nor a
    // disk fault: one box names the folder, whose it is and what to do.
    const QString unreachable = files::UnreachableReason(LocalPath(path));
    if (unreachable.isEmpty()) return false;
    SetFileStatusText(PriceWord + QStringLiteral(" file (") + path + QStringLiteral(") cannot be reached."));
    const QString prompt = unreachable + kCrLf + kCrLf +
                           QStringLiteral("Ask the folder's owner to open it to your household's group, or "
                                          "choose the ") +
                           (IsPriceMode() ? QStringLiteral("price file") : QStringLiteral("statement")) +
                           QStringLiteral(" in a folder you can read.") + kCrLf + kCrLf +
                           QStringLiteral("Browse to find file?");
    if (vb::MsgBox(prompt, vb::vbYesNoCancel, ProgramTitle()) == vb::vbYes) {
        m_unreachableTold = true;
        bool cancelled = false;
        BrowseForFile(helpId, cancelled);
        m_unreachableTold = false;
    }
    SetFileStatusText(QString());
    return true;
}

void frmMVPrices::OfferBrowseForMissingFile(const QString& path, int helpId) {
    SetFileStatusText(PriceWord + QStringLiteral(" file (") + path + QStringLiteral(") not found to Load."));
    const QString kind = PriceWord.toLower();
    QString prompt;
    if (FirmFolder.isEmpty())
        prompt = QStringLiteral("Location not set for ") + kBroker + QLatin1Char(' ') + kind + QStringLiteral(" file.") +
                 kCrLf + QStringLiteral("Browse to find file?");
    else
        prompt = QStringLiteral("Did not find ") + kBroker + QLatin1Char(' ') + kind + QStringLiteral(" file: ") +
                 kCrLf + path + kCrLf + kCrLf + QStringLiteral("Browse to find file?");
    if (vb::MsgBox(prompt, vb::vbYesNoCancel, ProgramTitle()) == vb::vbYes) {
        bool cancelled = false;
        BrowseForFile(helpId, cancelled);
    }
}

void frmMVPrices::LoadShownFile() {
    if (IsPriceMode()) {
        LoadSelectedPriceFiles();
        return;
    }
    const QString text = txtMVPrices[0]->text();
    const QString mmddyy = text.trimmed().isEmpty() ? text : DateToMMDDYY(text);
    const QString id = SelectedBrokerId();
    if (id.isEmpty()) {
        ChangeFirm();
        return;
    }
    FollowArchivedFiles();
    QString path = lblFileName[0]->text();
    // Text this user kept that is not used (another user posted its transaction) is told
    // before the rows are offered.
    const QString keptPath = UnpostedFileNameOf(LocalPath(path));
    const bool keptChosen = QFileInfo(LocalPath(path)) == QFileInfo(keptPath) && QFileInfo::exists(keptPath);
    TellKeptRowsNotUsed(keptPath);
    // The kept file chosen itself held only rows another user has posted since: it is gone.
    if (keptChosen && !QFileInfo::exists(keptPath)) {
        vb::MsgBox(QStringLiteral("Every transaction kept in:") + kCrLf + keptPath + kCrLf +
                       QStringLiteral("is in the books already (posted since it was kept); nothing is left to load."),
                   vb::vbInformation, ProgramTitle());
        return;
    }
    // Work left unposted on this statement (the rows as the user last had them) is offered
    // in its place: each kept file in turn, newest first, so that none is passed over.
    // Of a file other users of the downloads folder keep rows in too, the box names whose rows
    // a Yes brings.
    for (const QString& saved : UnpostedFilesToOffer(LocalPath(path))) {
        const QString owner = KeptOwnerToLoad(saved);
        const QString whose = owner == KeptRowsOwner()
                                  ? QStringLiteral("with your changes")
                                  : QStringLiteral("with the changes of user ") + owner;
        const int answer = vb::MsgBox(
            QStringLiteral("The transactions of this statement not yet posted, ") + whose +
                QStringLiteral(", were saved in:") + kCrLf + saved + kCrLf + kCrLf +
                QStringLiteral("Load them instead of the statement?"),
            vb::vbYesNoCancel | vb::vbQuestion, ProgramTitle());
        if (answer == vb::vbCancel) return;
        if (answer == vb::vbYes) {
            path = saved;
            break;
        }
    }
    bool failed = false;
    LoadStatementFile(id, mmddyy, path, failed);
    if (!failed) accept();
}

void frmMVPrices::LoadByDate() {
    // A date typed and not yet checked is checked first (Alt+A and Enter come here straight); a
    // refused one loads nothing.
    if (!desk::TakeEditors(this)) return;
    if (IsPriceMode()) {
        if (BoxMMDDYY(txtMVPrices[0]->text()).isEmpty()) {
            // No date: the file shown is loaded with the date asked for; without a file
            // shown, the user chooses one first (a file chosen there is loaded there).
            if (lblFileName[0]->text().trimmed().isEmpty()) {
                SetFileStatusText(QStringLiteral("Select File"));
                FileExt = MVFileExt(SelectedBrokerId());
                bool cancelled = false;
                BrowseForFile(FileDialogHelpId(), cancelled);
                if (cancelled) return;
            }
            if (isVisible() && !m_unloaded) LoadSelectedPriceFiles(true);
            return;
        }
        if (isVisible() && !m_unloaded) LoadShownFile();
        return;
    }
    if (txtMVPrices[0]->text().trimmed().isEmpty()) {
        SetFileStatusText(QStringLiteral("Select File"));
        mnuFileOpen_Click();
    }
    if (isVisible() && !m_unloaded) LoadShownFile();
}

// The program ends after a load that wrote prices: the user is told what was written and
// where, the valuation date, and which date the prices carry (a line's own date from the
// file, else the valuation date), before the window goes.
static void TellPricesWritten(const QString& mmddyy) {
    const QString path = PriceImportFilePath();
    long lines = 0;
    QList<QString> dates;  // in order of first appearance
    QMap<QString, long> perDate;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        while (!file.atEnd()) {
            const QString line = QString::fromLatin1(file.readLine()).trimmed();
            if (line.isEmpty()) continue;
            ++lines;
            // "symbol", price ,yymmdd, source ,extra: the date is the second field after the
            // symbol's closing quote.
            const int quote = line.indexOf(QLatin1String("\","), 1);
            const QString date = quote < 0 ? QString() : line.mid(quote + 2).section(QLatin1Char(','), 1, 1).trimmed();
            if (!perDate.contains(date)) dates << date;
            ++perDate[date];
        }
    const auto countText = [](long n) {
        return QString::number(n) + (n == 1 ? QStringLiteral(" price") : QStringLiteral(" prices"));
    };
    QString text = countText(lines) + QStringLiteral(" written to the price import file:") + kCrLf +
                   QDir::toNativeSeparators(path);
    const bool dated = IsStoredDate(mmddyy);
    const QString valuation = dated ? QString::number(qlonglong(MMDDYYToYYMMDD(mmddyy))).rightJustified(6, QLatin1Char('0'))
                                    : QString();
    if (dated) text += kCrLf + kCrLf + QStringLiteral("Valuation date: ") + MMDDYYToMonDY(mmddyy);
    for (const QString& date : dates) {
        const bool six = date.size() == 6 && std::all_of(date.begin(), date.end(), [](QChar c) { return c.isDigit(); });
        const QString shown = six ? MMDDYYToMonDY(date.mid(2, 4) + date.left(2)) : date;
        text += kCrLf + countText(perDate.value(date)) + QStringLiteral(" dated ") + shown +
                (date == valuation ? QStringLiteral(" (the valuation date)")
                                   : QStringLiteral(" (their own date in the file)"));
    }
    vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, ProgramTitle());
}

void frmMVPrices::LoadSelectedPriceFiles(bool askDate) {
    // A box that holds no date counts as empty: the date is asked.
    QString mmddyy = BoxMMDDYY(txtMVPrices[0]->text());
    const QString id = SelectedBrokerId();
    if (id.isEmpty()) {
        ChangeFirm();
        return;
    }
    const QString path = lblFileName[0]->text();
    const bool oneFile = !mnuMultiSelect->isChecked() || !path.contains(QLatin1Char(' '));
    // Asked only when there is a file to load: a missing one is reported by the load. A
    // multiple selection whose files carry their own dates asks while it loads, for the first
    // file without one.
    bool anyFile = false;
    if (askDate || (oneFile && mmddyy.isEmpty()))
        for (const QString& file : oneFile ? QStringList{path} : SelectionFiles(path))
            anyFile = anyFile || FileExists(LocalPath(file));
    if (anyFile) {
        ShowStatusText(QStringLiteral("Enter Valuation Date"));
        const bool confirmed = EnterValuationDate(mmddyy);
        ShowStatusText(QString());
        // Cancelled: nothing is loaded and the window stays as it was.
        if (!confirmed || !IsStoredDate(mmddyy)) return;
        // The box shows the date confirmed; the file shown stays the file chosen.
        m_keepFileLabel = true;
        txtMVPrices[0]->setText(MMDDYYToMonDY(mmddyy));
        m_keepFileLabel = false;
        TakeDateBaseline();
    }
    int result = 1;
    BeginPriceLoad();
    if (oneFile)
        LoadOnePriceFile(id, mmddyy, path, 0, result);
    else
        LoadPriceFileList(id, mmddyy, path, result);
    if (result == 0 && !m_unloaded) {
        TellPricesWritten(mmddyy);
        accept();
    }
}

void frmMVPrices::LoadOnePriceFile(const QString& brokerId, QString& mmddyy, const QString& path, int appendFlag,
                                   int& result) {
    if (TellUnreachableFile(path, PriceFileDialogHelpId())) {
        result = 1;
        return;
    }
    if (FileExists(LocalPath(path))) {
        UpdatePriceFile(brokerId, mmddyy, LocalPath(path), appendFlag, result);
        // A cancelled date prompt leaves the stored date as it was; blanks are never stored.
        if (IsStoredDate(mmddyy)) SetEvaluationDate(mmddyy);
        return;
    }
    // Nothing was converted: this file does not count as loaded.
    result = 1;
    OfferBrowseForMissingFile(path, PriceFileDialogHelpId());
}

void frmMVPrices::LoadPriceFileList(const QString& brokerId, QString& mmddyy, const QString& nameList, int& result) {
    const QStringList files = SelectionFiles(nameList);
    // Only a conversion that wrote prices makes the next one append: a first file that is
    // missing or gives no price never leaves the next one appending to an earlier run's file.
    bool wrote = false;
    for (const QString& file : files) {
        QString date = mmddyy;
        bool ownDate = false;
        if (!IsOFXBroker(brokerId)) {
            const QString read = DateToMMDDYY(DateFromFileName(file, ProgramCode));
            if (!read.trimmed().isEmpty()) {
                date = read;
                ownDate = true;
            }
        }
        int fileResult = 1;
        LoadOnePriceFile(brokerId, date, file, wrote ? -1 : 0, fileResult);
        // A date typed at the prompt (or read from an OFX file) serves the files after it.
        if (!ownDate) mmddyy = date;
        if (fileResult == 0) wrote = true;
        result = fileResult;
        if (m_unloaded) return;
    }
}

void frmMVPrices::LoadFileList(const QString& brokerId, const QString& mmddyy, const QString& nameList,
                               bool& failed) {
    const QStringList files = SelectionFiles(nameList);
    for (const QString& file : files) {
        QString date = mmddyy;
        if (!IsOFXBroker(brokerId)) {
            const QString read = DateToMMDDYY(DateFromFileName(file));
            if (!read.trimmed().isEmpty()) date = read;
        }
        LoadStatementFile(brokerId, date, file, failed);
    }
}

// ---- The engine's entry points

void ShowFileWindow() {
    QWidget* owner = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMVTrn") && w->isVisible()) owner = w;
    frmMVPrices window(owner);
    window.exec();
}

frmMVPrices* ShowPriceFileWindow() {
    auto* window = new frmMVPrices(nullptr, kPriceProgramCode);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->show();
    return window;
}

void FocusChangeFirm() {
    if (frmMVPrices* w = frmMVPrices::Current()) w->cmdMVPrices[5]->setFocus();
}

void InstallFileWindowHooks() {
    TrnReaderHooks().showFileWindow = ShowFileWindow;
    TrnEngineHooks().focusChangeFirm = FocusChangeFirm;
    // The Signon window reads the chosen firm and hands back the downloaded file.
    TrnEngineHooks().fileWindowBroker = [] {
        frmMVPrices* w = frmMVPrices::Current();
        return w ? w->lblBroker->text() : QString();
    };
    TrnEngineHooks().setFileWindowFile = [](const QString& path) {
        if (frmMVPrices* w = frmMVPrices::Current()) w->lblFileName[0]->setText(path);
    };
    // The main window's Software Update Reminder: an open file window follows at once.
    frmMVTrn::Services().updateReminderChanged = [](bool checked) {
        if (frmMVPrices* w = frmMVPrices::Current()) w->mnuSoftwareUpdateReminder->setChecked(checked);
    };
}

} // namespace mv
