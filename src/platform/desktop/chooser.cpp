/*
 * Shows the common dialogs as modal Qt dialogs, or answers them from a queue of prepared answers,
 * behind the same interface. Both Qt file dialogs go through one function, which turns the classic
 * filter text into Qt name filters, sets the dialog up from the request and turns the selection
 * back into an answer. The scripted side queues answers through chainable calls; every scripted
 * dialog then passes through Take, which records the request before it matches it with the front
 * answer. Answers must therefore be queued in the order the program opens its dialogs. The file
 * dialogs' help handler is one process-wide function, shared by all of them.
 */
#include "platform/desktop/chooser.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QFileInfo>
#include <QTimer>
#include <QRegularExpression>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>

namespace desk {

namespace {

// Gives the words used in the scripted chooser's failure messages. The switch has no default, so a
// compiler can warn when a new kind lacks a case; "?" is left for values outside the enum.
const char* KindName(DialogKind kind) {
    switch (kind) {
    case DialogKind::Open:
        return "open";
    case DialogKind::Save:
        return "save";
    case DialogKind::Print:
        return "print";
    case DialogKind::Font:
        return "font";
    case DialogKind::Colour:
        return "colour";
    case DialogKind::Preview:
        return "preview";
    case DialogKind::PageSetup:
        return "page setup";
    }
    return "?";
}

// Turns the chosen filter back into its 1-based index: the second of three gives 2. A filter not
// in the list, or an empty list, gives 1, and of two equal entries the first one counts.
int FilterIndexOf(const QStringList& filters, const QString& chosen) {
    const qsizetype i = filters.indexOf(chosen);
    return i < 0 ? 1 : int(i) + 1;
}

// The static is made on first use and returned by reference, so the setter and the dialogs work on
// the same handler.
std::function<void(int)>& FileDialogHelp() {
    static std::function<void(int)> help;
    return help;
}

// The detail view of the toolkit's own dialog: the Size, Type and Date columns as wide as their
// headers and what they show (the dialog's own widths cut them off); the Name column keeps the
// rest. Again each time a folder's entries come in, as they do after the dialog is up.
void FitDetailColumns(QFileDialog& dlg) {
    auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree || !tree->model()) return;
    const auto fit = [tree] {
        QHeaderView* header = tree->header();
        // Starts at 1 because column 0 is the Name column, which is left alone.
        for (int c = 1; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            tree->resizeColumnToContents(c);
            // A header's text with the room its sort arrow and margins take.
            const QString text = tree->model()->headerData(c, Qt::Horizontal).toString();
            // With a text 40 pixels wide, a margin of 4 and an arrow of 16, the header needs 40 +
            // 12 + 16 = 68: a column of 50 grows to 68, one of 80 stays.
            const int wanted = header->fontMetrics().horizontalAdvance(text) + 3 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                               header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
            if (header->sectionSize(c) < wanted) header->resizeSection(c, wanted);
        }
    };
    fit();
    // The zero timer puts the fit off until the event loop has finished with the load signal. The
    // tree is the context of both the connection and the timer, so neither calls into a tree that
    // is gone.
    if (auto* files = dlg.findChild<QFileSystemModel*>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, tree, [tree, fit] { QTimer::singleShot(0, tree, fit); });
}

// Icons and types by the file's name alone. The toolkit's own would read a file whose name does
// not tell its type, and closing that read gives up every record lock the process holds on the
// file: the books' database in the folder would lose its locks under its open connection, and
// another program could start its log again under it (this program's later commits lost).
class NamesOnlyIconProvider : public QFileIconProvider {
public:
    // Declaring the other overload would hide this one, so it is passed on explicitly.
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        // The base class is asked for a general folder or file icon here, and is not given the
        // path itself.
        if (!info.isFile()) return QFileIconProvider::icon(info.isDir() ? Folder : File);
        const QMimeType mime = MimeOf(info);
        const QIcon file = QFileIconProvider::icon(File);
        if (mime.isDefault()) return file;
        // Tries the theme's icon for the exact type, then the one for its general group, then the
        // plain file icon.
        return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), file));
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType mime = MimeOf(info);
        if (!mime.isDefault()) return mime.comment();
        // When no type matches the name, the suffix stands in: "xyz" shows as "XYZ File".
        return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix().toUpper() + QStringLiteral(" File");
    }

