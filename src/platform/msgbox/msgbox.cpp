#include "platform/msgbox/msgbox.h"

#include "platform/vb/vb_runtime.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace vb {

namespace {
Prompter* g_prompter = nullptr;
// A box without a title of its own shows the program's one title (the price program sets
// its own at start-up): a user never sees two names for one program.
QString g_appTitle = QStringLiteral("Maravel Transactions");
ScriptedPrompter::FailureHandler g_defaultFailure;

QtPrompter& DefaultPrompter() {
    static QtPrompter prompter;
    return prompter;
}

// A box no test scripted goes to the failure handler; without one the test stops here, so it
// never waits for an answer nobody gives.
void ReportUnscripted(const ScriptedPrompter::FailureHandler& onFailure, const QString& what) {
    if (onFailure) {
        onFailure(what);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(what));
        std::abort();
    }
}
} // namespace

std::vector<int> MessageBoxRequest::buttons() const {
    switch (buttonsCode()) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

MsgIcon MessageBoxRequest::icon() const {
    switch (style & 0x70) {
    case vbCritical: return MsgIcon::Critical;
    case vbQuestion: return MsgIcon::Question;
    case vbExclamation: return MsgIcon::Warning;
    case vbInformation: return MsgIcon::Information;
    default: return MsgIcon::None;
    }
}

int MessageBoxRequest::defaultAnswer() const {
    const auto list = buttons();
    size_t index = (style & 0xF00) / 256;
    if (index >= list.size()) index = 0;
    return list[index];
}

bool MessageBoxRequest::hasCancel() const {
    const auto list = buttons();
    return std::find(list.begin(), list.end(), int(vbCancel)) != list.end();
}

int MessageBoxRequest::escapeAnswer() const {
    if (style & vbEscapeAnswersDefault) return defaultAnswer();
    return hasCancel() ? int(vbCancel) : 0;
}

Prompter& CurrentPrompter() { return g_prompter ? *g_prompter : DefaultPrompter(); }

Prompter* SetPrompter(Prompter* prompter) {
    Prompter* previous = g_prompter;
    g_prompter = prompter;
    return previous;
}

void SetApplicationTitle(const QString& title) { g_appTitle = title; }
QString ApplicationTitleText() { return g_appTitle; }

int MsgBox(const QString& prompt, int style, const QString& title) {
    return MsgBox(prompt, style, title, 0);
}

namespace {
std::function<void(int)>& BoxHelp() {
    static std::function<void(int)> help;
    return help;
}
} // namespace

void SetMessageBoxHelp(std::function<void(int helpContext)> showHelp) {
    BoxHelp() = std::move(showHelp);
}

int MsgBox(const QString& prompt, int style, const QString& title, int helpContext) {
    NoteBoxAsked();
    MessageBoxRequest box;
    box.prompt = prompt;
    box.style = style;
    box.helpContext = helpContext;
    box.titleGiven = !title.isEmpty();
    box.title = box.titleGiven ? title : g_appTitle;
    return CurrentPrompter().ShowMessage(box);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    NoteBoxAsked();
    InputBoxRequest box{prompt, title.isEmpty() ? g_appTitle : title, defaultText};
    return CurrentPrompter().ShowInput(box).value_or(QString());
}

// ---- on screen -------------------------------------------------------------------------

// The window a box belongs over. On an X server the active window is known only once the
// window manager has said so: a box asked while it is not (right after another window closed,
// or during a window's load) would have no owner, and the window manager would put it at the
// screen's top left instead of over the window the user is working in.
QWidget* BoxOwner() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    QWidget* modal = nullptr;
    QWidget* main = nullptr;
    QWidget* any = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized() || (w->windowType() & Qt::Popup) == Qt::Popup ||
            w->windowType() == Qt::ToolTip)
            continue;
        if (w->isModal()) modal = w;
        else if (w->inherits("QMainWindow")) main = w;
        else any = w;
    }
    return modal ? modal : main ? main : any;
}

