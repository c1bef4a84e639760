#pragma once
// The common dialogs (open, save, print, font, colour, print preview) behind one replaceable
// chooser: the program shows Qt dialogs, tests answer from a script and see every request.
#include "platform/desktop/installed_service.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace desk {

struct FileDialogRequest {
    QString title;
    // Classic filter text: description and pattern pairs separated by "|", patterns of one
    // entry separated by ";" ("Statements (*.ofx;*.qfx)|*.ofx;*.qfx|All Files (*.*)|*.*").
    QString filter;
    int filterIndex = 1; // 1-based entry of the filter shown first
    QString initialDir;
    QString fileName;   // name (or path) proposed
    QString defaultExt; // added on save when the typed name has none ("ofx", no dot)
    bool multiSelect = false; // open: several files of one folder may be chosen
    int helpContext = 0;      // above 0: the dialog's Help button opens this help topic
    bool confirmOverwrite = true; // save: ask before replacing an existing file
};

// What a file dialog's Help button does with its help context (installed by the program).
void SetFileDialogHelp(std::function<void(int helpContext)> showHelp);

struct FileDialogAnswer {
    QString path; // the (first) chosen file
    int filterIndex = 1;
    QStringList paths; // every chosen file (a multiple selection); empty means just `path`
};

enum class DialogKind { Open, Save, Print, Font, Colour, Preview, PageSetup };

class Chooser {
public:
    virtual ~Chooser() = default;
    // nullopt when the user cancels.
    virtual std::optional<FileDialogAnswer> ChooseOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<FileDialogAnswer> ChooseSaveFile(const FileDialogRequest& request) = 0;
    // The print dialog on `printer`; true when the user confirms (the printer is then set up).
    virtual bool ChoosePrinter(QPrinter& printer, const QString& title) = 0;
    virtual std::optional<QFont> ChooseFont(const QFont& initial, const QString& title) = 0;
    virtual std::optional<QColor> ChooseColour(const QColor& initial, const QString& title) = 0;
    // A preview of what `paint` draws on `printer`; true when the user printed from it.
    virtual bool ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint,
                                  const QString& title) = 0;
    // The page-setup dialog on `printer` (paper, orientation, margins); true when confirmed.
    virtual bool ChoosePageSetup(QPrinter& printer, const QString& title);
};

// The chooser every dialog goes through; a QtChooser unless another was installed.
Chooser& CurrentChooser();
// Installs a chooser (not owned); nullptr restores the default. Returns the previous one.
Chooser* SetChooser(Chooser* chooser);

// The classic filter text as Qt name filters ("Statements (*.ofx *.qfx)"), one per entry.
QStringList QtNameFilters(const QString& classicFilter);
// `name` with ".ext" added when it has no extension and `ext` is not empty.
QString WithDefaultExtension(const QString& name, const QString& ext);

class QtChooser : public Chooser {
public:
    explicit QtChooser(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<FileDialogAnswer> ChooseOpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogAnswer> ChooseSaveFile(const FileDialogRequest& request) override;
    bool ChoosePrinter(QPrinter& printer, const QString& title) override;
    std::optional<QFont> ChooseFont(const QFont& initial, const QString& title) override;
    std::optional<QColor> ChooseColour(const QColor& initial, const QString& title) override;
    bool ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint,
                          const QString& title) override;
    bool ChoosePageSetup(QPrinter& printer, const QString& title) override;

private:
    QWidget* m_parent;
};

// Answers dialogs from a queue, in order, and records each request. A dialog nobody scripted
// (or of another kind than scripted) calls the failure handler and is then cancelled.
class ScriptedChooser : public Installable<Chooser> {
public:
    struct Record {
        DialogKind kind;
        QString title;
        FileDialogRequest file; // open and save
        QFont font;             // font: the initial font
        QColor colour;          // colour: the initial colour
    };
    using FailureHandler = std::function<void(const QString& what)>;

    ScriptedChooser();

    // nullopt answers Cancel.
    ScriptedChooser& OpenFile(std::optional<QString> path, int filterIndex = 1);
    // A multiple selection in the open dialog (the first path is the answer's path).
    ScriptedChooser& OpenFiles(const QStringList& paths, int filterIndex = 1);
    ScriptedChooser& SaveFile(std::optional<QString> path, int filterIndex = 1);
    // Confirms the print dialog after letting `setup` configure the printer; nullptr setup
    // with confirm false cancels it.
    ScriptedChooser& Printer(bool confirm, std::function<void(QPrinter&)> setup = nullptr);
    // Confirms the print dialog with the output going to a PDF file.
    ScriptedChooser& PrinterToPdf(const QString& pdfPath);
    ScriptedChooser& Font(std::optional<QFont> font);
    ScriptedChooser& Colour(std::optional<QColor> colour);
    // true: the user prints from the preview (the pages are painted on the printer);
    // false: the preview is closed without printing.
    ScriptedChooser& Preview(bool print);
    // Confirms the page-setup dialog after letting `setup` change the printer, or cancels it.
    ScriptedChooser& PageSetup(bool confirm, std::function<void(QPrinter&)> setup = nullptr);

    const std::vector<Record>& Records() const { return m_records; }
    size_t Pending() const { return m_answers.size(); }
    void SetFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }

    std::optional<FileDialogAnswer> ChooseOpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogAnswer> ChooseSaveFile(const FileDialogRequest& request) override;
    bool ChoosePrinter(QPrinter& printer, const QString& title) override;
    std::optional<QFont> ChooseFont(const QFont& initial, const QString& title) override;
    std::optional<QColor> ChooseColour(const QColor& initial, const QString& title) override;
    bool ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint,
                          const QString& title) override;
    bool ChoosePageSetup(QPrinter& printer, const QString& title) override;

private:
    struct Answer {
        DialogKind kind;
        bool given = false;
        QString path;
        int filterIndex = 1;
        std::function<void(QPrinter&)> setup;
        QFont font;
        QColor colour;
        QStringList paths;
    };
    // Records the request and takes the next answer; nullopt when the script cancels the
    // dialog or holds no answer for it.
    std::optional<Answer> Take(Record request);
    std::deque<Answer> m_answers;
    std::vector<Record> m_records;
    FailureHandler m_onFailure;
};

} // namespace desk