private:
    static QMimeType MimeOf(const QFileInfo& info) {
        // Passes only the name without its folder, and MatchExtension keeps the lookup from
        // opening the file's content.
        return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
};

std::optional<FileDialogAnswer> RunFileDialog(QWidget* parent, const FileDialogRequest& r, bool save) {
    NamesOnlyIconProvider icons; // (outlives the dialog and its folder model)
    QFileDialog dlg(parent, r.title);
    dlg.setIconProvider(&icons);
    // Laid out when first shown (the toolkit's own dialog makes its views then).
    QTimer::singleShot(0, &dlg, [&dlg] { FitDetailColumns(dlg); });
    if (r.helpContext > 0 && FileDialogHelp()) {
        // The desktop's own dialog has no place for a Help button: the toolkit's dialog has.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        // The dialog makes its buttons when it is first shown.
        const int context = r.helpContext;
        QTimer::singleShot(0, &dlg, [&dlg, context] {
            auto* buttons = dlg.findChild<QDialogButtonBox*>();
            // Without this check a dialog that already has a Help button would get a second one.
            if (!buttons || buttons->button(QDialogButtonBox::Help)) return;
            buttons->addButton(QDialogButtonBox::Help);
            QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dlg, [context] {
                // The handler is looked up at the click, not when the button is made, so one
                // replaced or removed in the meantime is respected.
                if (FileDialogHelp()) FileDialogHelp()(context);
            });
        });
    }
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save && !r.confirmOverwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // Saving must accept a name that does not exist yet; opening takes only existing files.
    dlg.setFileMode(save ? QFileDialog::AnyFile : r.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(r.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // The index is clamped before it becomes 0-based: with three filters, 0 selects the first
        // and 9 the third.
        dlg.selectNameFilter(filters.value(qBound(1, r.filterIndex, int(filters.size())) - 1));
    }
    if (!r.initialDir.isEmpty()) dlg.setDirectory(r.initialDir);
    if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
    if (!r.defaultExt.isEmpty()) dlg.setDefaultSuffix(r.defaultExt);
    // A confirmed dialog without any selected file counts as cancelled, so first() below has an
    // element to return.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    FileDialogAnswer answer{dlg.selectedFiles().first(), FilterIndexOf(filters, dlg.selectedNameFilter()), {}};
    // The list is filled only for two or more files; a single choice travels in path alone.
    if (!save && r.multiSelect && dlg.selectedFiles().size() > 1) answer.paths = dlg.selectedFiles();
    return answer;
}

} // namespace

// Replaces the handler for later dialogs too; an empty function means they get no Help button from
// here.
void SetFileDialogHelp(std::function<void(int helpContext)> showHelp) {
    FileDialogHelp() = std::move(showHelp);
}

Chooser& CurrentChooser() {
    return CurrentService<Chooser, QtChooser>();
}

Chooser* SetChooser(Chooser* chooser) {
    return InstallService(chooser);
}

// Walks the parts two at a time, so a last description without patterns is dropped: "A|*.a|B"
// gives one entry. Empty text has no pair and gives an empty list.
QStringList QtNameFilters(const QString& classicFilter) {
    QStringList out;
    const QStringList parts = classicFilter.split('|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == "*.*") p = "*"; // every file, with or without a dot
        }
        // Qt reads the patterns from the last parentheses, blank-separated. A description that
        // ends with its own patterns in the classic form shows them once, in Qt's form.
        if (description.endsWith(')')) {
            // For "All (*.*)" the length is 9 and open is 4, so mid(5, 3) takes "*.*" without the
            // parentheses.
            const qsizetype open = description.lastIndexOf('(');
            if (open >= 0) {
                QStringList own = description.mid(open + 1, description.size() - open - 2)
                                      .split(QRegularExpression("[; ]"), Qt::SkipEmptyParts);
                for (QString& p : own)
                    if (p == "*.*") p = "*";
                // Only an exact match, in the same order, is cut off. "Reports (monthly)|*.rpt"
                // keeps its words and becomes "Reports (monthly) (*.rpt)".
                if (own == patterns) description = description.left(open).trimmed();
            }
        }
        out << description + " (" + patterns.join(' ') + ")";
    }
    return out;
}

