#pragma once
// Modal message boxes with the classic buttons, icons, default button, title and answer
// codes. Every box goes through the current Prompter, so non-window code runs headless:
// the program installs a QtPrompter, tests install a ScriptedPrompter.
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vb {

// Style flags: buttons (low nibble) + icon + default button.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
    vbMsgBoxHelpButton = 16384, // a Help button beside the others: it shows help, the box stays
    // Esc and the close button answer the default button, not Cancel: for a box whose Cancel
    // is an answer that does something, so that leaving the box does nothing.
    vbEscapeAnswersDefault = 1 << 20,
};

// Answers.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

enum class MsgIcon { None, Information, Question, Warning, Critical };

// One box as shown: everything a test may want to check.
struct MessageBoxRequest {
    QString prompt;
    QString title;        // the title shown (the application title when the caller gave none)
    bool titleGiven = false;
    int style = vbOKOnly; // the caller's flags, unchanged
    int helpContext = 0;  // the help topic the Help button opens

    int buttonsCode() const { return style & 0x0F; }
    std::vector<int> buttons() const; // the answers of the buttons, left to right
    MsgIcon icon() const;
    int defaultAnswer() const; // the answer that Enter chooses
    bool hasCancel() const;    // the box has a Cancel button
    // What Esc and the close button answer: Cancel where the box has it (the default button
    // with vbEscapeAnswersDefault); 0 where they answer nothing.
    int escapeAnswer() const;
};

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual int ShowMessage(const MessageBoxRequest& box) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> ShowInput(const InputBoxRequest& box) = 0;
    // A question the program draws in a window of its own (more buttons than a box has) is
    // about to be shown: told here so that what watches every box sees it too.
    virtual void NoteOwnBox(const MessageBoxRequest& box) { (void)box; }
};

// The prompter every box goes through; a QtPrompter unless another was installed.
Prompter& CurrentPrompter();
// Installs a prompter (not owned); nullptr restores the default. Returns the previous one.
Prompter* SetPrompter(Prompter* prompter);

// The title a box shows when its caller passes none.
void SetApplicationTitle(const QString& title);
QString ApplicationTitleText();

// Shows a box. An empty title shows the application title.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());
// The same with the help topic that its Help button (vbMsgBoxHelpButton) opens.
int MsgBox(const QString& prompt, int style, const QString& title, int helpContext);
// What a box's Help button does with its topic; the program sets it (nothing by default).
void SetMessageBoxHelp(std::function<void(int helpContext)> showHelp);
// Asks for a text; the empty text when the user cancels.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

// The window a box shown now belongs over (the modal window, else the active one, else the
// main window shown), or nullptr.
QWidget* BoxOwner();

// QMessageBox / QInputDialog on screen.
class QtPrompter : public Prompter {
public:
    int ShowMessage(const MessageBoxRequest& box) override;
    std::optional<QString> ShowInput(const InputBoxRequest& box) override;
};

// Answers boxes from a queue and records every box shown. A box nobody scripted is a fault
// of the test: the failure handler is called (by default the process ends at once, so a test
// never hangs), then the box is left the way that ends an operation (Cancel, Abort or OK).
class ScriptedPrompter : public Prompter {
public:
    using FailureHandler = std::function<void(const QString& what)>;

    ScriptedPrompter();
    ~ScriptedPrompter() override; // puts back the prompter it replaced, when it is current

    // Installs this prompter as the current one.
    void Install();

    // Queue the answer of the next message box.
    ScriptedPrompter& Answer(int answer);
    // Queue the text of the next input box (nullopt: the user cancels).
    ScriptedPrompter& Input(std::optional<QString> text);

    const std::vector<MessageBoxRequest>& Boxes() const { return m_boxes; }
    const std::vector<InputBoxRequest>& Inputs() const { return m_inputs; }
    const MessageBoxRequest& LastBox() const { return m_boxes.back(); }
    size_t PendingAnswers() const { return m_answers.size() + m_texts.size(); }
    void Clear();

    void SetFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }
    // The handler new ScriptedPrompters start with (test support sets a test-failing one).
    static void SetDefaultFailureHandler(FailureHandler handler);

    int ShowMessage(const MessageBoxRequest& box) override;
    std::optional<QString> ShowInput(const InputBoxRequest& box) override;

private:
    std::deque<int> m_answers;
    std::deque<std::pair<bool, QString>> m_texts; // (given, text)
    std::vector<MessageBoxRequest> m_boxes;
    std::vector<InputBoxRequest> m_inputs;
    FailureHandler m_onFailure;
    Prompter* m_previous = nullptr;
};

} // namespace vb