int QtPrompter::ShowMessage(const MessageBoxRequest& box) {
    QMessageBox mb(BoxOwner());
    mb.setWindowTitle(box.title);
    mb.setText(QString(box.prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    switch (box.icon()) {
    case MsgIcon::Information: mb.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: mb.setIcon(QMessageBox::Question); break;
    case MsgIcon::Warning: mb.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: mb.setIcon(QMessageBox::Critical); break;
    case MsgIcon::None: break;
    }
    auto standard = [](int answer) {
        switch (answer) {
        case vbOK: return QMessageBox::Ok;
        case vbCancel: return QMessageBox::Cancel;
        case vbAbort: return QMessageBox::Abort;
        case vbRetry: return QMessageBox::Retry;
        case vbIgnore: return QMessageBox::Ignore;
        case vbYes: return QMessageBox::Yes;
        default: return QMessageBox::No;
        }
    };
    for (int answer : box.buttons()) {
        QAbstractButton* button = mb.addButton(standard(answer));
        // Every button answers to Alt and its letter, as Yes and No do.
        if (answer == vbAbort) button->setText(QStringLiteral("&Abort"));
        if (answer == vbRetry) button->setText(QStringLiteral("&Retry"));
        if (answer == vbIgnore) button->setText(QStringLiteral("&Ignore"));
    }
    mb.setDefaultButton(standard(box.defaultAnswer()));
    if (box.escapeAnswer()) mb.setEscapeButton(standard(box.escapeAnswer()));
    const bool help = (box.style & vbMsgBoxHelpButton) != 0;
    if (help) mb.addButton(QMessageBox::Help);
    for (;;) {
        const int pressed = mb.exec();
        if (help && pressed == QMessageBox::Help) {
            // Help answers nothing: the topic is shown and the question stays.
            if (BoxHelp()) BoxHelp()(box.helpContext);
            continue;
        }
        for (int answer : box.buttons())
            if (pressed == standard(answer)) return answer;
        if (box.escapeAnswer()) return box.escapeAnswer();
        if (box.buttons().size() == 1) return box.buttons().front();
        // Abort, Retry and Ignore end only through one of their buttons.
    }
}

std::optional<QString> QtPrompter::ShowInput(const InputBoxRequest& box) {
    bool ok = false;
    QString text = QInputDialog::getText(BoxOwner(), box.title, box.prompt,
                                         QLineEdit::Normal, box.defaultText, &ok);
    if (!ok) return std::nullopt;
    return text;
}

// ---- scripted (tests) ------------------------------------------------------------------

ScriptedPrompter::ScriptedPrompter() : m_onFailure(g_defaultFailure) {}

ScriptedPrompter::~ScriptedPrompter() {
    if (g_prompter == this) g_prompter = m_previous;
}

void ScriptedPrompter::Install() {
    if (g_prompter != this) m_previous = SetPrompter(this);
}

ScriptedPrompter& ScriptedPrompter::Answer(int answer) {
    m_answers.push_back(answer);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::Input(std::optional<QString> text) {
    m_texts.emplace_back(text.has_value(), text.value_or(QString()));
    return *this;
}

void ScriptedPrompter::Clear() {
    m_answers.clear();
    m_texts.clear();
    m_boxes.clear();
    m_inputs.clear();
}

void ScriptedPrompter::SetDefaultFailureHandler(FailureHandler handler) { g_defaultFailure = std::move(handler); }

int ScriptedPrompter::ShowMessage(const MessageBoxRequest& box) {
    m_boxes.push_back(box);
    if (m_answers.empty()) {
        const QString what = QStringLiteral("unscripted message box \"%1\": %2").arg(box.title, box.prompt);
        ReportUnscripted(m_onFailure, what);
        if (box.escapeAnswer()) return box.escapeAnswer();
        if (box.buttonsCode() == vbAbortRetryIgnore) return vbAbort;
        return box.buttons().front();
    }
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompter::ShowInput(const InputBoxRequest& box) {
    m_inputs.push_back(box);
    if (m_texts.empty()) {
        const QString what = QStringLiteral("unscripted input box \"%1\": %2").arg(box.title, box.prompt);
        ReportUnscripted(m_onFailure, what);
        return std::nullopt;
    }
    const auto [given, text] = m_texts.front();
    m_texts.pop_front();
    if (!given) return std::nullopt;
    return text;
}

} // namespace vb