// Whatever follows the last dot counts as an extension: "report.2024" stays as it is, while
// "report" with "pdf" or ".pdf" becomes "report.pdf".
QString WithDefaultExtension(const QString& name, const QString& ext) {
    if (ext.isEmpty() || name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    QString e = ext;
    if (e.startsWith('.')) e.remove(0, 1);
    return name + "." + e;
}

std::optional<FileDialogAnswer> QtChooser::ChooseOpenFile(const FileDialogRequest& request) {
    return RunFileDialog(m_parent, request, false);
}

std::optional<FileDialogAnswer> QtChooser::ChooseSaveFile(const FileDialogRequest& request) {
    return RunFileDialog(m_parent, request, true);
}

bool QtChooser::ChoosePrinter(QPrinter& printer, const QString& title) {
    QPrintDialog dlg(&printer, m_parent);
    if (!title.isEmpty()) dlg.setWindowTitle(title);
    return dlg.exec() == QDialog::Accepted;
}

std::optional<QFont> QtChooser::ChooseFont(const QFont& initial, const QString& title) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, m_parent, title);
    // getFont returns a font even on Cancel, so only the flag tells the two apart.
    return ok ? std::optional<QFont>(font) : std::nullopt;
}

std::optional<QColor> QtChooser::ChooseColour(const QColor& initial, const QString& title) {
    const QColor colour = QColorDialog::getColor(initial, m_parent, title);
    // Qt reports Cancel as an invalid colour.
    return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
}

bool QtChooser::ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint,
                                 const QString& title) {
    QPrintPreviewDialog dlg(&printer, m_parent);
    if (!title.isEmpty()) dlg.setWindowTitle(title);
    // The preview can ask for its pages again, for instance after a change of page layout, so
    // paint must be able to draw the whole document more than once. Capturing by reference works
    // because exec blocks until the dialog closes.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) { paint(p); });
    return dlg.exec() == QDialog::Accepted;
}

// The default for choosers that do not override it: the printer is untouched and the caller sees a
// cancelled dialog.
bool Chooser::ChoosePageSetup(QPrinter&, const QString&) {
    return false;
}

bool QtChooser::ChoosePageSetup(QPrinter& printer, const QString& title) {
    QPageSetupDialog dlg(&printer, m_parent);
    if (!title.isEmpty()) dlg.setWindowTitle(title);
    return dlg.exec() == QDialog::Accepted;
}

// Until another handler is set, an unexpected dialog prints its message and ends the process, so a
// script that does not fit cannot go unnoticed.
ScriptedChooser::ScriptedChooser() {
    m_onFailure = [](const QString& what) {
        std::fprintf(stderr, "Unscripted dialog: %s\n", qPrintable(what));
        std::abort();
    };
}

// Only nullopt cancels; an empty string still counts as a confirmed answer.
ScriptedChooser& ScriptedChooser::OpenFile(std::optional<QString> path, int filterIndex) {
    m_answers.push_back(
        {DialogKind::Open, path.has_value(), path.value_or(QString()), filterIndex, {}, {}, {}, {}});
    return *this;
}

ScriptedChooser& ScriptedChooser::OpenFiles(const QStringList& paths, int filterIndex) {
    // An empty list cancels the dialog; value(0) then yields an empty string where an index would
    // be out of range.
    Answer a{DialogKind::Open, !paths.isEmpty(), paths.value(0), filterIndex, {}, {}, {}, {}};
    if (paths.size() > 1) a.paths = paths;
    m_answers.push_back(a);
    return *this;
}

ScriptedChooser& ScriptedChooser::SaveFile(std::optional<QString> path, int filterIndex) {
    m_answers.push_back(
        {DialogKind::Save, path.has_value(), path.value_or(QString()), filterIndex, {}, {}, {}, {}});
    return *this;
}

// The setup is only stored here and runs when the print dialog is requested.
ScriptedChooser& ScriptedChooser::Printer(bool confirm, std::function<void(QPrinter&)> setup) {
    m_answers.push_back({DialogKind::Print, confirm, {}, 1, std::move(setup), {}, {}, {}});
    return *this;
}

ScriptedChooser& ScriptedChooser::PrinterToPdf(const QString& pdfPath) {
    // The path is captured by value because the lambda runs long after this call has returned.
    return Printer(true, [pdfPath](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdfPath);
    });
}

ScriptedChooser& ScriptedChooser::Font(std::optional<QFont> font) {
    // The default font only fills the slot on Cancel; Take drops such an answer before its font is
    // read.
    m_answers.push_back({DialogKind::Font, font.has_value(), {}, 1, {}, font.value_or(QFont()), {}, {}});
    return *this;
}

ScriptedChooser& ScriptedChooser::Colour(std::optional<QColor> colour) {
    m_answers.push_back({DialogKind::Colour, colour.has_value(), {}, 1, {}, {}, colour.value_or(QColor()), {}});
    return *this;
}

ScriptedChooser& ScriptedChooser::Preview(bool print) {
    m_answers.push_back({DialogKind::Preview, print, {}, 1, {}, {}, {}, {}});
    return *this;
}

ScriptedChooser& ScriptedChooser::PageSetup(bool confirm, std::function<void(QPrinter&)> setup) {
    m_answers.push_back({DialogKind::PageSetup, confirm, {}, 1, std::move(setup), {}, {}, {}});
    return *this;
}

// The kind is copied before the request is moved into the records. Recording comes first, so
// requests that fail or are cancelled are listed as well.
std::optional<ScriptedChooser::Answer> ScriptedChooser::Take(Record request) {
    const DialogKind kind = request.kind;
    m_records.push_back(std::move(request));
    if (m_answers.empty()) {
        if (m_onFailure) m_onFailure(QString("no answer scripted for the %1 dialog").arg(KindName(kind)));
        return std::nullopt;
    }
    // Copied before the pop, which destroys the queue's own element.
    Answer a = m_answers.front();
    m_answers.pop_front();
    // An answer of the wrong kind is used up all the same. With Save then Open queued, a first
    // Open request fails and takes the Save answer; the next Open request gets its own.
    if (a.kind != kind) {
        if (m_onFailure)
            m_onFailure(QString("the %1 dialog was shown, the script expected the %2 dialog")
                            .arg(KindName(kind), KindName(a.kind)));
        return std::nullopt;
    }
    if (!a.given) return std::nullopt;
    return a;
}

std::optional<FileDialogAnswer> ScriptedChooser::ChooseOpenFile(const FileDialogRequest& request) {
    const auto a = Take({DialogKind::Open, request.title, request, {}, {}});
    if (!a) return std::nullopt;
    return FileDialogAnswer{a->path, a->filterIndex, a->paths};
}

std::optional<FileDialogAnswer> ScriptedChooser::ChooseSaveFile(const FileDialogRequest& request) {
    const auto a = Take({DialogKind::Save, request.title, request, {}, {}});
    if (!a) return std::nullopt;
    // Adds the extension as the Qt dialog does with its default suffix: a scripted "out" with
    // "ofx" comes back as "out.ofx".
    return FileDialogAnswer{WithDefaultExtension(a->path, request.defaultExt), a->filterIndex, {}};
}

bool ScriptedChooser::ChoosePrinter(QPrinter& printer, const QString& title) {
    const auto a = Take({DialogKind::Print, title, {}, {}, {}});
    if (!a) return false;
    // Runs on the caller's printer before true is returned, so the caller finds it already set up.
    if (a->setup) a->setup(printer);
    return true;
}

std::optional<QFont> ScriptedChooser::ChooseFont(const QFont& initial, const QString& title) {
    const auto a = Take({DialogKind::Font, title, {}, initial, {}});
    if (!a) return std::nullopt;
    return a->font;
}

std::optional<QColor> ScriptedChooser::ChooseColour(const QColor& initial, const QString& title) {
    const auto a = Take({DialogKind::Colour, title, {}, {}, initial});
    if (!a) return std::nullopt;
    return a->colour;
}

bool ScriptedChooser::ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint,
                                       const QString& title) {
    // A closed preview, or one without a fitting answer, never calls paint; a confirmed one calls
    // it exactly once, on the caller's printer.
    if (!Take({DialogKind::Preview, title, {}, {}, {}})) return false;
    paint(&printer);
    return true;
}

bool ScriptedChooser::ChoosePageSetup(QPrinter& printer, const QString& title) {
    const auto a = Take({DialogKind::PageSetup, title, {}, {}, {}});
    if (!a) return false;
    // A confirmed answer without a setup leaves the printer as it was and still returns true.
    if (a->setup) a->setup(printer);
    return true;
}

} // namespace desk
